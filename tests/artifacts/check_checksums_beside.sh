#!/bin/sh
# SPDX-License-Identifier: MIT
# Every artifact in the build folders under BUILD-ROOT, of any kind of the table of artifact
# kinds, has a .sha256 beside it that sha256sum --check accepts.
# usage: check_checksums_beside.sh BUILD-ROOT
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
patterns=$(python3 "$source/packaging/artifact_kinds.py" --version '*' pattern)
count=0
set -f # each pattern a word here, a glob below
for pattern in $patterns; do
    set +f
    # shellcheck disable=SC2231 # the table's pattern, a glob
    for artifact in "$1"/*/$pattern; do
        [ -f "$artifact" ] || continue
        (cd "$(dirname "$artifact")" && sha256sum --check --strict --quiet "$(basename "$artifact").sha256") ||
            { echo "check_checksums_beside: $artifact: no .sha256 beside it that verifies" >&2; exit 1; }
        count=$((count + 1))
    done
    set -f
done
set +f
[ "$count" -gt 0 ] || { echo "check_checksums_beside: no artifact in $1/*/" >&2; exit 1; }
echo "check_checksums_beside: $count artifacts, each with its .sha256"
