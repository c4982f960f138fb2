#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The address space (ulimit -v) that each program needs to start, measured on the kernel that
# runs the check: the least amount with which it writes its text and ends with status 0 must be
# at most BOUND KiB, every larger limit up to BOUND must do as well, and with less nothing may
# be written and the status may not be 0. Every page is tried: a run that fails between two
# that work would be missed by a search. How much it is depends on the kernel, so the documents
# state only BOUND, which holds wherever this check passes.
# usage: check_address_space.sh BOUND-KIB PROGRAM TEXT [PROGRAM TEXT]...
set -uo pipefail

bound=$1
shift
step=4 # KiB: a page
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"

# Runs the program with LIMIT KiB of address space; sets output and status.
run_with() { # PROGRAM LIMIT
    local result
    result=$( (ulimit -v "$2" && exec "$1") </dev/null 2>/dev/null; printf '.%d' $?)
    output=${result%.*} status=${result##*.}
}

# Every limit, a page apart, up to the bound: none between two that work may fail, none that
# fails may write anything, and the least that works is the program's need on this kernel.
while [ $# -ge 2 ]; do
    program=$1 text=$2
    shift 2
    name=$(basename "$program")
    least=""
    for limit in $(seq "$step" "$step" "$bound"); do
        run_with "$program" "$limit"
        if [ "$status" = 0 ] && [ "$output" = "$text" ]; then
            least=${least:-$limit}
        elif [ -n "$output" ] || [ "$status" = 0 ]; then
            fail_later "$name: with $limit KiB of address space, wrote [$output] and ended with status $status"
        elif [ -n "$least" ]; then
            fail_later "$name: fails with $limit KiB (status $status), though it started with $least KiB"
        fi
    done
    if [ -z "$least" ] || [ "$status" != 0 ]; then
        fail_later "$name: does not start with $bound KiB of address space"
    else
        echo "$name: starts with $least KiB of address space and every larger limit (bound $bound KiB)"
    fi
done
[ $# -eq 0 ] || { echo "usage: check_address_space.sh BOUND-KIB PROGRAM TEXT..." >&2; exit 2; }
[ "$failures" -eq 0 ]
