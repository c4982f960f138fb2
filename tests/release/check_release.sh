#!/bin/bash
# SPDX-License-Identifier: MIT
# Verifies a release as its users do, with the key they were given (never the release's own
# copy), and shows that each check refuses what it must: SHA256SUMS and its signature, every
# .rpm's signature, dnf installing from the rpm repository with its checks on, apt in a fresh
# Debian 12 root installing from
# the apt repository (and the dynamic package in the static one's place; and from Release and
# Release.gpg alone), each package's man pages as man shows them, and the SBOM.
# Each check is also run on a copy with one file changed, or signed by another key, and must
# fail there. Needs root (chroot), debootstrap, gnupg, rpm, dnf, python3, man-db, binutils.
# usage: check_release.sh RELEASE-DIR TRUSTED-PUBLIC-KEY WORK-DIR
# The Debian 12 base system is made once, from the archive this machine's apt uses, and kept
# in WORK-DIR/debian-12-base; the rest of WORK-DIR is made anew on each run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/release/release_check_helpers.sh
. "$here/release_check_helpers.sh"
release_check_arguments "$@" run
cleanup_first() {
    gpgconf --homedir "$scratch/gnupg" --kill all 2>/dev/null || true
    remove_root "$root" || return 1
    # Never delete through a mount of the host's.
    grep -q " $scratch/" /proc/self/mounts || rm -rf "$scratch"
}
cleanup_on_exit
cleanup_first
mkdir -p "$scratch/gnupg"
chmod 700 "$scratch/gnupg"
pass() { echo "ok   $*"; }
fail_prefix="FAIL "
refused() { # WHAT PATTERN COMMAND...: COMMAND must fail, saying why in words that PATTERN matches
    local what=$1 pattern=$2
    shift 2
    if "$@" >"$scratch/refused.log" 2>&1; then
        fail_later "not refused: $what"
    elif ! grep -Eq "$pattern" "$scratch/refused.log"; then
        fail_later "refused, but not for the reason: $what: $(tail -n 3 "$scratch/refused.log")"
    else
        pass "refused: $what ($(grep -Em1 "$pattern" "$scratch/refused.log" | sed 's/^ *//' | cut -c1-140))"
    fi
}
# A key of someone else, to sign with where the users' key is not the signer.
"$here/../artifacts/make_openpgp_key.sh" "$(mkdir -p "$scratch/other" && echo "$scratch/other")" "someone else"
other_gpg() {
    gpg --homedir "$scratch/gnupg" --batch --quiet --pinentry-mode loopback \
        --passphrase-file "$scratch/other/passphrase" "$@" 2>/dev/null
}
other_gpg --import "$scratch/other/key.asc"
resign() { # FILE...: FILE.asc made anew, by the other key
    for file in "$@"; do other_gpg --yes --armor --detach-sign --output "$file.asc" "$file"; done
}
gpg --homedir "$scratch/gnupg" --dearmor <"$trusted" >"$scratch/trusted.gpg"

# The release's own copy of the key is the key the users were given.
fingerprint() { gpg --homedir "$scratch/gnupg" --show-keys --with-colons "$1" | awk -F: '$1 == "fpr" { print $10; exit }'; }
if [ "$(fingerprint "$release/temp-template-archive-key.asc")" = "$(fingerprint "$trusted")" ]; then
    pass "temp-template-archive-key.asc is the trusted key"
else
    fail_later "temp-template-archive-key.asc is not the trusted key"
fi

# Only the key the users were given: the README's commands are given it here, never the
# release's copy.
mkdir -p "$scratch/user"
cp "$trusted" "$scratch/user/temp-template-archive-key.asc"

# SHA256SUMS over every file, and its signature; a changed file, a changed list, another signer.
(cd "$release" && sha256sum --check --quiet SHA256SUMS) && pass "sha256sum -c SHA256SUMS" ||
    fail_later "sha256sum -c SHA256SUMS"
unlisted=$(comm -23 <(cd "$release" && find . -type f ! -name SHA256SUMS ! -name SHA256SUMS.asc -printf '%P\n' | LC_ALL=C sort) \
    <(awk '{ print $2 }' "$release/SHA256SUMS" | LC_ALL=C sort))
[ -z "$unlisted" ] && pass "every file is in SHA256SUMS" || fail_later "not in SHA256SUMS: $unlisted"
gpgv --keyring "$scratch/trusted.gpg" "$release/SHA256SUMS.asc" "$release/SHA256SUMS" 2>/dev/null &&
    pass "gpgv SHA256SUMS.asc" || fail_later "gpgv SHA256SUMS.asc"
cp -a "$release" "$scratch/changed"
tamper "$(find "$scratch/changed/archives" -name '*.tar.gz' | head -n 1)"
refused "a changed .tar.gz by sha256sum -c" FAILED sh -c "cd '$scratch/changed' && sha256sum --check --quiet SHA256SUMS"
tamper "$scratch/changed/SHA256SUMS"
refused "a changed SHA256SUMS by gpgv" 'BAD signature' gpgv --keyring "$scratch/trusted.gpg" \
    "$scratch/changed/SHA256SUMS.asc" "$scratch/changed/SHA256SUMS"
cp "$release/SHA256SUMS" "$scratch/changed/SHA256SUMS"
resign "$scratch/changed/SHA256SUMS"
refused "SHA256SUMS signed by another key, by gpgv" 'No public key' gpgv --keyring "$scratch/trusted.gpg" \
    "$scratch/changed/SHA256SUMS.asc" "$scratch/changed/SHA256SUMS"
rm -rf "$scratch/changed"

# rpm: every package's signature, with the key imported; a changed package fails.
rpmdb=$scratch/rpmdb
mkdir -p "$rpmdb"
refused "the .rpm signatures before the key is imported" 'SIGNATURES NOT OK' \
    rpmkeys --dbpath "$rpmdb" --checksig "$release"/rpm/*.rpm
rpmkeys --dbpath "$rpmdb" --import "$trusted"
for package in "$release"/rpm/*.rpm; do
    result=$(rpmkeys --dbpath "$rpmdb" --checksig "$package" 2>&1 || true)
    [ "$result" = "$package: digests signatures OK" ] && pass "rpm -K $(basename "$package")" ||
        fail_later "rpm -K: $result"
done
cp "$release/rpm/temp-template-dynamic-"*.rpm "$scratch/changed.rpm"
tamper "$scratch/changed.rpm"
refused "a changed .rpm by rpm -K" 'NOT OK' rpmkeys --dbpath "$rpmdb" --checksig "$scratch/changed.rpm"
# The two builds are alternatives: rpm installs one at a time.
rpm_architecture=$(rpm --eval '%{_arch}')
debian_rpm=""
rpm --help 2>/dev/null | grep -q -- --force-debian && debian_rpm=--force-debian
rpm --root "$scratch/rpm-root" --initdb
rpm --root "$scratch/rpm-root" --install $debian_rpm --nosignature \
    "$release"/rpm/temp-template-[0-9]*."$rpm_architecture".rpm >/dev/null 2>&1
refused "by rpm: temp-template-dynamic beside temp-template" 'conflicts with \(installed\) temp-template-[0-9]' rpm --root "$scratch/rpm-root" \
    --install --test $debian_rpm --nosignature "$release"/rpm/temp-template-dynamic-[0-9]*."$rpm_architecture".rpm
gpgv --keyring "$scratch/trusted.gpg" "$release/rpm/repodata/repomd.xml.asc" \
    "$release/rpm/repodata/repomd.xml" 2>/dev/null && pass "gpgv repomd.xml.asc" || fail_later "gpgv repomd.xml.asc"

# dnf into an empty root, from this repository alone, checking packages and metadata; then the
# same with the metadata signed by another key.
if dnf_install "file://$release" "$scratch/user" "$scratch/dnf-root" "$scratch" >"$scratch/dnf.log" 2>&1 &&
    [ "$("$scratch/dnf-root/usr/bin/template")" = success ] &&
    [ "$("$scratch/dnf-root/usr/bin/temp")" = "  " ]; then
    pass "dnf --installroot installs temp-template ($rpm_architecture) with gpgcheck and repo_gpgcheck; both run"
else
    fail_later "dnf install: $(tail -n 5 "$scratch/dnf.log")"
fi
mkdir -p "$scratch/other-release"
cp -a "$release/rpm" "$scratch/other-release/rpm"
resign "$scratch/other-release/rpm/repodata/repomd.xml"
refused "by dnf: metadata signed by another key" 'Bad GPG signature' \
    dnf_install "file://$scratch/other-release" "$scratch/user" "$scratch/dnf-root-other" "$scratch"

# apt in a fresh Debian 12 root, the repository added with signed-by= the trusted key.
debian_base "$work"
cp -a "$base/." "$root/"
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
mount -t proc proc "$root/proc"
cp -a "$release/apt" "$root/srv/apt"
# The trusted key, where the README's Verify block leaves the key it checked.
cp "$scratch/user/temp-template-archive-key.asc" "$root/root/"
cp "$scratch/trusted.gpg" "$root/root/key.gpg"
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
# The installed pages as man shows them, against the installed programs' headers: a program
# that names an interpreter starts under the dynamic loader, and its page names the loader's
# variables and ld.so(8); one that names none has a page that says it has no dynamic loader.
installed_pages_tell_the_loader() {
    local program text interpreter wrong needed
    for program in temp template; do
        text=$(MANWIDTH=1000 man --nh --nj -E UTF-8 -l "$root/usr/share/man/man1/$program.1.gz" 2>&1 | tr -s ' \n' '  ')
        interpreter=$(readelf -lW "$root/usr/bin/$program" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p')
        wrong=""
        if [ -n "$interpreter" ]; then
            for needed in LD_PRELOAD LD_LIBRARY_PATH 'ld.so(8)'; do
                [[ $text == *"$needed"* ]] || wrong="$wrong, does not name $needed"
            done
            [[ $text != *"no dynamic loader"* ]] || wrong="$wrong, says there is no dynamic loader"
        else
            [[ $text == *"no dynamic loader"* ]] || wrong="$wrong, does not say there is no dynamic loader"
            [[ $text != *LD_* ]] || wrong="$wrong, names a loader's variable"
        fi
        if [ -z "$wrong" ]; then
            pass "man -l the installed $program.1.gz: as its program, ${interpreter:+under }${interpreter:-no interpreter}"
        else
            fail_later "man -l the installed $program.1.gz, of a program with ${interpreter:-no interpreter}$wrong: $text"
        fi
    done
}
if in_root sh -c "cd /root && url=file:/srv && $(verify_block 2)" >"$scratch/apt.log" 2>&1 &&
    grep -q '^success$' "$scratch/apt.log" && [ "$(in_root temp)" = "  " ]; then
    pass "the apt Verify block in Debian 12: temp-template installed, both run"
else
    fail_later "apt: $(tail -n 5 "$scratch/apt.log")"
fi
installed_pages_tell_the_loader
if in_root apt-get install -y temp-template-dynamic >"$scratch/apt.log" 2>&1 &&
    [ "$(in_root dpkg-query --show --showformat='${db:Status-Status}' temp-template 2>/dev/null || true)" != installed ] &&
    [ "$(in_root template)" = success ]; then
    pass "apt-get install temp-template-dynamic takes temp-template's place; it runs"
else
    fail_later "apt, the dynamic package: $(tail -n 5 "$scratch/apt.log")"
fi
installed_pages_tell_the_loader
cp -a "$root/srv/apt" "$scratch/apt-good"
# Release and its detached Release.gpg alone, as an apt or a mirror without InRelease reads
# the repository: apt takes the lists and the packages on that signature; another key's, or
# none, and it takes nothing.
rm "$root/srv/apt/dists/stable/InRelease"
rm -rf "$root/var/lib/apt/lists"/*
in_root apt-get clean
if in_root apt-get update >"$scratch/apt.log" 2>&1 &&
    [ -n "$(find "$root/var/lib/apt/lists" -name '*_Release.gpg')" ] &&
    [ -z "$(find "$root/var/lib/apt/lists" -name '*_InRelease')" ] &&
    in_root apt-get install -y --reinstall temp-template-dynamic >>"$scratch/apt.log" 2>&1 &&
    [ "$(in_root template)" = success ]; then
    pass "apt-get update and install from Release and Release.gpg alone: temp-template-dynamic installed anew, it runs"
else
    fail_later "apt, Release and Release.gpg alone: $(tail -n 5 "$scratch/apt.log")"
fi
other_gpg --yes --armor --detach-sign --output "$root/srv/apt/dists/stable/Release.gpg" "$root/srv/apt/dists/stable/Release"
rm -rf "$root/var/lib/apt/lists"/*
refused "by apt-get update: Release.gpg by another key, no InRelease" NO_PUBKEY in_root apt-get update
rm "$root/srv/apt/dists/stable/Release.gpg"
rm -rf "$root/var/lib/apt/lists"/*
refused "by apt-get update: Release with no signature" 'is not signed' in_root apt-get update
rm -rf "$root/srv/apt"
cp -a "$scratch/apt-good" "$root/srv/apt"
# Signed by another key: apt takes nothing from it.
other_gpg --yes --clearsign --output "$root/srv/apt/dists/stable/InRelease" "$root/srv/apt/dists/stable/Release"
other_gpg --yes --detach-sign --output "$root/srv/apt/dists/stable/Release.gpg" "$root/srv/apt/dists/stable/Release"
rm -rf "$root/var/lib/apt/lists"/*
refused "by apt-get update: the repository signed by another key" NO_PUBKEY in_root apt-get update
# A package changed after signing: apt will not install it.
rm -rf "$root/srv/apt"
cp -a "$scratch/apt-good" "$root/srv/apt"
tamper "$(find "$root/srv/apt/pool" -name "temp-template_*_$(dpkg --print-architecture).deb")"
in_root apt-get update >"$scratch/apt.log" 2>&1 || fail_later "apt-get update: $(tail -n 3 "$scratch/apt.log")"
in_root apt-get clean
refused "by apt-get install: a .deb changed after signing" 'Hash Sum mismatch|[Hh]ashes|unexpected size' in_root apt-get install -y temp-template
remove_root "$root"

# The SBOM against the release.
"${TEMP_TEMPLATE_PYTHON:-/usr/bin/python3}" "$here/../artifacts/check_sbom.py" "$release" && pass "the SBOM matches the release" || fail_later "the SBOM"

[ "$failures" -eq 0 ] || { echo "check_release: $failures checks failed" >&2; exit 1; }
echo "check_release: every check passed"
