#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each program is a Windows console executable of the expected kind that imports
# nothing but KERNEL32.dll and msvcrt.dll, so that it runs from any folder on its own.
# usage: check_pe_imports.sh OBJDUMP PE32|PE32+ PROGRAM...
set -u
objdump=$1
format=$2
shift 2
status=0
expected="kernel32.dll msvcrt.dll"

for program in "$@"; do
    headers=$("$objdump" --private-headers "$program") || { echo "$program: unreadable" >&2; status=1; continue; }
    case $format in
        PE32) magic='010b' ;;
        PE32+) magic='020b' ;;
    esac
    echo "$headers" | grep -Eq "^Magic[[:space:]]+$magic" || { echo "$program: not $format" >&2; status=1; }
    echo "$headers" | grep -q 'Subsystem.*(Windows CUI)' || { echo "$program: not a console program" >&2; status=1; }
    imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    if [ "${imports% }" != "$expected" ]; then
        echo "$program: imports $imports; expected only $expected" >&2
        status=1
    fi
    echo "$program imports: $imports"
done
exit "$status"
