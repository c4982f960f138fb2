#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless every shell script under SOURCE-DIR's tests/ and .ci/ leaves failing, its exit
# trap and its temporary work folder to the harness (tests/harness.sh): names each line that
# defines a fail() of its own, sets a trap on EXIT, or makes a folder or file with a bare
# mktemp. A script is shell by its name (*.sh) or by its first line (#! naming sh or bash).
# usage: check_shell_harness.sh SOURCE-DIR
set -u
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/harness.sh"
source_dir=$(cd "$1" && pwd)
checked=0
for file in $(find "$source_dir/tests" "$source_dir/.ci" -type f | LC_ALL=C sort); do
    case $file in
    "$source_dir/tests/harness.sh") continue ;;
    *.sh) ;;
    *) head -n 1 "$file" | grep -Eq '^#!.*[/ ](ba)?sh( |$)' || continue ;;
    esac
    checked=$((checked + 1))
    where=${file#"$source_dir/"}
    # Outside comments: "fail() {" or "function fail", "trap ... EXIT" or "trap ... 0", "$(mktemp)", "$(mktemp -d)".
    lines=$(grep -nE \
        -e '^[[:space:]]*(function[[:space:]]+fail([[:space:]]|\(|$)|fail[[:space:]]*\([[:space:]]*\))' \
        -e '^[^#]*(^|[^[:alnum:]_-])trap[[:space:]].*[[:space:]](EXIT|0)[[:space:]]*($|;|\)|&|\|)' \
        -e '^[^#]*\$\(mktemp( -d)?\)' "$file")
    [ -n "$lines" ] || continue
    echo "$lines" | while IFS= read -r line; do
        printf '%s\n' "$where:${line%%:*}: ${line#*:}" >&2
    done
    fail_later "$where: fails, traps EXIT or makes its work folder itself; source tests/harness.sh"
done
[ "$checked" -gt 0 ] || fail "no shell script under $source_dir/tests or .ci"
[ "$failures" -eq 0 ] && echo "$checked shell scripts leave failing, the exit trap and the work folder to tests/harness.sh"
finish
