#!/bin/bash
# SPDX-License-Identifier: MIT
# A key made after the release's date cannot have signed it: refused once the first build is
# configured, with a message that says so, and nothing made, neither OUTPUT-DIR nor a
# half-made one beside it. The key is made in WORK-DIR, a minute old.
# usage: check_release_late_key.sh WORK-DIR OUTPUT-DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $(basename "$0") WORK-DIR OUTPUT-DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
work=$1 output=$2
rm -rf "$work" "$output"
mkdir -p "$work"
"$here/../artifacts/make_openpgp_key.sh" "$work" "made too late" "$(date -u -d '-1 min' +%Y%m%dT%H%M%S)"
if "$here/../../packaging/release" --openpgp-key "$work/key.asc" --preset default \
    --openpgp-passphrase-file "$work/passphrase" "$output" 2>"$work/release.log"; then
    echo "release: a key made after the release's date was taken" >&2
    exit 1
fi
tail -n 1 "$work/release.log"
grep -q "^release: .* was made at .*, after the release's date" "$work/release.log" ||
    { echo "refused, but not for the key's date" >&2; exit 1; }
leftovers=$(find "$(dirname "$output")" -maxdepth 1 -name ".$(basename "$output").partial.*")
[ ! -e "$output" ] && [ -z "$leftovers" ] || { echo "left behind: $output $leftovers" >&2; exit 1; }
