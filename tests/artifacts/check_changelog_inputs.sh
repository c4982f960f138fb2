#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each changelog that the build writes for a package is rebuilt when anything it
# is made from changes: the changelog, the script that writes it and every file that script
# includes (its date arithmetic), as the script's own include lines name them. Reads the
# build's rules with ninja.
# usage: check_changelog_inputs.sh NINJA BUILD_DIR OUTPUT...
set -u
here=$(cd "$(dirname "$0")" && pwd)
ninja=$1
build_dir=$2
shift 2
script=$(cd "$here/../../packaging/scripts" && pwd)/PackageChangelog.cmake
sources="$(cd "$here/../.." && pwd)/CHANGELOG.md $script"
for included in $(sed -n 's|^include("${CMAKE_CURRENT_LIST_DIR}/\(.*\)")$|\1|p' "$script"); do
    sources="$sources $(cd "$(dirname "$script")/$(dirname "$included")" && pwd)/$(basename "$included")"
done
status=0
for output in "$@"; do
    inputs=$("$ninja" -C "$build_dir" -t query "$output" | sed -n '/^  input:/,/^  outputs:/s/^    //p')
    for source in $sources; do
        echo "$inputs" | grep -qxF "$source" || {
            echo "$output is not rebuilt when $source changes" >&2
            status=1
        }
    done
    [ "$status" -ne 0 ] || echo "$output: rebuilt from $(echo $sources)"
done
exit "$status"
