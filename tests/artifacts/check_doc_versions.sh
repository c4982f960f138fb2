#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every version the users' documents state, against its home: CMake's, in prose or in an
# example's cmake_minimum_required, is the project's own cmake_minimum_required; Python's is
# the wheels' Requires-Python; Go's, an example's go.mod line, is the Go that runs the example
# (Debian 12's, under CI); Node.js has no home, so no version of it may be stated.
# usage: check_doc_versions.sh SOURCE-DIR
set -uo pipefail
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
cd "$1" || exit 1
documents=(README.md docs/installing.md)
checked=0
expect_version() { # WHERE WHAT STATED HOME HOME-NAME
    checked=$((checked + 1))
    [ "$3" = "$4" ] || fail_later_at "$1" "states $2 $3, but $5 says $4"
}
cmake_home=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
python_home=$(sed -n 's/.*Requires-Python: >=\([0-9.]*\).*/\1/p' packaging/python/make-wheel.py)
go_home=""
command -v go >/dev/null && go_home=$(go env GOVERSION | sed -n 's/^go\([0-9]*\.[0-9]*\).*/\1/p')
[ -n "$cmake_home" ] && [ -n "$python_home" ] || fail "no CMake or Python version at home"
while IFS=: read -r file line text; do
    where=$file:$line
    while read -r version; do
        expect_version "$where" CMake "$version" "$cmake_home" "CMakeLists.txt's cmake_minimum_required"
    done < <(grep -oE 'CMake [0-9]+\.[0-9]+|cmake_minimum_required\(VERSION [0-9.]+' <<<"$text" | grep -oE '[0-9]+\.[0-9.]+')
    while read -r version; do
        expect_version "$where" Python "$version" "$python_home" "the wheels' Requires-Python"
    done < <(grep -oE 'Python [0-9]+\.[0-9]+' <<<"$text" | grep -oE '[0-9.]+')
    if grep -qE 'Node(\.js)? [0-9]+' <<<"$text"; then
        fail_later_at "$where" "states a Node.js version, which nothing here holds"
    fi
    while read -r version; do
        if [ -n "$go_home" ]; then
            expect_version "$where" Go "$version" "$go_home" "the Go that runs the example"
        elif [ -n "${CI:-}" ]; then
            fail_later_at "$where" "states Go $version, but no go is there to hold it (package golang-go)"
        fi
    done < <(grep -oE '^go [0-9]+\.[0-9]+$' <<<"$text" | grep -oE '[0-9.]+')
done < <(grep -nHE 'CMake [0-9]|cmake_minimum_required|Python [0-9]|Node(\.js)? [0-9]|^go [0-9]' "${documents[@]}")
echo "stated versions: $checked checked, $failures wrong"
[ "$failures" -eq 0 ] && [ "$checked" -gt 0 ]
