#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the Debian architecture that an ELF program is built for, read from its header and
# looked up in the column elf of the table of Linux targets, so that checks compare a build
# against what the binary really is, not against what the build says it is. Fails on an
# architecture this project does not build for.
# usage: elf_debian_architecture.sh PROGRAM
set -u
header=$(readelf --file-header --wide "$1") || exit 1
field() { # readelf's words, _ for each space, as the table has them
    echo "$header" | sed -n "s/^ *$1: *//p" | tr ' ' _
}
order=$(field Data | sed -n 's/.*_\(little\|big\)_endian$/\1/p')
program_elf="$(field Class),$order,$(field Machine)"
flags=$(field Flags)
found=$("$(dirname "$0")/../linux_targets.sh" elf debian | while read -r elf debian; do
    flag=$(echo "$elf" | cut -s -d, -f4)
    if [ "$(echo "$elf" | cut -d, -f1-3)" = "$program_elf" ] &&
        { [ -z "$flag" ] || echo "$flags" | grep -q -- "$flag"; }; then
        echo "$debian"
    fi
done)
if [ -z "$found" ]; then
    echo "$1: an architecture with no Debian name here: $(field Machine | tr _ ' ')" >&2
    exit 1
fi
echo "$found"
