#!/bin/sh
# SPDX-License-Identifier: MIT
# Every artifact in the build folders under BUILD-ROOT has a .sha256 beside it that
# sha256sum --check accepts. An artifact by its name, as users see it: this check's own list,
# not the table of artifact kinds that the builds make them by.
# usage: check_checksums_beside.sh BUILD-ROOT
set -eu
patterns='temp-template*.deb temp-template*.rpm temp-template*.tar.gz temp-template*.zip
temp-template*.oci.tar temp_template-*.whl temp-template*.tgz'
count=0
set -f # each pattern a word here, a glob below
for pattern in $patterns; do
    set +f
    # shellcheck disable=SC2231 # a pattern, a glob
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
