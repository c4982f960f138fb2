#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each program carries the hardening of the release build, read from its ELF
# headers: position-independent, full RELRO, non-executable stack, stack protector,
# fortified calls, and (when linked statically) no dynamic loader or shared library.
# usage: check_elf_hardening.sh static|dynamic PROGRAM...
set -u
link=$1
shift
status=0

fail() {
    echo "$program: $1" >&2
    status=1
}

for program in "$@"; do
    header=$(readelf --file-header --wide "$program") || { fail "not an ELF file"; continue; }
    segments=$(readelf --program-headers --wide "$program")
    dynamic=$(readelf --dynamic --wide "$program")

    echo "$header" | grep -q 'Type: *DYN' || fail "not position-independent"
    echo "$segments" | grep -q 'GNU_RELRO' || fail "no RELRO segment"
    echo "$dynamic" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "no BIND_NOW"
    echo "$segments" | grep -q 'GNU_STACK' || fail "no GNU_STACK header: the stack may be executable"
    echo "$segments" | grep 'GNU_STACK' | grep -q 'RWE' && fail "executable stack"
    # What the compiler recorded (g++ only) and what it applied, as the programs' hardening
    # record in .comment says.
    switches=$(readelf --string-dump=.GCC.command.line "$program" 2>/dev/null)
    applied=$(readelf --string-dump=.comment "$program" 2>/dev/null | grep 'temp-template hardening:')
    echo "$switches$applied" | grep -q -- '-fstack-protector-strong' ||
        fail "not built with -fstack-protector-strong"
    echo "$applied" | grep -Eq -- '-D_FORTIFY_SOURCE=[23]' ||
        fail "not built with _FORTIFY_SOURCE"
    if [ "$link" = static ]; then
        echo "$segments" | grep -q 'INTERP' && fail "needs a dynamic loader"
        echo "$dynamic" | grep -q '(NEEDED)' && fail "needs a shared library"
    fi
done
[ "$status" -eq 0 ] && echo "hardened ($link): $*"
exit "$status"
