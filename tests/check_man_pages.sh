#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails if man, with its warnings on, has anything to say about a page.
# usage: check_man_pages.sh PAGE...
set -u
status=0
for page in "$@"; do
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        printf '%s:\n%s\n' "$page" "$warnings" >&2
        status=1
    fi
done
exit "$status"
