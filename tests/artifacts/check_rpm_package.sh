#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .rpm, checks it with rpmlint and its header (name, version, architecture against
# the programs' ELF header, dependencies, licence files), installs it with rpm into an empty
# root, runs the black-box suite on the installed programs, erases it and checks that nothing
# is left.
# usage: check_rpm_package.sh CPACK_CONFIG RPMLINT_CONFIG BLACK_BOX_TESTS static|dynamic
#            DEBIAN_ARCHITECTURE RPM_ARCHITECTURE [EMULATOR...]
# A cross-built suite runs under EMULATOR, and starts the programs through it too.
set -eu
config=$1
rpmlint_config=$2
suite=$3
link=$4
debian_architecture=$5
rpm_architecture=$6
shift 6
# shellcheck source=SCRIPTDIR/artifact_check.sh
. "$(dirname "$0")/artifact_check.sh"
work_folder
cpack_into "$config" RPM .rpm
query() { # FORMAT
    rpm --query --package --queryformat "$1" "$package"
}

# rpmlint's findings, with this project's settings (packaging/rpmlint.toml.in): none at all.
# Its scratch files go to the test's own folder.
sed "s|^ExtractDir = .*||" "$rpmlint_config" >"$work/rpmlint.toml"
echo "ExtractDir = \"$work\"" >>"$work/rpmlint.toml"
rpmlint --strict --config "$work/rpmlint.toml" "$package" >"$work/rpmlint.log" 2>&1 ||
    { cat "$work/rpmlint.log" >&2; fail "rpmlint has findings"; }
tail -n 1 "$work/rpmlint.log"

# The two builds are alternatives of different names that conflict with each other.
package_names "$link"
expect Name: "$(query '%{NAME}')" "$name"
[ "$(query '[%{CONFLICTNAME}\n]')" = "$other" ] ||
    fail "Conflicts: $(query '[%{CONFLICTNAME} ]'), expected $other"

# NAME-VERSION-RELEASE.ARCH.rpm, as the header has it.
[ "$(basename "$package")" = "$(query '%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}').rpm" ] ||
    fail "$(basename "$package"): file name and header differ ($(query '%{NVRA}'))"
expect Arch: "$(query '%{ARCH}')" "$rpm_architecture"
for tag in SUMMARY DESCRIPTION LICENSE PACKAGER CHANGELOGTEXT; do
    [ -n "$(query "%{$tag}")" ] && [ "$(query "%{$tag}")" != "(none)" ] || fail "package lacks $tag"
done
echo "$(query '%{NVRA}'): $(query '%{LICENSE}')"

# Static programs need nothing but what rpm itself provides; the dynamic ones the C and C++
# runtimes, as rpmbuild found them.
requires=$(query '[%{REQUIRENAME}\n]')
case $link in
    static)
        beyond_rpm=$(echo "$requires" | grep -v '^rpmlib(' || true)
        [ -z "$beyond_rpm" ] || fail "static programs, yet Requires: $beyond_rpm"
        ;;
    dynamic)
        for library in libc.so.6 libstdc++.so.6; do
            echo "$requires" | grep -q "^$library" || fail "no $library in Requires: $requires"
        done
        ;;
esac
echo "Requires: $(echo "$requires" | tr '\n' ' ')"

# The package owns folders of its own name only: a folder that the system or another package
# owns (/usr/share/man/man1, /usr/share/licenses) would be removed with it, and conflicts
# with the package that owns it, though rpmlint lets that through.
owned_folders=$(query '[%{FILEMODES:perms} %{FILENAMES}\n]' | sed -n 's/^d[^ ]* //p')
for folder in $owned_folders; do
    case $(basename "$folder") in temp-template | "$name") ;; *) fail "the package owns the folder $folder" ;; esac
done
echo "owned folders: $(echo $owned_folders)"
# Its files lie in folders of its name, but for its programs and manual pages in the shared
# folders that hold them (tests/artifacts/package_layout.awk), each root's, every folder mode 755.
claimed=$(query '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]' |
    awk -v top=/usr -v owner=root/root \
        -v folders=". bin share share/man share/man/man1 share/doc share/cmake share/licenses" \
        -v files="bin/temp bin/template share/man/man1/temp.1.gz share/man/man1/template.1.gz" \
        -v names="temp-template $name" -f "$here/package_layout.awk")
[ -z "$claimed" ] || fail "the package claims what is not its own:
$claimed"

# Dated as the release: built at its time, no file newer.
epoch=$("$here/../release_epoch.sh")
[ "$(query '%{BUILDTIME}')" = "$epoch" ] ||
    fail "built at $(query '%{BUILDTIME}'), expected the release time $epoch"
newer=$(query '[%{FILEMTIMES} %{FILENAMES}\n]' | awk -v epoch="$epoch" '$1 > epoch { print $2 }')
[ -z "$newer" ] || fail "files newer than the release time $epoch: $newer"

# The licence texts are marked as such.
licences=$(rpm --query --package --licensefiles "$package")
expected_licences=/usr/share/licenses/temp-template/LICENSE
[ "$link" = dynamic ] || expected_licences="$expected_licences /usr/share/licenses/temp-template/LGPL-2.1"
for licence in $expected_licences; do
    echo "$licences" | grep -qx "$licence" || fail "$licence is not a %license file: $licences"
done

# Into an empty root, with a database of its own. The programs of another architecture
# install as well (--ignorearch) and run under the emulator; the dynamic ones take the build
# machine's libraries, which no package in that root provides (--nodeps).
root="$work/root"
database=/var/lib/rpm
# Debian's rpm asks for this before it installs or erases anything.
debian_rpm=""
rpm --help 2>/dev/null | grep -q -- --force-debian && debian_rpm=--force-debian
rpm_root() {
    rpm --root "$root" --dbpath "$database" "$@"
}
rpm_root --initdb
nodeps=""
[ "$link" = static ] || nodeps=--nodeps
rpm_root --install $debian_rpm --ignorearch $nodeps "$package"
rpm_root --verify $nodeps "$name" ||
    fail "installed files differ from the package"
echo "installed files:"
rpm_root --query --list "$name" | sed 's/^/  /'
for file in /usr/bin/temp /usr/bin/template /usr/share/man/man1/temp.1.gz \
    /usr/share/man/man1/template.1.gz "/usr/share/doc/$name/THIRD-PARTY-NOTICES.md" \
    /usr/share/cmake/temp-template/temp-template-config.cmake; do
    [ -f "$root$file" ] || fail "package lacks $file"
done
check_stripped "$root/usr/bin/temp" "$root/usr/bin/template"
for program in temp template; do
    check_architecture "$root/usr/bin/$program" "$debian_architecture" "Arch: $(query '%{ARCH}'), for"
done

run_suite "$root/usr/bin/temp" "$root/usr/bin/template" "$@" "$suite"

# Erased, nothing of it is left: no file, none of the folders it owned, and no folder of its
# name that it made without owning it. The system's folders above them stay, as they would
# on a system where another package owns them.
owned=$(rpm_root --query --list "$name")
rpm_root --erase $debian_rpm $nodeps "$name"
left=$(find "$root" -path "$root$database" -prune -o \( ! -type d -o -name '*temp-template*' \) -print)
[ -z "$left" ] || fail "left after erasing: $left"
for path in $owned; do
    [ ! -e "$root$path" ] || fail "left after erasing: $path"
done
echo "erased: nothing left"
