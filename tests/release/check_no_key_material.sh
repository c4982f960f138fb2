#!/bin/bash
# SPDX-License-Identifier: MIT
# No secret in the files under each FOLDER: neither the passphrase that any SECRET-FILE holds
# nor a private key block (OpenPGP or PEM). Names the files that hold one and fails.
# usage: check_no_key_material.sh FOLDER... -- SECRET-FILE...
set -euo pipefail
folders=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    folders+=("$1")
    shift
done
[ $# -ge 2 ] && [ ${#folders[@]} -gt 0 ] || { echo "usage: $(basename "$0") FOLDER... -- SECRET-FILE..." >&2; exit 2; }
shift
# The secrets reach grep in a file of its own, never on its command line.
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
work_folder
patterns=$work/patterns
echo 'PRIVATE KEY' >"$patterns"
for secret in "$@"; do
    [ -s "$secret" ] || { echo "key material: $secret is empty, nothing to look for" >&2; exit 2; }
    awk 'NR == 1' "$secret" >>"$patterns" # a line of its own, with or without its line end
done
if grep -rlF -f "$patterns" "${folders[@]}"; then
    echo "key material in the files above" >&2
    exit 1
fi
echo "no key material in ${folders[*]} ($(find "${folders[@]}" -type f | wc -l) files)"
