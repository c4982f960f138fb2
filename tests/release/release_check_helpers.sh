# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the checks of a release share, sourced by them: the harness (tests/harness.sh), the
# Verify blocks a user pastes, a file changed for certain, a Debian 12 base system, dnf
# installing from a repository file.

# shellcheck source=tests/harness.sh
. "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The users' documents, in the order a user reads them: the README, then docs/installing.md.
user_documents=("$source_dir/README.md" "$source_dir/docs/installing.md")

# RELEASE-DIR TRUSTED-PUBLIC-KEY WORK-DIR, as each check takes them: sets release, trusted,
# work, and scratch (WORK-DIR/NAME, the check's own) with its root for a chroot.
# shellcheck disable=SC2034 # for the check that sources this
release_check_arguments() { # RELEASE-DIR TRUSTED-PUBLIC-KEY WORK-DIR NAME
    [ $# -eq 4 ] || { echo "usage: $(basename "$0") RELEASE-DIR TRUSTED-PUBLIC-KEY WORK-DIR" >&2; exit 2; }
    release=$(cd "$1" && pwd)
    trusted=$(realpath "$2")
    work=$(realpath -m "$3")
    mkdir -p "$work"
    scratch=$work/$4
    root=$scratch/debian-root
}

# The Nth Verify block, as a user pastes it: the Nth block marked as this folder's
# check_verify_blocks.sh's, over the README and then the user document.
verify_block() { # N
    awk -v n="$1" 'FNR == 1 { marked = 0 }
        /^<!-- doc-test: script tests\/release\/check_verify_blocks\.sh -->$/ { marked = 1; next }
        marked && /^```sh$/ { if (++count == n) grab = 1; marked = 0; next }
        grab && /^```$/ { exit }
        grab
        { marked = 0 }' "${user_documents[@]}"
}

# A web server on 127.0.0.1 for FOLDER, its log in LOG: sets server (its process id, for the
# caller to stop) and port.
serve() { # FOLDER LOG
    python3 -u -m http.server --bind 127.0.0.1 --directory "$1" 0 >"$2" 2>&1 &
    server=$!
    port=""
    for _ in $(seq 50); do
        port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$2")
        [ -z "$port" ] || return 0
        sleep 0.1
    done
    echo "the web server did not start: $(cat "$2")" >&2
    return 1
}

# One byte in FILE's middle changed, its size kept; it says how, and fails unless the file's
# hash did change.
tamper() { # FILE
    local before after
    before=$(sha256sum <"$1" | cut -c1-16)
    python3 -c 'import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(f.seek(0, 2) // 2); b = f.read(1)[0]; f.seek(-1, 1); f.write(bytes([b ^ 0x01]))' "$1"
    after=$(sha256sum <"$1" | cut -c1-16)
    if [ "$before" = "$after" ]; then
        echo "tampering left $1 unchanged" >&2
        return 1
    fi
    echo "changed $(basename "$1"): sha256 $before... -> $after..."
}

# A Debian 12 minbase system in WORK-DIR/debian-12-base, from the archive this machine's apt
# uses, made once; its sources.list names that archive.
debian_base() { # WORK-DIR: sets base and mirror
    base=$1/debian-12-base
    mirror=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{ print $2 }' | grep -v security | head -n 1 || true)
    [ -n "$mirror" ] || mirror=$(grep -hs '^deb ' /etc/apt/sources.list | awk '{ print $2 }' | head -n 1)
    [ ! -f "$base/.complete" ] || return 0
    rm -rf "$base"
    echo "making a Debian 12 base system in $base (once)"
    debootstrap --variant=minbase bookworm "$base" "$mirror" >"$1/debootstrap.log" 2>&1 ||
        { echo "debootstrap failed: see $1/debootstrap.log" >&2; return 1; }
    touch "$base/.complete"
}

# Leaves the chroot ROOT: ends what still runs in it (gpg's agent, say), by its process id,
# unmounts its /proc, and removes it. Never removes through a mount.
remove_root() { # ROOT
    local process
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/root" 2>/dev/null)" != "$1" ] || kill "${process#/proc/}" 2>/dev/null || true
    done
    if grep -q " $1/proc " /proc/self/mounts; then
        umount "$1/proc" 2>/dev/null || { sleep 1; umount "$1/proc" 2>/dev/null; } || umount -l "$1/proc"
    fi
    if grep -q " $1/" /proc/self/mounts; then
        echo "still mounted under $1: not removed" >&2
        return 1
    fi
    rm -rf "$1"
}

# dnf into an empty ROOT, checking packages and metadata, from the Verify blocks' repository file
# with its $url and $PWD as given, and from that repository alone.
dnf_install() { # RELEASE-URL KEY-FOLDER ROOT SCRATCH
    local repos=$4/repos.d
    mkdir -p "$3" "$repos"
    verify_block 3 | sed -n '/^\[temp-template\]$/,/^EOF$/p' | grep -v '^EOF$' |
        sed "s|\$url|$1|; s|\$PWD|$2|" >"$repos/temp-template.repo"
    grep -q '^repo_gpgcheck=1$' "$repos/temp-template.repo" || { echo "no repository file in the Verify blocks" >&2; return 1; }
    rm -rf "$4/dnf-cache"
    dnf --assumeyes --installroot="$3" --releasever=12 --setopt=reposdir="$repos" \
        --setopt=cachedir="$4/dnf-cache" --setopt=install_weak_deps=False \
        --setopt=tsflags=nodocs --noplugins install temp-template
}
