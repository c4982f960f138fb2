#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .deb, unpacks it into a temporary folder and checks what it holds: the programs
# (run through the black-box suite), the manual pages, the dependencies and the architecture.
# usage: check_deb_package.sh CPACK_CONFIG BLACK_BOX_TESTS static|dynamic [EMULATOR...]
# A cross-built suite runs under EMULATOR, and starts the programs through it too.
set -eu
config=$1
suite=$2
link=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(find "$work/out" -maxdepth 1 -name '*.deb')
dpkg-deb -x "$deb" "$work/root"

doc=usr/share/doc/temp-template
for file in usr/bin/temp usr/bin/template usr/share/man/man1/temp.1.gz \
    usr/share/man/man1/template.1.gz $doc/copyright $doc/changelog.gz $doc/THIRD-PARTY-NOTICES.md; do
    [ -f "$work/root/$file" ] || { echo "package lacks /$file" >&2; exit 1; }
done
for field in Package Version Architecture Maintainer Description Section; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ] || { echo "package lacks $field" >&2; exit 1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
built_using=$(dpkg-deb --field "$deb" Static-Built-Using)
case $link in
    static)
        [ -z "$depends" ] || { echo "static programs, yet Depends: $depends" >&2; exit 1; }
        # The source packages of the runtime archives, as dpkg knows them: glibc's own natively,
        # the cross toolchain's for another architecture.
        echo "$built_using" | grep -Eq '^[a-z0-9.+-]+ \(= [^)]+\)(, [a-z0-9.+-]+ \(= [^)]+\))+$' ||
            { echo "Static-Built-Using does not name the runtime: $built_using" >&2; exit 1; }
        ;;
    dynamic) echo "$depends" | grep -q 'libc6' || { echo "no libc6 in Depends: $depends" >&2; exit 1; } ;;
esac
echo "Depends: ${depends:-(none)}"
echo "Static-Built-Using: ${built_using:-(none)}"
for program in temp template; do
    readelf --section-headers --wide "$work/root/usr/bin/$program" | grep -q '\.symtab' &&
        { echo "/usr/bin/$program is not stripped" >&2; exit 1; }
done
# The programs' own architecture, not the build machine's.
architecture=$(dpkg-deb --field "$deb" Architecture)
built_for=$("$(dirname "$0")/elf_debian_architecture.sh" "$work/root/usr/bin/template")
[ "$architecture" = "$built_for" ] ||
    { echo "Architecture: $architecture, yet the programs are for $built_for" >&2; exit 1; }
echo "Architecture: $architecture"

TEMP_PROGRAM="$work/root/usr/bin/temp" TEMPLATE_PROGRAM="$work/root/usr/bin/template" \
    TEST_TMPDIR="$work" "$@" "$suite" --gtest_brief=1
