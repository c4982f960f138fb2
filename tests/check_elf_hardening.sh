#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each program carries the hardening of the release build, read from the program
# itself: RELRO, non-executable stack, (when linked statically) no dynamic loader or shared
# library, position-independent with BIND_NOW wherever the architecture allows it (link_kind);
# and in the code of its own units, as their debug information describes it, every function
# that has an array on the stack calling the stack-protector check, the fortified calls of the
# C library, and every unit compiled at fortification level 3. The packages' programs are
# stripped of what this reads.
# usage: check_elf_hardening.sh static|dynamic OBJDUMP PROGRAM UNITS [PROGRAM UNITS]...
#   UNITS: the program's source files as its debug information names them, colon-separated
set -u
here=$(dirname "$0")
link=$1
objdump=$2
shift 2
status=0
tab=$(printf '\t')

fail() {
    echo "$program: $1" >&2
    status=1
    failed=1
}

# How a program of each architecture is linked: the column link of the table of Linux targets.
# Only some of Debian's C libraries have the start-up code that relocates a static program
# (rcrt1.o); elsewhere a static program sits at a fixed address, with no dynamic section and so
# nothing to bind late.
link_kind() {
    case $link in
        dynamic) echo pie ;;
        static) "$here/linux_targets.sh" debian link | sed -n "s/^$1 //p" ;;
    esac
}

# The code of one function of the program: its symbol's where its debug information gives
# address ranges rather than one span, with the parts the compiler split off (NAME.cold).
disassemble() { # NAME LOW HIGH
    if [ "$2" = - ]; then
        readelf --symbols --wide "$program" | awk -v name="$1" '
            $4 == "FUNC" && ($8 == name || index($8, name ".") == 1) { print $2, $3 }' |
            while read -r address size; do
                disassemble "$1" "0x$address" "$((0x$address + size))"
            done
        return
    fi
    high=$(($3))
    # DW_AT_high_pc is a length, unless it is an address beyond the start.
    [ "$high" -gt "$(($2))" ] || high=$(($2 + high))
    "$objdump" --disassemble --no-show-raw-insn --start-address="$(($2))" \
        --stop-address="$high" "$program" | name_table_loads
}

# MIPS code reaches functions and the stack guard through its global offset table
# ("ld t9,-31264(gp)", then "jalr t9"), which objdump leaves unnamed: each such load gets the
# name of the symbol whose address the table holds there, as "<NAME>".
name_table_loads() {
    symbols=$(readelf --symbols --wide "$program" | awk 'NF >= 8 { sub(/^0+/, "", $2); print $2, $8 }')
    gp=$(echo "$symbols" | awk '$2 == "_gp" { print $1; exit }')
    if [ -z "$gp" ]; then
        cat
        return
    fi
    # The table's address and file offset.
    set -- $(readelf --section-headers --wide "$program" |
        sed -n 's/^ *\[ *[0-9]*\] *//p' | awk '$1 == ".got" { print $3, $4 }')
    got_address=$((0x$1)) got_offset=$((0x$2))
    while IFS= read -r line; do
        load=$(echo "$line" | sed -n 's/.*[[:space:]]\(l[dw]\)[[:space:]][^,]*,\(-*[0-9]*\)(gp).*/\1 \2/p')
        if [ -n "$load" ]; then
            size=8
            [ "${load% *}" = lw ] && size=4
            slot=$((0x$gp + ${load#* }))
            target=$(od -An -v -t "x$size" --endian=little -N "$size" \
                -j "$((got_offset + slot - got_address))" "$program" | tr -d ' ' | sed 's/^0*//')
            name=$(echo "$symbols" | awk -v target="$target" '$1 == target { print $2; exit }')
            [ -n "$name" ] && line="$line <$name>"
        fi
        printf '%s\n' "$line"
    done
}

while [ $# -ge 2 ]; do
    program=$1
    units=$2
    shift 2
    failed=0
    header=$(readelf --file-header --wide "$program") || { fail "not an ELF file"; continue; }
    segments=$(readelf --program-headers --wide "$program")
    dynamic=$(readelf --dynamic --wide "$program")

    architecture=$("$here/elf_debian_architecture.sh" "$program") || { status=1; continue; }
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
    if [ "$link" = static ]; then
        echo "$segments" | grep -q 'INTERP' && fail "needs a dynamic loader"
        echo "$dynamic" | grep -q '(NEEDED)' && fail "needs a shared library"
    fi

    # The program's own code, as its debug information describes it.
    own=$(readelf --debug-dump=info "$program" 2>/dev/null | awk -v units="$units" -f "$here/elf_own_code.awk")
    for unit in $(echo "$units" | tr ':' ' '); do
        echo "$own" | grep -q "^unit$tab$unit${tab}yes\$" ||
            fail "no debug information with macros for $unit: its hardening cannot be read"
    done
    functions=0 with_arrays=0 fortified=0
    while IFS=$tab read -r what name low high array; do
        [ "$what" = function ] || continue
        code=$(disassemble "$name" "$low" "$high")
        functions=$((functions + 1))
        echo "$code" | grep -Eq '<__[A-Za-z0-9_]+_chk([@+>])' && fortified=$((fortified + 1))
        [ "$array" = yes ] || continue
        with_arrays=$((with_arrays + 1))
        echo "$code" | grep -q '<__stack_chk_fail' ||
            fail "$name has an array on the stack but no stack-protector check"
    done <<OWN
$own
OWN
    [ "$functions" -gt 0 ] || fail "no function of its own code found in its debug information"
    [ "$with_arrays" -gt 0 ] ||
        fail "no function of its own code has an array on the stack: nothing shows the stack protector"
    [ "$fortified" -gt 0 ] || fail "its own code calls no fortified function (__*_chk)"
    # glibc's features.h defines the level in force in every unit that includes it.
    levels=$(readelf --debug-dump=macro "$program" 2>/dev/null |
        sed -n 's/.*macro : __USE_FORTIFY_LEVEL \([0-9][0-9]*\)$/\1/p' | sort -u | tr '\n' ' ')
    levels=${levels% }
    [ "$levels" = 3 ] || fail "fortification level ${levels:-unknown}, not 3 alone"
    [ "$failed" -eq 1 ] ||
        echo "$program: $kind, $architecture; of its own code's $functions functions, the" \
            "$with_arrays with arrays on the stack call the stack-protector check," \
            "$fortified call fortified functions; fortification level 3"
done
[ $# -eq 0 ] || { echo "usage: check_elf_hardening.sh static|dynamic OBJDUMP PROGRAM UNITS..." >&2; exit 2; }
exit "$status"
