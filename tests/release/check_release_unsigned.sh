#!/bin/bash
# SPDX-License-Identifier: MIT
# Without a key the release is unsigned, and says so: no signature, InRelease or Release.gpg
# in OUTPUT-DIR, and its SHA256SUMS holds.
# usage: check_release_unsigned.sh OUTPUT-DIR [PRESET...]   (default: default)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $(basename "$0") OUTPUT-DIR [PRESET...]" >&2; exit 2; }
output=$1
shift
preset_arguments=()
for preset in "${@:-default}"; do preset_arguments+=(--preset "$preset"); done
rm -rf "$output" "$output.log"
env -u TEMP_TEMPLATE_SIGN_OPENPGP_KEY -u TEMP_TEMPLATE_SIGN_OPENPGP_PASSPHRASE_FILE \
    "$(dirname "$0")/../../packaging/release" "${preset_arguments[@]}" "$output" 2>&1 | tee "$output.log"
grep -q '^release: no OpenPGP key .*UNSIGNED' "$output.log" || { echo "release: not said to be unsigned" >&2; exit 1; }
signed=$(find "$output" -name '*.asc' -o -name InRelease -o -name Release.gpg)
[ -z "$signed" ] || { echo "release: signatures in an unsigned release: $signed" >&2; exit 1; }
(cd "$output" && sha256sum --check --quiet SHA256SUMS)
echo "release: unsigned, as said; SHA256SUMS holds"
