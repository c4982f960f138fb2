#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each program, as built and not stripped, runs under valgrind's memcheck and its
# tool none with its exact output and status 0, and gdb's list of its functions has main() in
# its source at the line where the source defines it: the tools that a C or C++ suite runs its fixtures under
# must read the programs' debug information. For a dynamic build memcheck also reports no
# error; a static one has glibc's own start-up inside, which memcheck cannot follow.
# usage: check_debug_tools.sh static|dynamic SOURCE-DIR PROGRAM=SOURCE...
set -u
link=$1
source_dir=$2
shift 2
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
work_folder
scratch=$work
for pair in "$@"; do
    program=${pair%%=*}
    source=${pair#*=}
    case $(basename "$program") in
        temp) expected='  ' ;;
        template) expected=success ;;
        *) echo "no known output for $program" >&2 && exit 2 ;;
    esac
    for tool in memcheck none; do
        errors=
        if [ "$tool" = memcheck ] && [ "$link" = dynamic ]; then
            errors=--error-exitcode=125
        fi
        valgrind -q "--tool=$tool" ${errors:+"$errors"} "$program" argument >"$scratch/out" 2>"$scratch/err" </dev/null
        run_status=$?
        printf '%s' "$expected" >"$scratch/expected"
        if [ "$run_status" != 0 ] || ! cmp -s "$scratch/out" "$scratch/expected"; then
            fail_later "$program under valgrind --tool=$tool: status $run_status, output" \
                "'$(cat "$scratch/out")', expected status 0 and '$expected'; valgrind said:" \
                "$(tail -n 5 "$scratch/err")"
        fi
    done
    line=$(grep -n '^int main()' "$source_dir/$source" | cut -d : -f 1)
    found=$(gdb -batch -nx -ex 'info functions ^main' "$program" 2>&1)
    printf '%s\n' "$found" | awk -v file="File $source:" -v main="$line:\tint main();" '
        /^File / { in_file = ($0 == file) } in_file && $0 == main { found = 1 } END { exit !found }' ||
        fail_later "gdb on $program: '$found', expected int main() at line $line of $source"
done
[ "$failures" -eq 0 ] && echo "valgrind ran and gdb read: $*"
finish
