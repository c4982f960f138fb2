#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds and checks write nothing into the source tree outside build/: git sees no file
# changed, added or ignored elsewhere.
# usage: check_nothing_outside_build.sh   (from the top of a clone)
set -euo pipefail
outside_build=$(git status --porcelain --ignored | grep -v '^!! build/$' || true)
[ -z "$outside_build" ] || { echo "written outside build/: $outside_build" >&2; exit 1; }
echo "nothing written outside build/"
