#!/bin/bash
# SPDX-License-Identifier: MIT
# The source package, made as the README says from BUILD-DIR's configuration, holds the files
# that git tracks and nothing else; it is made in the build tree.
# usage: check_source_package.sh BUILD-DIR   (from the top of a clone)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $(basename "$0") BUILD-DIR" >&2; exit 2; }
build=$1
cpack --config "$build/CPackSourceConfig.cmake" >/dev/null
source_package=$build/$(sed -n 's/^set(CPACK_SOURCE_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' \
    "$build/CPackSourceConfig.cmake").tar.gz
diff <(tar -tzf "$source_package" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort) \
    <(git ls-files | LC_ALL=C sort)
echo "source package: $(git ls-files | wc -l) files, as tracked"
