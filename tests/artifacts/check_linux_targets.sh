#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless every row of the table of Linux targets (cmake/linux-targets.txt) says what the
# tools that define each name say, or what this test decides where a name is a choice:
#   triplet, elf class and byte order   dpkg-architecture, for the Debian architecture
#   rpm                                 the name below, which must be in rpm's own list (rpmrc)
#   oci                                 Go's GOARCH[/GOARM] below, as registries match them
#   processor                           uname -m on the target, below
#   qemu                                qemu-user-static's program for it, where installed
#   link                                static-pie exactly where the target's C library has
#                                       rcrt1.o, where that library is installed
#   wheel                               - or manylinux_X_Y_PROCESSOR: pip's tags are uname -m's
#   npm                                 Node.js's process.arch, below
# usage: check_linux_targets.sh RPMRC
set -u
here=$(dirname "$0")
rpmrc=$1
# shellcheck source=tests/harness.sh
. "$here/../harness.sh"

# Debian name: rpm name, Go platform, uname -m, Node.js's process.arch (- where it has none).
expected() {
    case $1 in
        amd64) echo x86_64 amd64 x86_64 x64 ;;
        arm64) echo aarch64 arm64 aarch64 arm64 ;;
        armhf) echo armv7hl arm/v7 armv7l arm ;;
        i386) echo i686 386 i686 ia32 ;;
        mips64el) echo mips64el mips64le mips64 - ;;
        ppc64el) echo ppc64le ppc64le ppc64le ppc64 ;;
        riscv64) echo riscv64 riscv64 riscv64 riscv64 ;;
        s390x) echo s390x s390x s390x s390x ;;
    esac
}

rpm_architectures=$(sed -n 's/^arch_canon:[[:space:]]*\([^:]*\):.*/\1/p' "$rpmrc")
[ -n "$rpm_architectures" ] || { echo "no arch_canon in $rpmrc" >&2; exit 1; }
rows=$("$here/../../cmake/scripts/tables.py" linux-targets debian triplet processor qemu elf link rpm oci wheel npm) || exit 1
echo "$rows" | {
    while read -r debian triplet processor qemu elf link rpm oci wheel npm; do
        fail_prefix="$debian: "
        names=$(expected "$debian")
        [ -n "$names" ] || { fail_later "no names known to this test: add them above"; continue; }
        set -- $names
        [ "$rpm" = "$1" ] || fail_later "rpm $rpm, expected $1"
        echo "$rpm_architectures" | grep -qx "$rpm" || fail_later "rpm knows no architecture $rpm"
        [ "$oci" = "$2" ] || fail_later "oci $oci, expected $2"
        [ "$processor" = "$3" ] || fail_later "processor $processor, expected $3"
        [ "$npm" = "$4" ] || fail_later "npm $npm, expected $4"
        case $wheel in
            - | manylinux_[0-9]*_[0-9]*_"$processor") ;;
            *) fail_later "wheel $wheel, not manylinux_X_Y_$processor" ;;
        esac

        gnu_type=$(dpkg-architecture -a "$debian" -qDEB_HOST_GNU_TYPE 2>/dev/null)
        [ "$triplet" = "$gnu_type" ] || fail_later "triplet $triplet, dpkg says $gnu_type"
        bits=$(dpkg-architecture -a "$debian" -qDEB_HOST_ARCH_BITS 2>/dev/null)
        endian=$(dpkg-architecture -a "$debian" -qDEB_HOST_ARCH_ENDIAN 2>/dev/null)
        order=MSB
        [ "$endian" = little ] && order=LSB
        case $elf in
            "ELFCLASS$bits,ELFDATA2$order,"*) ;;
            *) fail_later "elf $elf, dpkg says $bits bits, $endian endian" ;;
        esac

        if [ -d /usr/libexec/qemu-binfmt ] || command -v qemu-aarch64-static >/dev/null; then
            [ "$debian" = "$(dpkg --print-architecture)" ] || command -v "qemu-$qemu-static" >/dev/null ||
                fail_later "no qemu-$qemu-static"
        fi

        for libc in "/usr/$triplet/lib" "/usr/lib/$triplet"; do
            [ -f "$libc/crt1.o" ] || continue
            has_rcrt1=static
            [ -f "$libc/rcrt1.o" ] && has_rcrt1=static-pie
            [ "$link" = "$has_rcrt1" ] || fail_later "link $link, yet the C library in $libc makes it $has_rcrt1"
            break
        done
    done
    finish
} && echo "every row as dpkg, rpm, Go and the C libraries name it"
