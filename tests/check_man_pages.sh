#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each page's title line names its program, section 1, the date of the
# changelog's top entry (or of SOURCE_DATE_EPOCH, which the build took instead when set) and
# "temp-template VERSION", and unless man, with its warnings on, has nothing to say about it.
# usage: check_man_pages.sh VERSION CHANGELOG PAGE...
set -u
version=$1
changelog=$2
shift 2
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
else
    date=$(sed -n 's/^## \[[0-9.]*\] - \([0-9-]*\)$/\1/p' "$changelog" | head -n 1)
fi
[ -n "$date" ] || { echo "$changelog has no dated entry" >&2; exit 1; }
status=0
for page in "$@"; do
    name=$(basename "$page" .1 | tr '[:lower:]' '[:upper:]')
    expected=".TH $name 1 $date \"temp-template $version\" \"User Commands\""
    title=$(grep -m 1 '^\.TH ' "$page")
    if [ "$title" != "$expected" ]; then
        printf '%s: title line\n  %s\nexpected\n  %s\n' "$page" "$title" "$expected" >&2
        status=1
    fi
done
for page in "$@"; do
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        printf '%s:\n%s\n' "$page" "$warnings" >&2
        status=1
    fi
done
exit "$status"
