#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each page's title line names its program, section 1, the date of the
# changelog's top entry (or of SOURCE_DATE_EPOCH, which the build took instead when set) and
# "temp-template VERSION", unless its EXIT STATUS lists the statuses 0 and 1 alone, and unless
# man, with its warnings on, has nothing to say about it.
# usage: check_man_pages.sh VERSION CHANGELOG PAGE...
set -u
version=$1
changelog=$2
shift 2
epoch=$("$(dirname "$0")/../release_epoch.sh" "$changelog") || exit 1
date=$(date -u -d "@$epoch" +%Y-%m-%d)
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
# The statuses a page lists are those the black-box suite asserts: 0 for the text written,
# 1 for a failed write; none other.
for page in "$@"; do
    statuses=$(awk '/^\.SH / { in_section = ($0 == ".SH EXIT STATUS"); next }
        in_section && tagged && /^\.B [0-9]+$/ { print $2 } { tagged = in_section && /^\.TP/ }' "$page" |
        tr '\n' ' ')
    if [ "$statuses" != "0 1 " ]; then
        printf '%s: EXIT STATUS lists the statuses %s, expected 0 and 1\n' "$page" "${statuses:-none}" >&2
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
