#!/bin/sh
# SPDX-License-Identifier: MIT
# The documents' table of a release's artifacts is the one made from the table of artifact kinds.
# usage: check_artifact_kinds_doc.sh DOCUMENT
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
documented=$(sed -n '/^<!-- artifact-kinds: begin -->$/,/^<!-- artifact-kinds: end -->$/p' "$1" | sed '1d;$d')
made=$(python3 "$source/packaging/artifact_kinds.py" --markdown)
[ -n "$documented" ] || { echo "$1: no table between <!-- artifact-kinds: begin --> and end" >&2; exit 1; }
if [ "$documented" != "$made" ]; then
    printf '%s: the table of artifacts is not the one packaging/artifact-kinds.txt makes:\n%s\n' \
        "$1" "$made" >&2
    exit 1
fi
echo "$1: the table of artifacts is the table of artifact kinds' ($(printf '%s\n' "$made" | tail -n +3 | wc -l) kinds)"
