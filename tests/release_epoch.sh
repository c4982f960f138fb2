#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the time, in seconds since 1970, that everything dated in a build carries: that of
# SOURCE_DATE_EPOCH when configure saw it set (the tests are given it so), else midnight UTC of
# the date of the changelog's top entry.
# usage: release_epoch.sh [CHANGELOG]
set -eu
changelog=${1:-$(dirname "$0")/../CHANGELOG.md}
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
date=$(sed -n 's/^## \[[0-9.]*\] - \([0-9-]*\)$/\1/p' "$changelog" | head -n 1)
[ -n "$date" ] || { echo "$changelog has no dated entry" >&2; exit 1; }
date -u -d "$date 00:00:00" +%s
