#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the Debian architecture that an ELF program is built for, read from its header, so
# that checks compare a build against what the binary really is, not against what the build
# says it is. Fails on an architecture this project does not build for.
# usage: elf_debian_architecture.sh PROGRAM
set -u
header=$(readelf --file-header --wide "$1") || exit 1
field() {
    echo "$header" | sed -n "s/^ *$1: *//p"
}
case "$(field Machine) / $(field Class) / $(field Data) / $(field Flags)" in
    *X86-64*" / ELF64 / "*) echo amd64 ;;
    "Intel 80386 / ELF32 / "*) echo i386 ;;
    "AArch64 / ELF64 / "*"little endian"*) echo arm64 ;;
    "ARM / ELF32 / "*"little endian"*"hard-float ABI"*) echo armhf ;;
    "RISC-V / ELF64 / "*) echo riscv64 ;;
    "PowerPC64 / ELF64 / "*"little endian"*) echo ppc64el ;;
    "IBM S/390 / ELF64 / "*) echo s390x ;;
    *) echo "$1: an architecture with no Debian name here: $(field Machine)" >&2; exit 1 ;;
esac
