#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless COMMAND fails with status 1 and every line it writes to standard error says
# MESSAGE: a checker run on a fixture that breaks one of its rules, and that rule alone.
# usage: expect_failure.sh MESSAGE COMMAND...
set -u
message=$1
shift
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
"$@" 2>"$errors"
status=$?
cat "$errors" >&2
if [ "$status" != 1 ]; then
    echo "status $status, expected 1 and '$message'" >&2
    exit 1
fi
if [ ! -s "$errors" ] || grep -vqF -e "$message" "$errors"; then
    echo "expected every line on standard error to say '$message'" >&2
    exit 1
fi
echo "failed as expected: $message"
