#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .deb and holds it to Debian's policy: lintian, pedantic, finds no error and no
# warning, and the reasons it shows for the overrides (packaging/lintian-overrides.in) are
# the comments written for them, not the file's licence line.
# usage: check_deb_lintian.sh CPACK_CONFIG
set -eu
config=$1
# shellcheck source=SCRIPTDIR/artifact_check.sh
. "$(dirname "$0")/artifact_check.sh"
work_folder
cpack_into "$config" DEB .deb

# lintian warns when run as root, as CI is; that line is not a finding.
status=0
lintian --fail-on error,warning --pedantic "$package" >"$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian has findings in $(basename "$package") (status $status)"

# Overridden tags count towards the exit status here; the first run judged them.
lintian --show-overrides --fail-on none "$package" >"$work/overrides.log" 2>&1 ||
    { cat "$work/overrides.log" >&2; exit 1; }
grep '^N:' "$work/overrides.log" || true
! grep -q '^N:.*SPDX' "$work/overrides.log" ||
    fail "lintian shows the licence line as the reason for an override"
echo "$(basename "$package"): no lintian error or warning"
