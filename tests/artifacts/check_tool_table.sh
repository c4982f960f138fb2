#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# docs/building.md's table of tools names every Debian package that the suite's tool checks
# name: the COMMAND:PACKAGE pairs of tests/CMakeLists.txt, the "(package NAME)" of a skip's
# message in the suite's scripts and programs, and the doc blocks' languages. Essential
# packages (tar, gzip, dpkg, bash: on every Debian system, as dpkg's status says) and cmake,
# which builds everything, need no row.
# usage: check_tool_table.sh SOURCE-DIR
set -uo pipefail
cd "$1" || exit 1
named=$( {
    grep -ohE '\b[a-z0-9/_.-]+:[a-z0-9][a-z0-9.+-]+\b' tests/CMakeLists.txt | grep -v '^[a-z]*://' | cut -d: -f2
    grep -rhoE '\(package [a-z0-9][a-z0-9.+-]+\)' tests cmake | sed 's/(package \(.*\))/\1/'
    grep -ohE '"[a-z0-9]+:[a-z0-9][a-z0-9.+-]+ of npm' tests/CMakeLists.txt | sed 's/^"[a-z0-9]*:\([^ ]*\) .*/\1/'
    sed -n 's/^ *[a-z]*) echo [a-z0-9]*:\([a-z0-9.+-]*\) ;;$/\1/p' tests/artifacts/check_doc_commands.sh
} | LC_ALL=C sort -u)
# The packages column of the table under "Other tools".
table=$(awk '/^\| for / { inside = 1; next } inside && !/^\|/ { exit } inside' docs/building.md |
    awk -F '|' '{ print $3 }' | grep -oE '`[^`]+`' | tr -d '`' | LC_ALL=C sort -u)
[ -n "$table" ] || { echo "docs/building.md: no table of tools" >&2; exit 1; }
missing="" checked=0
for package in $named; do
    [ "$package" = cmake ] && continue
    [ "$(dpkg-query -W -f '${Essential}' "$package" 2>/dev/null)" = yes ] && continue
    checked=$((checked + 1))
    grep -qxF -- "$package" <<<"$table" || missing="$missing $package"
done
[ -z "$missing" ] || { echo "docs/building.md's tool table lacks:$missing" >&2; exit 1; }
echo "docs/building.md's tool table names all $checked packages the tool checks name"
