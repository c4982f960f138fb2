#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each program is a Windows console executable of the expected kind, as a
# security reviewer wants it: loaded at a random address (with the relocations for it), data
# never executable, no section both writable and executable, terminal-server aware, high-
# entropy addresses on 64-bit, NO_SEH and large-address aware on 32-bit, subsystem and OS
# version 6.0; importing nothing but KERNEL32.dll and msvcrt.dll and no thread-control or
# process calls, with no TLS callback beyond the C runtime's two; carrying version
# information (the numeric and the text versions VERSION, a description that says what the
# program writes) and a manifest that says, element by element, what is decided below.
# usage: check_pe_headers.sh OBJDUMP PE32|PE32+ VERSION PROGRAM...
set -u
objdump=$1
format=$2
version=$3
shift 3
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected_dlls="kernel32.dll msvcrt.dll"
# winpthreads' thread-control and process calls: flagged by reviewers and malware heuristics.
unwanted_calls="SuspendThread ResumeThread GetThreadContext SetThreadContext OpenProcess"
runtime_tls_callbacks=2
# The manifest's supportedOS Ids, as Microsoft documents them for the Windows versions that the
# programs run on: all of them from Vista, the first that their subsystem version 6.0 admits.
supported_os="e2011457-1546-43c5-a5fe-008deee3d3f0 Windows Vista
35138b9a-5d96-4fbd-8e2d-a2440225f93a Windows 7
4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 Windows 8
1f676c76-80e1-4239-95bb-83d0f6d0da78 Windows 8.1
8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a Windows 10 and 11"

case $format in
    PE32) magic='010b' pointer_size=4 ;;
    PE32+) magic='020b' pointer_size=8 ;;
    *) echo "usage: check_pe_headers.sh OBJDUMP PE32|PE32+ VERSION PROGRAM..." >&2; exit 2 ;;
esac

# The manifest PROGRAM should carry, one line per element and attribute: the schemas' names,
# the program's identity, the caller's rights (never elevated, no access to other programs'
# windows), and the Windows versions above. Nothing else: no other setting changes how the
# system runs the program unseen.
expected_manifest() { # NAME
    printf '%s\n' "assembly xmlns=urn:schemas-microsoft-com:asm.v1" "assembly manifestVersion=1.0" \
        "assemblyIdentity type=win32" "assemblyIdentity name=temp-template.$1" \
        "assemblyIdentity version=$version.0" \
        "trustInfo xmlns=urn:schemas-microsoft-com:asm.v3" security requestedPrivileges \
        "requestedExecutionLevel level=asInvoker" "requestedExecutionLevel uiAccess=false" \
        "compatibility xmlns=urn:schemas-microsoft-com:compatibility.v1" application
    echo "$supported_os" | sed 's/^\([^ ]*\) .*/supportedOS Id={\1}/'
}

# The same lines of the manifest in the program, its comments left out.
manifest_elements() {
    strings "$program" | sed -n '/<assembly /,/<\/assembly>/p' | tr '\n' ' ' |
        sed 's/<!--\([^-]\|-[^-]\)*-->//g' | tr '<' '\n' | awk '
            $0 !~ /^[\/?]/ && NF > 0 {
                element = $1
                sub(/\/?>.*/, "", element)
                attributes = 0
                rest = $0
                while (match(rest, /[A-Za-z:]+="[^"]*"/)) {
                    pair = substr(rest, RSTART, RLENGTH)
                    rest = substr(rest, RSTART + RLENGTH)
                    gsub(/"/, "", pair)
                    print element, pair
                    attributes++
                }
                if (attributes == 0) print element
            }'
}

# The pointer-sized little-endian value at virtual address $1 of $program, read through the
# section table ($sections: name vma size file-offset, one line each).
read_pointer() {
    va=$(($1))
    offset=
    while read -r _ vma size file_offset _; do
        if [ "$va" -ge "$((0x$vma))" ] && [ "$va" -lt "$((0x$vma + 0x$size))" ]; then
            offset=$((0x$file_offset + va - 0x$vma))
            break
        fi
    done <<SECTIONS
$sections
SECTIONS
    [ -n "$offset" ] || { echo 0; return; }
    printf '%d\n' "0x$(od -An -t "x$pointer_size" --endian=little -j "$offset" -N "$pointer_size" "$program" | tr -d ' ')"
}

for program in "$@"; do
    failed=0
    fail() {
        echo "$program: $*" >&2
        status=1
        failed=1
    }
    headers=$("$objdump" --private-headers "$program") || { fail "unreadable"; continue; }
    field() { echo "$headers" | awk -v name="$1" '$1 == name { print $2; exit }'; }
    has_line() { echo "$headers" | grep -Eq "$1"; }

    has_line "^Magic[[:space:]]+$magic" || fail "not $format"
    has_line 'Subsystem.*\(Windows CUI\)' || fail "not a console program"
    for pair in Subsystem OSystem; do
        [ "$(field "Major${pair}Version")" = 6 ] && [ "$(field "Minor${pair}Version")" = 0 ] ||
            fail "$pair version $(field "Major${pair}Version").$(field "Minor${pair}Version"), not 6.0"
    done

    flags="DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE"
    case $format in
        PE32) flags="$flags NO_SEH" ;;
        PE32+) flags="$flags HIGH_ENTROPY_VA" ;;
    esac
    dll_flags=$(echo "$headers" | sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p')
    for flag in $flags; do
        echo "$dll_flags" | grep -Eq "^[[:space:]]+$flag\$" || fail "no $flag"
    done
    if [ "$format" = PE32 ]; then
        echo "$headers" | sed -n '/^Characteristics/,/^$/p' | grep -q 'large address aware' ||
            fail "not large address aware"
    fi
    # Without relocations the loader cannot move the program, whatever DYNAMIC_BASE says.
    relocations=$(echo "$headers" | awk '/Base Relocation Directory/ { print $3; exit }')
    [ -n "$relocations" ] && [ "$((0x$relocations))" -gt 0 ] || fail "no base relocations"

    sections=$("$objdump" --section-headers "$program" | awk '
        $1 ~ /^[0-9]+$/ { name = $2; line = $2 " " $4 " " $3 " " $6; next }
        name != "" { print line " " $0; name = "" }')
    wx=$(echo "$sections" | awk '/CODE/ && !/READONLY/ { print $1 }' | tr '\n' ' ')
    [ -z "$wx" ] || fail "sections both writable and executable: $wx"

    dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    [ "${dlls% }" = "$expected_dlls" ] || fail "imports $dlls; expected only $expected_dlls"
    for call in $unwanted_calls; do
        ! echo "$headers" | grep -Eq "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$call\$" ||
            fail "imports $call"
    done

    # The TLS directory's fourth field points at the zero-ended list of callbacks.
    image_base=0x$(field ImageBase)
    tls_rva=$(echo "$headers" | awk '/Thread Storage Directory/ { print $3; exit }')
    callbacks=0
    if [ -n "$tls_rva" ] && [ "$((0x$tls_rva))" -ne 0 ]; then
        list=$(read_pointer "$image_base + 0x$tls_rva + 3 * $pointer_size")
        while [ "$list" -ne 0 ] && [ "$(read_pointer "$list + $callbacks * $pointer_size")" -ne 0 ]; do
            callbacks=$((callbacks + 1))
            [ "$callbacks" -le 16 ] || break
        done
    fi
    [ "$callbacks" -le "$runtime_tls_callbacks" ] ||
        fail "$callbacks TLS callbacks; the C runtime has $runtime_tls_callbacks"

    # Resource types 16 (version information) and 24 (manifest).
    for type in 0x000010 0x000018; do
        has_line "Entry: ID: $type," || fail "no resource of type $type"
    done
    name=$(basename "$program" .exe)
    text=$(strings -el "$program")
    for pair in "ProductName=temp-template" "FileVersion=$version" "ProductVersion=$version" \
        "OriginalFilename=$name.exe" "InternalName=$name"; do
        echo "$text" | grep -A1 -x "${pair%%=*}" | grep -qx "${pair#*=}" ||
            fail "version information lacks ${pair%%=*} ${pair#*=}"
    done
    [ -n "$(echo "$text" | grep -A1 -x LegalCopyright | sed -n 2p)" ] || fail "no LegalCopyright"
    # What the program writes, and not what the other one does.
    case $name in
        temp) writes="two spaces" other=success ;;
        template) writes=success other="two spaces" ;;
        *) writes=$name other=$name ;;
    esac
    description=$(echo "$text" | grep -A1 -x FileDescription | sed -n 2p)
    case $description in
        *"$other"*) fail "FileDescription \"$description\" names what the other program writes" ;;
        *"$writes"*) ;;
        *) fail "FileDescription \"$description\" does not say that it writes $writes" ;;
    esac
    # The numeric versions in VS_FIXEDFILEINFO, after its signature 0xFEEF04BD and the
    # structure's version: file and product, each as (minor, major, build, patch) in 16 bits.
    fixed=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$program" | head -n 1 | cut -d: -f1)
    if [ -z "$fixed" ]; then
        fail "no VS_FIXEDFILEINFO"
    else
        read -r minor major build patch product_minor product_major product_build product_patch <<FIXED
$(od -An -v -t u2 --endian=little -j "$((fixed + 8))" -N 16 "$program")
FIXED
        for pair in "FILEVERSION $major.$minor.$patch.$build" \
            "PRODUCTVERSION $product_major.$product_minor.$product_patch.$product_build"; do
            [ "${pair#* }" = "$version.0" ] || fail "${pair% *} ${pair#* }, not $version.0"
        done
    fi
    manifest_elements | LC_ALL=C sort >"$work/manifest"
    expected_manifest "$name" | LC_ALL=C sort >"$work/expected"
    if [ ! -s "$work/manifest" ]; then
        fail "no manifest"
    elif ! cmp -s "$work/manifest" "$work/expected"; then
        LC_ALL=C comm -23 "$work/expected" "$work/manifest" | while read -r line; do
            id=$(echo "$line" | sed -n 's/^supportedOS Id={\(.*\)}$/\1/p')
            [ -z "$id" ] || line="$line ($(echo "$supported_os" | sed -n "s/^$id //p"))"
            echo "$program: manifest lacks $line" >&2
        done
        LC_ALL=C comm -13 "$work/expected" "$work/manifest" | sed "s|^|$program: manifest has, beyond what is decided: |" >&2
        fail "manifest differs from the one decided"
    fi

    [ "$failed" -eq 1 ] || echo "$program: $format, subsystem 6.0, $flags, imports ${dlls% }," \
        "$callbacks TLS callbacks, version $version.0, \"$description\""
done
exit "$status"
