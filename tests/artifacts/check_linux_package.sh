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
# shellcheck source=SCRIPTDIR/artifact_check.sh
. "$(dirname "$0")/artifact_check.sh"
work_folder

case $format in
    DEB)
        cpack_into "$config" DEB .deb
        unpack "$package" "$work/root"
        prefix=$work/root/usr
        ;;
    TGZ)
        cpack_into "$config" TGZ .tar.gz
        unpack "$package" "$work/root"
        prefix=$(only_folder "$work/root" "the .tar.gz") || exit 1
        ;;
esac
# Dated as the release: no file newer than its time.
latest=$(date -u -d "@$("$here/../release_epoch.sh")" '+%Y-%m-%d %H:%M:%S')
case $format in
    DEB) listing=$(dpkg-deb --fsys-tarfile "$package" | tar -tv --full-time --utc) ;;
    TGZ) listing=$(tar -tvzf "$package" --full-time --utc) ;;
esac
newer=$(echo "$listing" | awk -v latest="$latest" '$4 " " $5 > latest { print $6 }')
[ -z "$newer" ] || fail "files newer than the release time $latest: $newer"

package_names "$link"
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
        -f "$here/package_layout.awk")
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

if [ "$format" = DEB ]; then
    for field in Package Version Architecture Maintainer Description Section; do
        [ -n "$(dpkg-deb --field "$package" "$field")" ] || fail "package lacks $field"
    done
    expect Package: "$(dpkg-deb --field "$package" Package)" "$name"
    expect Source: "$(dpkg-deb --field "$package" Source)" temp-template
    for field in Conflicts Replaces; do
        expect "$field:" "$(dpkg-deb --field "$package" "$field")" "$other"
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
check_stripped "$prefix/bin/temp" "$prefix/bin/template"
# The programs' own architecture, not the build machine's.
for program in temp template; do
    check_architecture "$prefix/bin/$program" "$architecture" "$(basename "$package") is for"
done
echo "$(basename "$package"): $architecture"

run_suite "$prefix/bin/temp" "$prefix/bin/template" "$@" "$suite"
