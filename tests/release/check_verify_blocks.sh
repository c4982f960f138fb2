#!/bin/bash
# SPDX-License-Identifier: MIT
# The README's Verify blocks, as a user pastes them, against a copy of the release served on
# 127.0.0.1: the first two with sh in a fresh Debian 12 minbase root (no sudo, curl or gnupg
# until the block installs them), the rpm one through dnf --installroot from its repository
# file. Untouched, each passes; with any one file that a block verifies changed, that block
# fails, saying why. Each changed file is first shown changed. Prints one line per case: the
# file, the block that refused it and its message.
# Needs root (chroot), debootstrap, dnf, gnupg, python3.
# usage: check_verify_blocks.sh RELEASE-DIR TRUSTED-PUBLIC-KEY WORK-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/release/release_check_helpers.sh
. "$here/release_check_helpers.sh"
release_check_arguments "$@" verify-blocks
served=$scratch/served
server=""
cleanup_first() {
    [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
    remove_root "$root" || return 1
    # Never delete through a mount of the host's.
    grep -q " $scratch/" /proc/self/mounts || rm -rf "$scratch"
}
cleanup_on_exit
cleanup_first
debian_base "$work"
# Another key, whose public half an impostor puts in the release in place of the project's.
mkdir -p "$scratch/impostor"
"$here/../artifacts/make_openpgp_key.sh" "$scratch/impostor" "an impostor"
mkdir -m 700 "$scratch/impostor-home"
gpg --homedir "$scratch/impostor-home" --batch --quiet --pinentry-mode loopback \
    --passphrase-file "$scratch/impostor/passphrase" --import "$scratch/impostor/key.asc" 2>/dev/null
mkdir -p "$scratch"
fingerprint=$(gpg --homedir "$(mktemp -d -p "$scratch")" --show-keys --with-colons "$trusted" 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }')

cp -a "$release" "$served"
python3 -u -m http.server --bind 127.0.0.1 --directory "$served" 0 >"$scratch/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
    port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$scratch/server.log")
    [ -z "$port" ] || break
    sleep 0.1
done
[ -n "$port" ] || { echo "the web server did not start: $(cat "$scratch/server.log")" >&2; exit 1; }
url=http://127.0.0.1:$port

in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
# Runs blocks 1 to N in a fresh root, each as a user pastes it, in one folder; the last one's
# output in $scratch/block.log. Fails as the first block that fails.
run_blocks() { # N
    remove_root "$root" || exit 1
    rm -rf "$scratch/dnf-root"
    mkdir -p "$root" && cp -a "$base/." "$root/"
    mount -t proc proc "$root/proc"
    in_root sh -c "cd /root && $(readme_block 1 | sed "s|^url=URL fingerprint=FINGERPRINT |url=$url fingerprint=$fingerprint |")" \
        >"$scratch/block.log" 2>&1 || { refuser="block 1 (sh)"; return 1; }
    [ "$1" -ge 2 ] || return 0
    if [ "$1" -eq 2 ]; then
        in_root sh -c "cd /root && url=$url && $(readme_block 2)" >"$scratch/block.log" 2>&1 ||
            { refuser="block 2 (apt)"; return 1; }
        # What the block installed runs, and writes what it must.
        [ "$(in_root temp)" = "  " ] || { echo "temp did not write its two spaces" >"$scratch/block.log"; return 1; }
    else
        dnf_install "$url" "$root/root" "$scratch/dnf-root" "$scratch" >"$scratch/block.log" 2>&1 ||
            { refuser="block 3 (dnf)"; return 1; }
        [ "$("$scratch/dnf-root/usr/bin/template")" = success ] ||
            { echo "template did not write success" >"$scratch/block.log"; return 1; }
    fi
}

impersonate() { # DIR: the impostor's key and signature of SHA256SUMS in DIR, shown changed
    local before after
    before=$(cat "$1/temp-template-archive-key.asc" "$1/SHA256SUMS.asc" | sha256sum | cut -c1-16)
    cp "$scratch/impostor/public.asc" "$1/temp-template-archive-key.asc"
    gpg --homedir "$scratch/impostor-home" --batch --quiet --pinentry-mode loopback \
        --passphrase-file "$scratch/impostor/passphrase" --yes --armor --detach-sign \
        --output "$1/SHA256SUMS.asc" "$1/SHA256SUMS" 2>/dev/null
    after=$(cat "$1/temp-template-archive-key.asc" "$1/SHA256SUMS.asc" | sha256sum | cut -c1-16)
    [ "$before" != "$after" ] || return 1
    echo "changed temp-template-archive-key.asc and SHA256SUMS.asc: sha256 $before... -> $after..."
}
found() { # PATTERN...: the served files that each matches
    local pattern
    for pattern in "$@"; do
        # shellcheck disable=SC2086 # a pattern
        (cd "$served" && ls -d $pattern)
    done
}
# The packages apt and dnf install here are this machine's.
deb_architecture=$(dpkg --print-architecture)
rpm_architecture=$(rpm --eval '%{_arch}')
fail_prefix="FAIL "
# case: the blocks run | the files changed | those removed | what the refusal says (empty: it
# must pass)
while IFS='|' read -r blocks changed removed pattern; do
    read -r blocks <<<"$blocks"
    changed=${changed//DEB-ARCH/$deb_architecture}
    changed=${changed//RPM-ARCH/$rpm_architecture}
    read -ra changed <<<"$changed"
    read -ra removed <<<"$removed"
    pattern=$(sed 's/^ *//; s/ *$//' <<<"$pattern")
    [ -n "$blocks" ] || continue
    what="${changed[*]:-nothing changed}${removed[*]:+, ${removed[*]} removed}"
    # Each case on the release as it was, but for its own changes: the names, patterns of
    # the release's files, as found; those files kept aside, put back after.
    mapfile -t changed < <(found "${changed[@]}")
    mapfile -t removed < <(found "${removed[@]}")
    [ "${#changed[@]}${#removed[@]}" != 00 ] || [ "$what" = "nothing changed" ] ||
        { fail_later "$what: no such file in the release"; continue; }
    rm -rf "$served.saved"
    mkdir -p "$served.saved"
    for file in "${changed[@]}" "${removed[@]}"; do
        (cd "$served" && cp -a --parents "$file" "$served.saved/")
        # The impostor signs SHA256SUMS too.
        [ "$file" != temp-template-archive-key.asc ] || cp -a "$served/SHA256SUMS.asc" "$served.saved/"
    done
    for file in "${changed[@]}"; do
        if [ "$file" = temp-template-archive-key.asc ]; then
            # The impostor's key, and SHA256SUMS signed by it.
            impersonate "$served" || { fail_later "$what: not changed"; continue 2; }
        else
            tamper "$served/$file" || { fail_later "$what: not changed"; continue 2; }
        fi
    done
    for file in "${removed[@]}"; do rm "$served/$file"; done
    refuser=""
    if run_blocks "$blocks"; then
        if [ -z "$pattern" ]; then
            echo "ok   $what: blocks 1 to $blocks pass"
        else
            fail_later "$what: not refused by blocks 1 to $blocks"
        fi
    elif [ -z "$pattern" ]; then
        fail_later "$what: ${refuser:-a check} failed: $(tail -n 5 "$scratch/block.log")"
    elif [ "$pattern" = "(stops at the fingerprint)" ] && [ ! -e "$root/root/key.gpg" ] &&
        [ -e "$root/root/temp-template-archive-key.asc" ]; then
        echo "ok   $what: refused by $refuser: it stops at the fingerprint, before gpg --dearmor"
    elif ! grep -Eq "$pattern" "$scratch/block.log"; then
        fail_later "$what: $refuser failed, but not for the reason: $(tail -n 5 "$scratch/block.log")"
    else
        echo "ok   $what: refused by $refuser: $(grep -Em1 "$pattern" "$scratch/block.log" | sed 's/^ *//' | cut -c1-160)"
    fi
    (cd "$served.saved" && cp -a . "$served/")
done <<'CASES'
1 |                                    |                           |
2 |                                    |                           |
3 |                                    |                           |
2 |                                    | apt/dists/stable/InRelease |
1 | SHA256SUMS                         |                           | BAD signature
1 | temp-template-archive-key.asc      |                           | (stops at the fingerprint)
1 | SHA256SUMS.asc                     |                           | BAD signature|CRC error|invalid|No public key|no valid OpenPGP data
1 | archives/*-linux-amd64.tar.gz      |                           | FAILED
2 | apt/pool/main/temp-template_*_DEB-ARCH.deb |                      | Hash Sum mismatch|Hashes|unexpected size
2 | apt/dists/stable/InRelease         |                           | BADSIG|NO_PUBKEY|signatures were invalid|not signed|isn't valid
2 | apt/dists/stable/Release           | apt/dists/stable/InRelease | BADSIG|signatures were invalid|not signed
2 | apt/dists/stable/Release.gpg       | apt/dists/stable/InRelease | BADSIG|signatures were invalid|not signed|isn't valid|NODATA
3 | rpm/repodata/repomd.xml            |                           | [Bb]ad GPG signature|GPG signature verification error
3 | rpm/temp-template-[0-9]*.RPM-ARCH.rpm |                          | does not match|[Cc]hecksum|NOT OK|[Ss]ignature
CASES

[ "$failures" -eq 0 ] || { echo "check_verify_blocks: $failures cases wrong" >&2; exit 1; }
echo "check_verify_blocks: every case as it should be"
