#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless a build configured with SOURCE_DATE_EPOCH at a time other than the changelog's
# dates everything with it: the man pages, the files in the .deb, .tar.gz and .rpm, the .rpm's
# build time and the image's creation time (the tests man_pages, deb_package, tar_package,
# rpm_package and oci_image, each of which must run), and every OpenPGP signature of a release
# made so (the .asc files, InRelease, Release.gpg and the .rpm's). The time is a year, a month
# and a day before the changelog's, and not at midnight: a build that took the changelog's
# date, or a day of it, is later than it, and caught.
# usage: check_source_date_epoch.sh SCRATCH-FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
mkdir -p "$1"
scratch=$(cd "$1" && pwd)
# shellcheck source=tests/harness.sh
. "$here/../harness.sh"
fail_prefix="SOURCE_DATE_EPOCH: "

changelog_epoch=$(env -u SOURCE_DATE_EPOCH "$here/../release_epoch.sh")
SOURCE_DATE_EPOCH=$((changelog_epoch - (365 + 31 + 1) * 86400 - 3723))
export SOURCE_DATE_EPOCH
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC)," \
    "the changelog's $(date -u -d "@$changelog_epoch" +%F)"

cd "$source_dir"
build=$scratch/build
rm -rf "$build"
cmake --preset default -B "$build" >"$scratch/configure.log"
cmake --build "$build" >"$scratch/build.log"
cmake --build "$build" --target oci-image >>"$scratch/build.log"
dated="man_pages deb_package tar_package rpm_package oci_image"
ctest --test-dir "$build" --output-on-failure --no-tests=error \
    -R "^($(echo "$dated" | tr ' ' '|'))\$" | tee "$scratch/ctest.log"
for test in $dated; do
    grep -Eq "Test +#[0-9]+: $test \.+ +Passed" "$scratch/ctest.log" || fail "the test $test did not pass"
done

# The release's signatures, made with a key older than that time.
keys=$scratch/keys
release=$scratch/release
rm -rf "$keys" "$release"
mkdir -p "$keys"
"$here/make_openpgp_key.sh" "$keys"
packaging/release --openpgp-key "$keys/key.asc" --openpgp-passphrase-file "$keys/passphrase" \
    --preset default "$release" >"$scratch/release.log"
# The creation time of each OpenPGP signature in FILE, armoured (a clear-signed file's too) or
# not.
signature_times() {
    armour='/^-----BEGIN PGP SIGNATURE-----$/,/^-----END PGP SIGNATURE-----$/p'
    if grep -q '^-----BEGIN PGP SIGNATURE-----$' "$1"; then sed -n "$armour" "$1"; else cat "$1"; fi |
        gpg --batch --list-packets 2>/dev/null | sed -n 's/^\tversion [0-9]*, created \([0-9]*\),.*/\1/p'
}
signatures=0
for signature in $(find "$release" \( -name '*.asc' -o -name InRelease -o -name Release.gpg \
    -o -name '*.rpm' \) -type f | LC_ALL=C sort); do
    name=${signature#"$release"/}
    case $signature in
        *.rpm)
            rpm --query --package --queryformat '%{RSAHEADER}' "$signature" 2>/dev/null | tr a-f A-F |
                basenc --base16 --decode >"$scratch/rpm-signature"
            times=$(signature_times "$scratch/rpm-signature")
            ;;
        *)
            ! grep -q '^-----BEGIN PGP PUBLIC KEY BLOCK-----$' "$signature" || continue
            times=$(signature_times "$signature")
            ;;
    esac
    [ -n "$times" ] || fail "$name: no signature read"
    for time in $times; do
        [ "$time" = "$SOURCE_DATE_EPOCH" ] || fail "$name: signed at $time, expected $SOURCE_DATE_EPOCH"
        signatures=$((signatures + 1))
    done
    echo "$name: signed at $times"
done
[ "$signatures" -ge 4 ] || fail "only $signatures signatures found in the release"
echo "SOURCE_DATE_EPOCH: $dated dated $SOURCE_DATE_EPOCH, and $signatures signatures of the release"
