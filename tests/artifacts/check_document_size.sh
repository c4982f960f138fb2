#!/bin/sh
# SPDX-License-Identifier: MIT
# A document within a size limit, in bytes: the README is read whole by newcomers, so it keeps
# to what a user needs. The comparison is first tried on a file of the limit, which passes,
# and on one a byte over it, which fails.
# usage: check_document_size.sh FILE MAX-BYTES
set -eu
[ $# -eq 2 ] || { echo "usage: check_document_size.sh FILE MAX-BYTES" >&2; exit 2; }
file=$1 limit=$2
within() { [ "$(wc -c <"$1")" -le "$limit" ]; }
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
work_folder
head -c "$limit" /dev/zero >"$work/at-limit"
head -c "$((limit + 1))" /dev/zero >"$work/over-limit"
within "$work/at-limit" || { echo "the check refuses a file of exactly $limit bytes" >&2; exit 1; }
! within "$work/over-limit" || { echo "the check takes a file of $((limit + 1)) bytes" >&2; exit 1; }
size=$(wc -c <"$file")
within "$file" || { echo "$file is $size bytes, over its limit of $limit" >&2; exit 1; }
echo "$file is $size bytes, within $limit"
