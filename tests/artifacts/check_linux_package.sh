#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .deb or the .tar.gz, unpacks it into a temporary folder and checks what it holds:
# the programs (stripped, of the package's architecture, run through the black-box suite), the
# manual pages, the licence, notices and changelog, and for the .deb its fields and
# dependencies. The .tar.gz carries glibc's licence text beside static programs; the .deb
# points to the copy every Debian system holds.
# usage: check_linux_package.sh DEB|TGZ CPACK_CONFIG BLACK_BOX_TESTS static|dynamic [EMULATOR...]
# A cross-built suite runs under EMULATOR, and starts the programs through it too.
set -eu
format=$1
config=$2
suite=$3
link=$4
shift 4
case $format in
    DEB | TGZ) ;;
    *) echo "usage: check_linux_package.sh DEB|TGZ CONFIG SUITE static|dynamic [EMULATOR...]" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "$*" >&2
    exit 1
}

cpack --config "$config" -G "$format" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
mkdir "$work/root"
case $format in
    DEB)
        package=$(find "$work/out" -maxdepth 1 -name '*.deb')
        dpkg-deb -x "$package" "$work/root"
        prefix=$work/root/usr
        ;;
    TGZ)
        package=$(find "$work/out" -maxdepth 1 -name '*.tar.gz')
        tar -xzf "$package" -C "$work/root"
        prefix=$(find "$work/root" -mindepth 1 -maxdepth 1)
        [ "$(echo "$prefix" | wc -l)" -eq 1 ] && [ -d "$prefix" ] ||
            fail "the .tar.gz does not hold one folder"
        ;;
esac
[ -n "$package" ] || fail "cpack made no $format package"
# Dated as the release: no file newer than its time.
latest=$(date -u -d "@$("$(dirname "$0")/../release_epoch.sh")" '+%Y-%m-%d %H:%M:%S')
case $format in
    DEB) listing=$(dpkg-deb --fsys-tarfile "$package" | tar -tv --full-time --utc) ;;
    TGZ) listing=$(tar -tvzf "$package" --full-time --utc) ;;
esac
newer=$(echo "$listing" | awk -v latest="$latest" '$4 " " $5 > latest { print $6 }')
[ -z "$newer" ] || fail "files newer than the release time $latest: $newer"

# The two builds are alternatives of different names, each of which takes the other's place.
case $link in
    dynamic) name=temp-template-dynamic other=temp-template ;;
    *) name=temp-template other=temp-template-dynamic ;;
esac
doc=share/doc/$name

# The package owns no system folder. Its folders beyond those of its own name are only these
# shared ones, as a Debian system or a prefix such as /usr/local has them; its files there are
# only its programs, its manual pages and the lintian overrides Debian names after the package.
# Each folder is root's and mode 755, which GNU tar, unpacking the .tar.gz as root into a prefix
# (as the README shows), sets on the system's folders it lands on; and the .deb runs no
# maintainer script, which could do to a system folder what no file list shows.
shared_folders=". bin share share/man share/man/man1 share/doc share/cmake share/lintian
    share/lintian/overrides"
shared_files="bin/temp bin/template share/man/man1/temp.1.gz share/man/man1/template.1.gz
    share/lintian/overrides/temp-template"
case $format in
    DEB) entries=$(dpkg-deb --fsys-tarfile "$package" | tar -tv --numeric-owner) top=./usr ;;
    TGZ) entries=$(tar -tvzf "$package" --numeric-owner) top=${prefix#"$work/root/"} ;;
esac
claimed=$(echo "$entries" | awk '{ print $1, $2, $6 }' |
    awk -v top="$top" -v owner=0/0 -v folders="$shared_folders" -v files="$shared_files" -v names="temp-template $name" \
        -f "$(dirname "$0")/package_layout.awk")
[ -z "$claimed" ] || fail "$(basename "$package") claims what is not its own:
$claimed"
if [ "$format" = DEB ]; then
    scripts=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | sed 's|^\./||' | grep -Evx 'control|md5sums|' || true)
    [ -z "$scripts" ] || fail "$(basename "$package") carries maintainer files beyond control and md5sums: $scripts"
fi
echo "owns no system folder: its own folders $(echo "$entries" | awk '{ print $6 }' |
    grep -E "/($name|temp-template)/\$" | sed "s|^$top/||; s|/$||" | sort -u | tr '\n' ' ')"

files="bin/temp bin/template share/man/man1/temp.1.gz share/man/man1/template.1.gz $doc/copyright
    $doc/changelog.gz $doc/THIRD-PARTY-NOTICES.md"
if [ "$format" = TGZ ]; then
    files="$files $doc/README.md"
    # glibc's licence goes with programs that contain glibc.
    [ "$link" = static ] && files="$files $doc/LGPL-2.1"
fi
for file in $files; do
    [ -f "$prefix/$file" ] || fail "package lacks ${prefix#"$work/root"}/$file"
done
for file in share/man/man1/temp.1.gz share/man/man1/template.1.gz $doc/changelog.gz; do
    gzip -t "$prefix/$file" || fail "${prefix#"$work/root"}/$file is no gzip file"
done
[ -x "$prefix/bin/temp" ] && [ -x "$prefix/bin/template" ] || fail "the programs are not executable"

built_for=$("$(dirname "$0")/elf_debian_architecture.sh" "$prefix/bin/template")
if [ "$format" = DEB ]; then
    for field in Package Version Architecture Maintainer Description Section; do
        [ -n "$(dpkg-deb --field "$package" "$field")" ] || fail "package lacks $field"
    done
    [ "$(dpkg-deb --field "$package" Package)" = "$name" ] ||
        fail "Package: $(dpkg-deb --field "$package" Package), expected $name"
    [ "$(dpkg-deb --field "$package" Source)" = temp-template ] ||
        fail "Source: $(dpkg-deb --field "$package" Source), expected temp-template"
    for field in Conflicts Replaces; do
        [ "$(dpkg-deb --field "$package" "$field")" = "$other" ] ||
            fail "$field: $(dpkg-deb --field "$package" "$field"), expected $other"
    done
    depends=$(dpkg-deb --field "$package" Depends)
    built_using=$(dpkg-deb --field "$package" Static-Built-Using)
    case $link in
        static)
            [ -z "$depends" ] || fail "static programs, yet Depends: $depends"
            # The source packages of the runtime archives, as dpkg knows them: glibc's own
            # natively, the cross toolchain's for another architecture.
            echo "$built_using" | grep -Eq '^[a-z0-9.+-]+ \(= [^)]+\)(, [a-z0-9.+-]+ \(= [^)]+\))+$' ||
                fail "Static-Built-Using does not name the runtime: $built_using"
            ;;
        dynamic) echo "$depends" | grep -q 'libc6' || fail "no libc6 in Depends: $depends" ;;
    esac
    echo "Depends: ${depends:-(none)}"
    echo "Static-Built-Using: ${built_using:-(none)}"
    architecture=$(dpkg-deb --field "$package" Architecture)
else
    # temp-template-VERSION-linux-ARCHITECTURE[-dynamic].tar.gz
    architecture=$(basename "$package" .tar.gz | sed 's/-dynamic$//; s/.*-linux-//')
fi
for program in temp template; do
    readelf --section-headers --wide "$prefix/bin/$program" | grep -q '\.symtab' &&
        fail "bin/$program is not stripped"
done
# The programs' own architecture, not the build machine's.
[ "$architecture" = "$built_for" ] ||
    fail "$(basename "$package") is for $architecture, yet the programs are for $built_for"
echo "$(basename "$package"): $architecture"

TEMP_PROGRAM="$prefix/bin/temp" TEMPLATE_PROGRAM="$prefix/bin/template" \
    TEST_TMPDIR="$work" "$@" "$suite" --gtest_brief=1
