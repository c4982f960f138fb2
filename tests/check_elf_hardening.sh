#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each program carries the hardening of the release build, read from its ELF
# headers: RELRO, non-executable stack, stack protector, fortified calls, (when linked
# statically) no dynamic loader or shared library, and position-independent with BIND_NOW
# wherever the architecture allows it (link_kind).
# usage: check_elf_hardening.sh static|dynamic PROGRAM...
set -u
link=$1
shift
status=0

fail() {
    echo "$program: $1" >&2
    status=1
}

# How a program of each architecture is linked: the column link of the table of Linux targets.
# Only some of Debian's C libraries have the start-up code that relocates a static program
# (rcrt1.o); elsewhere a static program sits at a fixed address, with no dynamic section and so
# nothing to bind late.
link_kind() {
    case $link in
        dynamic) echo pie ;;
        static) "$(dirname "$0")/linux_targets.sh" debian link | sed -n "s/^$1 //p" ;;
    esac
}

for program in "$@"; do
    header=$(readelf --file-header --wide "$program") || { fail "not an ELF file"; continue; }
    segments=$(readelf --program-headers --wide "$program")
    dynamic=$(readelf --dynamic --wide "$program")

    architecture=$("$(dirname "$0")/elf_debian_architecture.sh" "$program") ||
        { status=1; continue; }
    kind=$(link_kind "$architecture")
    case $kind in
        static)
            echo "$header" | grep -q 'Type: *EXEC' || fail "not a static executable ($architecture)"
            echo "$dynamic" | grep -q 'no dynamic section' || fail "has a dynamic section"
            ;;
        *)
            echo "$header" | grep -q 'Type: *DYN' || fail "not position-independent ($architecture)"
            echo "$dynamic" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "no BIND_NOW"
            ;;
    esac
    echo "$segments" | grep -q 'GNU_RELRO' || fail "no RELRO segment"
    echo "$segments" | grep -q 'GNU_STACK' || fail "no GNU_STACK header: the stack may be executable"
    echo "$segments" | grep 'GNU_STACK' | grep -q 'RWE' && fail "executable stack"
    # What the compiler applied, as the programs' hardening record in .comment says.
    applied=$(readelf --string-dump=.comment "$program" 2>/dev/null | grep 'temp-template hardening:')
    echo "$applied" | grep -q -- '-fstack-protector-strong' ||
        fail "not built with -fstack-protector-strong"
    echo "$applied" | grep -Eq -- '-D_FORTIFY_SOURCE=[23]' ||
        fail "not built with _FORTIFY_SOURCE"
    if [ "$link" = static ]; then
        echo "$segments" | grep -q 'INTERP' && fail "needs a dynamic loader"
        echo "$dynamic" | grep -q '(NEEDED)' && fail "needs a shared library"
    fi
done
[ "$status" -eq 0 ] && echo "hardened ($kind, $architecture): $*"
exit "$status"
