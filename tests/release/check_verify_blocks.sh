#!/bin/bash
# SPDX-License-Identifier: MIT
# The Verify blocks (the README's, then docs/installing.md's), as a user pastes them, against a
# copy of the release served on 127.0.0.1: the first two with sh in a fresh Debian 12 minbase
# root, as root with no sudo and as a user with sudo (no curl or gnupg until the block installs
# them), each block in a shell of its own; the rpm one through dnf --installroot from its
# repository file. Untouched, each passes; with any one file that a block verifies changed,
# that block fails, saying why, and leaves no repository behind. Pasted alone, without the
# values or the key it needs, a block stops naming what it lacks and has written nothing; a
# key that is not the published one is named beside it. Each changed file is first shown
# changed. Prints one line per case: what was changed, the block that refused it and its
# message.
# Needs root (chroot), debootstrap (and Debian's archive, for sudo in the root), dnf, gnupg,
# python3.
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
# The base with sudo and a user who may use it, made once.
with_sudo=$work/debian-12-sudo
if [ ! -f "$with_sudo/.complete" ]; then
    rm -rf "$with_sudo"
    cp -a "$base" "$with_sudo"
    rm "$with_sudo/.complete"
    mount -t proc proc "$with_sudo/proc"
    status=0
    chroot "$with_sudo" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive sh -c \
        'apt-get update && apt-get install -y sudo && useradd --create-home --shell /bin/sh --uid 1000 --user-group user &&
         echo "user ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/user && rm -rf /var/lib/apt/lists/*' \
        >"$work/debian-12-sudo.log" 2>&1 || status=$?
    umount "$with_sudo/proc"
    [ "$status" -eq 0 ] || fail "installing sudo in the root failed: see $work/debian-12-sudo.log"
    touch "$with_sudo/.complete"
fi
# Another key, whose public half an impostor puts in the release in place of the project's.
mkdir -p "$scratch/impostor"
"$here/../artifacts/make_openpgp_key.sh" "$scratch/impostor" "an impostor"
mkdir -m 700 "$scratch/impostor-home"
gpg --homedir "$scratch/impostor-home" --batch --quiet --pinentry-mode loopback \
    --passphrase-file "$scratch/impostor/passphrase" --import "$scratch/impostor/key.asc" 2>/dev/null
mkdir -p "$scratch"
impostor_fingerprint=$(gpg --homedir "$scratch/impostor-home" --with-colons --list-keys 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }')
fingerprint=$(gpg --homedir "$(mktemp -d -p "$scratch")" --show-keys --with-colons "$trusted" 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }')

cp -a "$release" "$served"
serve "$served" "$scratch/server.log"
url=http://127.0.0.1:$port

# The user a block runs as: root, on the base without sudo, or user, with sudo.
as=root
in_root() {
    if [ "$as" = root ]; then
        chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
    else
        chroot --userspec=1000:1000 --groups=1000 "$root" /usr/bin/env -i HOME=/home/user PATH=/usr/bin:/bin "$@"
    fi
}
home() { if [ "$as" = root ]; then echo /root; else echo /home/user; fi; }
fresh_root() { # a root for $as, as its base has it
    remove_root "$root" || exit 1
    rm -rf "$scratch/dnf-root"
    mkdir -p "$root"
    if [ "$as" = root ]; then cp -a "$base/." "$root/"; else cp -a "$with_sudo/." "$root/"; fi
    rm -f "$root/.complete"
    mount -t proc proc "$root/proc"
}
# Block N as pasted into a fresh sh in the user's home, after the shell commands SET.
paste_block() { # N SET
    in_root sh -c "cd && $2 $(verify_block "$1")"
}
# Runs blocks 1 to N in a fresh root, each as a user pastes it into a shell of its own, in one
# folder: block 1 with url and fingerprint filled in, the later ones given url. The last one's
# output in $scratch/block.log. Fails as the first block that fails.
run_blocks() { # N [FINGERPRINT]
    fresh_root
    in_root sh -c "cd && $(verify_block 1 | sed "s|^url=URL fingerprint=FINGERPRINT$|url=$url fingerprint=${2:-$fingerprint}|")" \
        >"$scratch/block.log" 2>&1 || { refuser="block 1 (sh)"; return 1; }
    [ "$1" -ge 2 ] || return 0
    if [ "$1" -eq 2 ]; then
        paste_block 2 "url=$url &&" >"$scratch/block.log" 2>&1 || { refuser="block 2 (apt)"; return 1; }
        # What the block installed runs, and writes what it must.
        [ "$(in_root temp)" = "  " ] || { echo "temp did not write its two spaces" >"$scratch/block.log"; return 1; }
    else
        dnf_install "$url" "$root$(home)" "$scratch/dnf-root" "$scratch" >"$scratch/block.log" 2>&1 ||
            { refuser="block 3 (dnf)"; return 1; }
        [ "$("$scratch/dnf-root/usr/bin/template")" = success ] ||
            { echo "template did not write success" >"$scratch/block.log"; return 1; }
    fi
}
# What a block left of a repository in the root: its list or file, its key.
repository_left() {
    (cd "$root" && ls -d etc/apt/sources.list.d/temp-template.list etc/apt/keyrings/temp-template.gpg \
        etc/yum.repos.d/temp-template.repo 2>/dev/null) | tr '\n' ' '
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
# case: the blocks run | as whom | the files changed | those removed | what the refusal says
# (empty: it must pass)
while IFS='|' read -r blocks as changed removed pattern; do
    read -r blocks <<<"$blocks"
    read -r as <<<"$as"
    changed=${changed//DEB-ARCH/$deb_architecture}
    changed=${changed//RPM-ARCH/$rpm_architecture}
    read -ra changed <<<"$changed"
    read -ra removed <<<"$removed"
    pattern=$(sed 's/^ *//; s/ *$//' <<<"$pattern")
    [ -n "$blocks" ] || continue
    what="${changed[*]:-nothing changed}${removed[*]:+, ${removed[*]} removed} (as $as)"
    # Each case on the release as it was, but for its own changes: the names, patterns of
    # the release's files, as found; those files kept aside, put back after.
    mapfile -t changed < <(found "${changed[@]}")
    mapfile -t removed < <(found "${removed[@]}")
    [ "${#changed[@]}${#removed[@]}" != 00 ] || [[ $what == "nothing changed (as $as)" ]] ||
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
    elif [ "$pattern" = "(the two fingerprints)" ] && [ ! -e "$root$(home)/key.gpg" ] &&
        grep -q "$impostor_fingerprint.*$fingerprint" "$scratch/block.log"; then
        echo "ok   $what: refused by $refuser, before gpg --dearmor: $(grep -m1 "$impostor_fingerprint" "$scratch/block.log")"
    elif [ "$pattern" = "(the two fingerprints)" ] || ! grep -Eq "$pattern" "$scratch/block.log"; then
        fail_later "$what: $refuser failed, but not for the reason: $(tail -n 5 "$scratch/block.log")"
    elif [ -n "$(repository_left)" ]; then
        fail_later "$what: $refuser refused it, but left $(repository_left)"
    else
        echo "ok   $what: refused by $refuser: $(grep -Em1 "$pattern" "$scratch/block.log" | sed 's/^ *//' | cut -c1-160)"
    fi
    (cd "$served.saved" && cp -a . "$served/")
    as=root
done <<'CASES'
1 | root |                                    |                           |
2 | root |                                    |                           |
2 | user |                                    |                           |
3 | root |                                    |                           |
2 | root |                                    | apt/dists/stable/InRelease |
1 | root | SHA256SUMS                         |                           | BAD signature
1 | root | temp-template-archive-key.asc      |                           | (the two fingerprints)
1 | root | SHA256SUMS.asc                     |                           | BAD signature|CRC error|invalid|No public key|no valid OpenPGP data
1 | root | archives/*-linux-amd64.tar.gz      |                           | FAILED
2 | root | apt/pool/main/temp-template_*_DEB-ARCH.deb |                      | Hash Sum mismatch|Hashes|unexpected size
2 | root | apt/dists/stable/InRelease         |                           | BADSIG|NO_PUBKEY|signatures were invalid|not signed|isn't valid
2 | user | apt/dists/stable/InRelease         |                           | BADSIG|NO_PUBKEY|signatures were invalid|not signed|isn't valid
2 | root | apt/dists/stable/Release           | apt/dists/stable/InRelease | BADSIG|signatures were invalid|not signed
2 | root | apt/dists/stable/Release.gpg       | apt/dists/stable/InRelease | BADSIG|signatures were invalid|not signed|isn't valid|NODATA
3 | root | rpm/repodata/repomd.xml            |                           | [Bb]ad GPG signature|GPG signature verification error
3 | root | rpm/temp-template-[0-9]*.RPM-ARCH.rpm |                          | does not match|[Cc]hecksum|NOT OK|[Ss]ignature
CASES

# A fingerprint mistyped by the user: block 1 names it beside the key's, and dearmors nothing.
as=root
mistyped=${fingerprint:0:9}$(tr 0-9A-F 1-9A-F0 <<<"${fingerprint:9:1}")${fingerprint:10}
if [ "$mistyped" = "$fingerprint" ] || [ "${#mistyped}" -ne 40 ]; then
    fail_later "mistyped fingerprint: could not make one ($mistyped)"
elif run_blocks 1 "$mistyped"; then
    fail_later "a mistyped fingerprint: block 1 passed"
elif [ -e "$root$(home)/key.gpg" ] || ! grep -q "$fingerprint.*$mistyped" "$scratch/block.log"; then
    fail_later "a mistyped fingerprint: block 1 failed, but not naming both: $(tail -n 3 "$scratch/block.log")"
else
    echo "ok   a mistyped fingerprint: refused by block 1: $(grep -m1 "$mistyped" "$scratch/block.log")"
fi

# Each block pasted alone into a fresh shell, in a fresh root, without a value or the key file it
# needs: it stops, with one line that names what it lacks, and has written nothing anywhere.
# case: block | as whom | the shell commands before it | what its message names
while IFS='|' read -r block as set names; do
    read -r block <<<"$block"
    read -r as <<<"$as"
    set=$(sed 's/^ *//; s/ *$//' <<<"$set")
    names=$(sed 's/^ *//; s/ *$//' <<<"$names")
    [ -n "$block" ] || continue
    set=${set//URL/$url}
    what="block $block pasted alone (as $as, given '${set:-nothing}')"
    fresh_root
    if [ "$block" = 1 ]; then
        # Its first line, where the user sets the values, as SET has it.
        command=$(verify_block 1 | sed "1s|.*|$set|")
    else
        command="$set $(verify_block "$block")"
    fi
    touch "$scratch/before"
    in_root sh -c "cd && $command" >"$scratch/alone.log" 2>&1 && status=0 || status=$?
    written=$(cd "$root" && find . -xdev -path ./proc -prune -o -newer "$scratch/before" -print | head -n 5 | tr '\n' ' ')
    if [ "$status" -eq 0 ]; then
        fail_later "$what: passed"
    elif [ -n "$written" ]; then
        fail_later "$what: stopped, but wrote $written"
    elif [ "$(wc -l <"$scratch/alone.log")" -ne 1 ] || ! grep -q -- "$names" "$scratch/alone.log"; then
        fail_later "$what: stopped, but did not say it lacks $names in one line: $(head -n 3 "$scratch/alone.log")"
    else
        echo "ok   $what: stopped, wrote nothing: $(cat "$scratch/alone.log")"
    fi
done <<'ALONE'
2 | root |                             | url
2 | user |                             | url
2 | root | url=URL &&                  | key.gpg
3 | root |                             | url
3 | user | url=URL &&                  | key.gpg
1 | root | url=URL fingerprint=FINGERPRINT | fingerprint
1 | user | url=URL fingerprint=        | fingerprint
ALONE
as=root

[ "$failures" -eq 0 ] || { echo "check_verify_blocks: $failures cases wrong" >&2; exit 1; }
echo "check_verify_blocks: every case as it should be"
