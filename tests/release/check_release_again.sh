#!/bin/bash
# SPDX-License-Identifier: MIT
# The same key and date give the same tree, signatures and all: makes the release again, the
# key named by the environment this time, into AGAIN-DIR and compares it with RELEASE-DIR.
# usage: check_release_again.sh RELEASE-DIR KEY PASSPHRASE-FILE AGAIN-DIR [PRESET...]
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $(basename "$0") RELEASE-DIR KEY PASSPHRASE-FILE AGAIN-DIR [PRESET...]" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
release=$1 key=$2 passphrase_file=$3 again=$4
shift 4
preset_arguments=()
for preset in "$@"; do preset_arguments+=(--preset "$preset"); done
rm -rf "$again"
TEMP_TEMPLATE_SIGN_OPENPGP_KEY=$key TEMP_TEMPLATE_SIGN_OPENPGP_PASSPHRASE_FILE=$passphrase_file \
    "$source_dir/packaging/release" "${preset_arguments[@]}" "$again" >/dev/null
diff -r "$release" "$again"
echo "release: a second run gave the same $(find "$release" -type f | wc -l) files"
