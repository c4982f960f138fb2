#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless COMMAND fails with status 1, says each MESSAGE on standard error, and says
# nothing else there: a checker run on a fixture that breaks one of its rules (and those that
# the tools break with it), and no other.
# usage: expect_failure.sh MESSAGE... -- COMMAND...
set -u
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
work_folder
messages=$work/messages
errors=$work/errors
: >"$messages"
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
    printf '%s\n' "$1" >>"$messages"
    shift
done
if [ "$#" -lt 2 ] || [ ! -s "$messages" ]; then
    echo "usage: expect_failure.sh MESSAGE... -- COMMAND..." >&2
    exit 2
fi
shift
"$@" 2>"$errors"
status=$?
cat "$errors" >&2
expected=$(tr '\n' '/' <"$messages")
if [ "$status" != 1 ]; then
    echo "status $status, expected 1 and: $expected" >&2
    exit 1
fi
while IFS= read -r message; do
    grep -qF -e "$message" "$errors" || {
        echo "nothing says '$message'" >&2
        exit 1
    }
done <"$messages"
if grep -vqF -f "$messages" "$errors"; then
    echo "expected only: $expected" >&2
    exit 1
fi
echo "failed as expected: $expected"
