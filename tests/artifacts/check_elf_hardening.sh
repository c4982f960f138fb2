#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each program carries the hardening of the release build, read from the program
# itself: RELRO, non-executable stack, (when linked statically) no dynamic loader or shared
# library, position-independent with BIND_NOW wherever the architecture allows it (link_kind);
# and in the code of its own units (every function with code in their address ranges or
# defined by their object files, the inline functions and templates of library headers
# included, and the copy the linker kept in place of one it dropped), every function that has
# an array on the stack calling the stack-protector check, no call of the C library that has a
# fortified form made without it, and every unit compiled at fortification level 3. The
# packages' programs are stripped of what this reads.
# usage: check_elf_hardening.sh static|dynamic OBJDUMP PROGRAM UNITS [PROGRAM UNITS]...
#   UNITS: the program's source files as its debug information names them, colon-separated,
#   each as SOURCE=OBJECT where its object file is at hand
set -u
here=$(dirname "$0")
link=$1
objdump=$2
shift 2
status=0
tab=$(printf '\t')
# The calls that glibc fortifies (its __NAME_chk functions), for which a plain call means the
# fortification was off where it was compiled.
fortifiable=$(echo memcpy memmove mempcpy memset explicit_bzero stpcpy stpncpy strcpy strncpy \
    strcat strncat strlcpy strlcat sprintf snprintf vsprintf vsnprintf printf fprintf dprintf \
    vprintf vfprintf vdprintf asprintf vasprintf fgets fgets_unlocked fread fread_unlocked gets \
    read pread pread64 readlink readlinkat getcwd getwd realpath recv recvfrom confstr \
    getgroups ttyname_r getlogin_r gethostname getdomainname wmemcpy wmemmove wmempcpy wmemset \
    wcscpy wcpcpy wcsncpy wcpncpy wcscat wcsncat swprintf vswprintf wcrtomb mbsrtowcs \
    wcsrtombs mbsnrtowcs wcsnrtombs mbstowcs wcstombs poll ppoll syslog vsyslog longjmp |
    sed 's/ /\\|/g')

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
        static) "$here/../linux_targets.sh" debian link | sed -n "s/^$1 //p" ;;
    esac
}

# The code of one function of the program: each of its pieces (START:END), the parts the
# compiler split off included.
disassemble() { # PIECE...
    for piece in "$@"; do
        "$objdump" --disassemble --no-show-raw-insn --start-address="$((${piece%:*}))" \
            --stop-address="$((${piece#*:}))" "$program"
    done | name_table_loads | name_indirect_calls
}

# hex_number: an awk function, number(TEXT), of a hexadecimal address (exact below 2^53).
hex_number='
function number(text,    result, i) {
    sub(/^0x/, "", text)
    result = 0
    for (i = 1; i <= length(text); i++)
        result = result * 16 + index("0123456789abcdef", substr(tolower(text), i, 1)) - 1
    return result
}'

# outside_wrappers: an awk program that reads "ADDRESS NAME" lines, calls to NAME, and prints
# the NAME of each that lies in no code inlined from the C library's NAME (wrappers: the
# "wrapper" lines of elf_own_code.awk).
outside_wrappers='
BEGIN {
    count = split(wrappers, lines, "\n")
    for (i = 1; i <= count; i++) {
        n = split(lines[i], field, "\t")
        for (j = 3; j <= n; j++) {
            split(field[j], range, ":")
            start[++pieces] = number(range[1])
            end[pieces] = number(range[2])
            wrapper[pieces] = field[2]
        }
    }
}
{
    address = number($1)
    for (p = 1; p <= pieces; p++)
        if (wrapper[p] == $2 && address >= start[p] && address < end[p]) next
    print $2
}
'

# A static program calls the functions that the C library picks at start-up (memcpy among them)
# through entries of its .iplt or .plt, which objdump names after whatever symbol lies before
# them: each call to an entry gets the name of the function its relocation picks, as "<NAME@plt>".
# The entries fill the end of the section (.iplt where there is one), in the order of their
# IRELATIVE relocations, whose addends are the addresses of those functions' (IFUNC) symbols.
name_indirect_calls() {
    if [ -z "${indirect_targets+set}" ]; then
        indirect_targets=$(
            {
                readelf --section-headers --wide "$program" | sed -n 's/^ *\[ *[0-9]*\] *//p' |
                    awk '$1 == ".iplt" { iplt = $3 " " $5 } $1 == ".plt" { plt = $3 " " $5 }
                        END { if (iplt plt != "") print "section", (iplt != "" ? iplt : plt) }'
                readelf --relocs --wide "$program" | awk '$3 ~ /IRELATIVE?$/ { print "entry", $NF }'
                # readelf names the type STT_GNU_IFUNC by its number.
                readelf --symbols --wide "$program" | sed 's/<OS specific>: 10/IFUNC/' |
                    awk '$4 == "IFUNC" { print "ifunc", $2, $8 }'
            } | awk "$hex_number"'
                $1 == "section" { start[++sections] = number($2); size[sections] = number($3) }
                $1 == "entry" { entry[++entries] = number($2) }
                # Of the names of one function, the one a program calls it by: without a
                # leading underscore.
                $1 == "ifunc" && (!(number($2) in ifunc) || ifunc[number($2)] ~ /^_/) {
                    ifunc[number($2)] = $3
                }
                END {
                    for (s = 1; s <= sections && entries > 0; s++) {
                        for (width = 32; width > size[s] / entries; width /= 2) {}
                        if (width < 4) continue
                        first = start[s] + size[s] - entries * width
                        for (e = 1; e <= entries; e++)
                            if (entry[e] in ifunc)
                                printf "%x %s\n", first + (e - 1) * width, ifunc[entry[e]]
                    }
                }')
    fi
    [ -n "$indirect_targets" ] || { cat; return; }
    awk -v targets="$indirect_targets" '
        BEGIN {
            count = split(targets, lines, "\n")
            for (i = 1; i <= count; i++) {
                split(lines[i], field, " ")
                name[field[1]] = field[2]
            }
        }
        {
            if (match($0, /[0-9a-f]+ <[^>]*>$/)) {
                target = substr($0, RSTART, RLENGTH)
                sub(/ .*/, "", target)
                sub(/^0+/, "", target)
                if (target in name) $0 = substr($0, 1, RSTART - 1) target " <" name[target] "@plt>"
            }
            print
        }'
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
    unset indirect_targets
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

    sources=$(echo "$units" | tr ':' '\n' | sed 's/=.*//' | paste -sd :)
    objects=$(echo "$units" | tr ':' '\n' | sed -n 's/^[^=]*=//p')
    # The code of its own units, as their debug information and the symbol table describe it:
    # every function with code in the units' address ranges, whichever file declares it.
    own=$({
        echo @info
        readelf --debug-dump=info "$program" 2>/dev/null
        echo @ranges
        readelf --debug-dump=Ranges "$program" 2>/dev/null
        echo @symbols
        readelf --symbols --wide "$program"
        echo @object
        for object in $objects; do readelf --symbols --wide "$object"; done
    } | awk -v units="$sources" -f "$here/elf_own_code.awk")
    for unit in $(echo "$sources" | tr ':' ' '); do
        echo "$own" | grep -q "^unit$tab$unit${tab}yes\$" ||
            fail "no debug information with macros for $unit: its hardening cannot be read"
    done
    functions=0 with_arrays=0 fortified=0 copies=0
    wrappers=$(echo "$own" | grep "^wrapper$tab")
    while IFS=$tab read -r what name array pieces; do
        case $what in
            function) ;;
            copy) copies=$((copies + 1)) ;;
            undescribed)
                # What clang adds to a unit that catches an exception in a noexcept function
                # (it calls __cxa_begin_catch, then std::terminate), with no debug information
                # and nothing on its stack.
                [ "$name" = __clang_call_terminate ] && continue
                fail "$name has code in its own units but no debug information: its hardening cannot be read"
                continue
                ;;
            *) continue ;;
        esac
        # shellcheck disable=SC2046 # one piece a word
        code=$(disassemble $(echo "$pieces" | tr "$tab" ' '))
        functions=$((functions + 1))
        echo "$code" | grep -Eq '<__[A-Za-z0-9_]+_chk([@+>])' && fortified=$((fortified + 1))
        # A plain call where the fortified form was inlined is one it proved safe as it was
        # compiled; any other is made without it. The C library may name the function by one
        # of its variants (__memcpy_default), never ending in _chk as the fortified ones do.
        unfortified=$(echo "$code" | grep -v '_chk[_@>]' |
            sed -n "s/^ *\([0-9a-f]*\):.*<\(__\)\{0,1\}\($fortifiable\)\(_[a-z0-9]*\)*\(@[^>]*\)*>\$/\1 \3/p" |
            awk -v wrappers="$wrappers" "$hex_number$outside_wrappers" | sort -u | tr '\n' ' ')
        [ -z "$unfortified" ] ||
            fail "$name calls ${unfortified% }, not the fortified form: fortification is off for it"
        [ "$array" = yes ] || continue
        with_arrays=$((with_arrays + 1))
        what=${what#function}
        echo "$code" | grep -q '<__stack_chk_fail' ||
            fail "$name${what:+ (the copy the linker kept from another object)} has an array on the stack but no stack-protector check"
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
        echo "$program: $kind, $architecture; of its own code's $functions functions ($copies" \
            "kept from other objects), the $with_arrays with arrays on the stack call the" \
            "stack-protector check, $fortified call fortified functions and none an unfortified" \
            "one; fortification level 3"
done
[ $# -eq 0 ] || { echo "usage: check_elf_hardening.sh static|dynamic OBJDUMP PROGRAM UNITS..." >&2; exit 2; }
exit "$status"
