#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What docs/building.md says of the cases skipped under qemu-user, against what ctest showed
# in a cross build's last run: how many of its entries were skipped for qemu-user, of how many
# kinds (one skip message a kind), and how many for the stack limit and for the seccomp filter.
# usage: check_qemu_skips.sh CROSS-BUILD-DIR DOCUMENT
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: check_qemu_skips.sh CROSS-BUILD-DIR DOCUMENT" >&2; exit 2; }
log=$1/Testing/Temporary/LastTest.log document=$2
[ -f "$log" ] || { echo "$log: no ctest run in $1" >&2; exit 1; }
# The message of each entry that ctest counted skipped, one a line.
reasons=$(awk '/^[0-9]+\/[0-9]+ Testing: / { reason = "" }
    / Skipped$/ { getline reason }
    /^Skip regular expression found in output/ { print reason }' "$log" | grep 'qemu-user' || true)
count() { if [ -z "$1" ]; then echo 0; else grep -c . <<<"$1"; fi; }
shown_entries=$(count "$reasons")
shown_kinds=$(count "$(sort -u <<<"$reasons")")
shown_stack=$(count "$(grep 'stack' <<<"$reasons" || true)")
shown_seccomp=$(count "$(grep 'seccomp' <<<"$reasons" || true)")
[ "$shown_entries" -gt 0 ] || { echo "$log: no entry skipped for qemu-user: not a run under qemu-user" >&2; exit 1; }
number() { # WORD: its value
    case $1 in one) echo 1 ;; two) echo 2 ;; three) echo 3 ;; four) echo 4 ;; five) echo 5 ;;
        six) echo 6 ;; seven) echo 7 ;; eight) echo 8 ;; nine) echo 9 ;; ten) echo 10 ;; *) echo "$1" ;; esac
}
text=$(tr '\n' ' ' <"$document" | tr -s ' ')
stated() { # PATTERN with one group of a number
    number "$(sed -n "s/.*$1.*/\\1/p" <<<"$text")"
}
failures=0
expect() { # WHAT STATED SHOWN
    if [ "$2" = "$3" ]; then
        echo "$1: $3, as stated"
    else
        echo "$document states $1 as '$2'; ctest showed $3" >&2
        failures=$((failures + 1))
    fi
}
expect "entries skipped under qemu-user" "$(stated "but for \([a-z0-9]*\) of ctest's entries")" "$shown_entries"
expect "kinds of them" "$(stated "of ctest's entries, of \([a-z0-9]*\) kinds")" "$shown_kinds"
expect "those of the stack limit" "$(stated "[^a-z0-9]\([a-z0-9]*\), the failed write under a tight stack limit")" "$shown_stack"
expect "those of the seccomp filter" "$(stated "[^a-z0-9]\([a-z0-9]*\) whose writes are answered 0 by a seccomp filter")" "$shown_seccomp"
[ "$failures" -eq 0 ]
