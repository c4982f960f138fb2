#!/bin/bash
# SPDX-License-Identifier: MIT
# The README's first block as a newcomer pastes it on a fresh Debian 12: in a clean clone of
# this repository's HEAD, in a minbase root that has nothing but what the block installs. It
# must pass, and build what the block promises: programs on libc++, not the libstdc++ that the
# build quietly falls back to where the block installs too little. The root is the one the
# release checks make in WORK-DIR, made here if they have not; the packages this machine's apt
# has already fetched are lent to its apt, which checks them as it would a download.
# Needs root (chroot), debootstrap, git, nm.
# usage: check_quick_start.sh WORK-DIR   (from the top of a clone)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $(basename "$0") WORK-DIR" >&2; exit 2; }
# shellcheck source=tests/artifacts/artifact_check.sh
. "$(dirname "$0")/artifacts/artifact_check.sh"
# shellcheck source=tests/release/release_check_helpers.sh
. "$(dirname "$0")/release/release_check_helpers.sh"
source_dir=$PWD
work=$(realpath -m "$1")
mkdir -p "$work"
root=$work/quick-start/debian-root
leave_root() {
    umount -R "$root/dev" 2>/dev/null || umount -lR "$root/dev" 2>/dev/null || true
    remove_root "$root"
}
cleanup_first() { leave_root; }
cleanup_on_exit
remove_root "$root"
debian_base "$work"
started=$SECONDS

mkdir -p "$root"
cp -a "$base/." "$root/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# This machine's clock may be ahead of the archive's Valid-Until dates.
printf 'Acquire::Check-Valid-Until "false";\n' >"$root/etc/apt/apt.conf.d/99check-valid-until"
cp -l /var/cache/apt/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
git clone -q "$source_dir" "$root/src"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"

log=$work/quick-start/block.log
echo "the README's first block in a Debian 12 minbase root: output in $log"
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive bash -c 'cd /src && bash tests/artifacts/check_doc_commands.sh ci quick-start' \
    </dev/null >"$log" 2>&1 || { tail -n 40 "$log" >&2; fail "the README's first block failed on a minimal Debian 12"; }

# What the user saw, and what was built: libc++'s inline namespace in the program's symbols.
grep -qxF -- '-- Static programs: C++ runtime libc++' "$log" ||
    fail "the README's first block built its programs on $(sed -n 's/^-- Static programs: C++ runtime //p' "$log" | head -n 1) (a fallback), not libc++: see $log"
! grep -q '^CMake Warning' "$log" || fail "the README's first block configured with a warning: $(grep -A 3 '^CMake Warning' "$log")"
[ "$(nm "$root/src/build/default/programs/template" | grep -c '_ZNSt3__1')" -gt 0 ] ||
    fail "the program the README's first block built holds no libc++ code"
echo "the README's first block passed on a minimal Debian 12 and built on libc++ ($((SECONDS - started)) s)"
