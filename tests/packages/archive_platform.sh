# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034 # sourced: sets what the checks use
# Sourced by the checks of the wheels and npm packages: what a preset's archive is for, as
# the table of Linux targets names it, and its programs unpacked, against which the installed
# ones are compared.
# archive_platform ARCHIVE FOLDER sets: reference (the unpacked bin folder), suffix (.exe or
# nothing), wheel_tag and npm_os/npm_cpu (- where there is none), qemu (Linux, the emulator's
# name).
archive_platform() {
    local archive=$1 folder=$2 name platform
    name=$(basename "$archive")
    platform=$(echo "$name" | sed -n 's/^temp-template-[^-]*-\(linux-[a-z0-9]*\|windows-x[0-9]*\)\.\(tar\.gz\|zip\)$/\1/p')
    [ -n "$platform" ] || { echo "$name: not the archive of a static build" >&2; return 1; }
    rm -rf "$folder" && mkdir -p "$folder"
    case $platform in
    linux-*)
        tar -xzf "$archive" -C "$folder"
        suffix=
        read -r wheel_tag npm_cpu qemu <<<"$("$(dirname "${BASH_SOURCE[0]}")/../../cmake/scripts/tables.py" linux-targets debian wheel npm qemu |
            awk -v a="${platform#linux-}" '$1 == a { print $2, $3, $4 }')"
        npm_os=linux
        [ "$npm_cpu" != - ] || npm_os=-
        ;;
    windows-*)
        unzip -q "$archive" -d "$folder"
        suffix=.exe qemu=
        npm_os=win32
        case $platform in
        windows-x86) wheel_tag=win32 npm_cpu=ia32 ;;
        windows-x64) wheel_tag=win_amd64 npm_cpu=x64 ;;
        esac
        ;;
    esac
    [ -n "$wheel_tag" ] || { echo "$name: not in the table of Linux targets" >&2; return 1; }
    reference=$(echo "$folder"/*/bin)
    [ -f "$reference/template$suffix" ] || { echo "$name: no bin/template$suffix" >&2; return 1; }
}

# The native program's first bytes, which no script has: ELF's or the PE's MZ.
is_native_program() { # FILE
    case $(head -c 4 "$1" | od -An -c | tr -d ' ') in
    177ELF | MZ*) return 0 ;;
    *) return 1 ;;
    esac
}
