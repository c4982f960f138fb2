#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A kind of artifact is a row of the table of artifact kinds and its maker, nothing else: with a
# scratch table that adds a made-up kind, the release holds it, with its .sha256, in SHA256SUMS
# and in the SBOM, and the reproducibility comparison compares it; with the table as it is, it
# is in none of them. Builds PRESET (default: default) in build/PRESET, as packaging/release does.
# usage: tests/artifacts/check_new_kind.sh [PRESET]
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
preset=${1:-default}
# Outside the source tree, whose folder another user may not enter: the comparison's second
# build reads the table and its makers as another user.
# shellcheck source=tests/harness.sh
. tests/harness.sh
fail_prefix="check_new_kind: "
work_folder
chmod 755 "$work"

# The scratch table: the real rows and makers, and one kind more.
mkdir -p "$work/table/makers"
cp packaging/artifact-kinds.txt "$work/table/"
cp packaging/makers/* "$work/table/makers/"
printf '%s\n' 'made-up  made-up  build  temp-template-VERSION-made-up.tar.gz  made-up  FILE  yes' \
    >>"$work/table/artifact-kinds.txt"
cat >"$work/table/makers/made-up" <<'MAKER'
#!/bin/sh
# A made-up kind: the build's licence, in a .tar.gz of its own.
set -eu
mkdir "$4/tree" && cp "$1/../../LICENSE" "$4/tree/" 2>/dev/null || cp LICENSE "$4/tree/"
tar --create --sort=name --owner=0 --group=0 --numeric-owner "--mtime=@$3" --mode=u=rw,go=r \
    -C "$4/tree" LICENSE | gzip -9 -n >"$4/temp-template-$2-made-up.tar.gz"
rm -r "$4/tree"
MAKER
chmod 755 "$work/table/makers/made-up"

# Where a made-up artifact turns up: the release's file and .sha256, SHA256SUMS, the SBOM, and
# the comparison's list; prints one line for each.
places() { # RELEASE COMPARISON
    find "$1" -mindepth 1 -name '*made-up*' -printf 'release: %P\n'
    grep 'made-up' "$1/SHA256SUMS" | sed 's/^/SHA256SUMS: /' || true
    grep '"packageFileName": ".*made-up' "$1"/*.spdx.json | sed 's/^/SBOM: /' || true
    grep 'made-up' "$2" | sed 's/^/comparison: /' || true
}
run_both() { # NAME: the release and the comparison, with the table in force
    packaging/release --preset "$preset" "$work/$1" >"$work/$1.log" 2>&1 ||
        { cat "$work/$1.log" >&2; fail "the release failed"; }
    .ci/check-reproducible "$preset" >"$work/$1.comparison" 2>&1 ||
        { cat "$work/$1.comparison" >&2; fail "the comparison failed"; }
}

TEMP_TEMPLATE_ARTIFACT_KINDS=$work/table/artifact-kinds.txt run_both with-made-up
found=$(places "$work/with-made-up" "$work/with-made-up.comparison")
echo "$found"
for place in "release: made-up/temp-template-.*-made-up.tar.gz$" "release: made-up/.*made-up.tar.gz.sha256$" \
    "SHA256SUMS: .* made-up/.*made-up.tar.gz$" "SBOM: .*made-up/" "comparison: .*made-up.tar.gz$"; do
    grep -q "$place" <<<"$found" || fail "the made-up kind is not where it should be: $place"
done
(cd "$work/with-made-up/made-up" && sha256sum --check --quiet ./*.sha256) || fail "its .sha256 does not verify"

run_both without
found=$(places "$work/without" "$work/without.comparison")
[ -z "$found" ] || fail "the made-up kind is still there without its row: $found"
echo "check_new_kind: a made-up kind is in the release, SHA256SUMS, the SBOM and the comparison, and without its row in none"
