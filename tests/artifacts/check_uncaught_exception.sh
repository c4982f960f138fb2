#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# usage: check_uncaught_exception.sh PROGRAM
# PROGRAM throws a std::runtime_error that nothing catches. It must abort with libc++abi's
# message, the type named as the Itanium C++ ABI mangles it: the demangler the programs link
# declines every name, and the handler then prints the name as it is.
set -u
program=$1
expected='libc++abi: terminating with uncaught exception of type St13runtime_error: escaped from main'
message=$("$program" 2>&1 >/dev/null)
status=$?
# 128 + SIGABRT, as the shell reports a program killed by that signal.
abort_status=$((128 + $(kill -l ABRT)))
if [ "$status" -ne "$abort_status" ]; then
    echo "uncaught exception: status $status, not $abort_status (SIGABRT)" >&2
    exit 1
fi
if [ "$message" != "$expected" ]; then
    printf 'uncaught exception: the message was\n%s\nnot\n%s\n' "$message" "$expected" >&2
    exit 1
fi
echo "uncaught exception: aborted, the type named mangled"
