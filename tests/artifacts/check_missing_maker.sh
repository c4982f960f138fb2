#!/bin/sh
# SPDX-License-Identifier: MIT
# A row of the table of artifact kinds whose maker does not exist stops the configuration, with
# a message that names the row: configures SOURCE-DIR with a scratch table of one such row more.
# usage: check_missing_maker.sh SOURCE-DIR
set -eu
source=$1
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
work_folder
mkdir "$work/table"
cp "$source/packaging/artifact-kinds.txt" "$work/table/"
ln -s "$source/packaging/makers" "$work/table/makers"
printf '%s\n' 'lost-kind  no-such-maker:X  build  temp-template-VERSION.lost  lost  FILE  yes' \
    >>"$work/table/artifact-kinds.txt"
if TEMP_TEMPLATE_ARTIFACT_KINDS=$work/table/artifact-kinds.txt cmake -S "$source" -B "$work/build" \
    -DTEMP_TEMPLATE_BUILD_TESTS=OFF >"$work/configure.log" 2>&1; then
    echo "check_missing_maker: a row with no maker was configured without a word" >&2
    exit 1
fi
tr -s ' \n' ' ' <"$work/configure.log" | grep -q 'the row of kind lost-kind names the maker no-such-maker' ||
    { cat "$work/configure.log" >&2; echo "check_missing_maker: the error does not name the row" >&2; exit 1; }
echo "check_missing_maker: configuring stops at the row of kind lost-kind"
