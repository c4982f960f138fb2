#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each program, as built and not stripped, runs under valgrind's memcheck and its
# tool none with its exact output and status 0, and gdb's list of its functions has main() in
# its source at the line where the source defines it: the tools that a C or C++ suite runs its fixtures under
# must read the programs' debug information. memcheck, leaks included, reports nothing of a
# dynamic build; of a static one it reports records in glibc's own start-up and exit, whose
# malloc it cannot replace, but none with a frame of ours (a function of programs/*.cpp or a
# line of those files).
# usage: check_debug_tools.sh static|dynamic SOURCE-DIR PROGRAM=SOURCE...
set -u
link=$1
source_dir=$2
shift 2
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
work_folder
scratch=$work
# The programs' own source files, by name as valgrind writes them: temp|template|...
own_files=$(for file in "$source_dir"/programs/*.cpp; do basename "$file" .cpp; done | paste -sd '|')
# memcheck's LOG of PROGRAM: for a dynamic build, empty; for a static one, no record (a
# paragraph once valgrind's prefix is dropped) with a frame in a function of ours or a line of
# our files.
check_memcheck_log() { # PROGRAM LOG
    if [ "$link" = dynamic ]; then
        [ ! -s "$2" ] || fail_later "memcheck on $1 reported, where a dynamic build gives nothing: $(cat "$2")"
        return
    fi
    ours=$(sed -E 's/^==[0-9]+== ?//' "$2" | awk -v files="$own_files" '
        BEGIN { RS = ""; FS = "\n" }
        { for (i = 1; i <= NF; i++)
            if ($i ~ "^ +(at|by) 0x[0-9A-F]+: (main |fixed_output::)" || $i ~ "\\((" files ")\\.cpp:[0-9]+\\)$") {
                print; print ""; next
            } }')
    [ -z "$ours" ] || fail_later "memcheck on $1 reported with a frame of ours: $ours"
}
for pair in "$@"; do
    program=${pair%%=*}
    source=${pair#*=}
    case $(basename "$program") in
        temp) expected='  ' ;;
        template) expected=success ;;
        *) echo "no known output for $program" >&2 && exit 2 ;;
    esac
    for tool in memcheck none; do
        options=
        if [ "$tool" = memcheck ]; then
            options="--leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all"
        fi
        # shellcheck disable=SC2086 # one option a word
        valgrind -q "--tool=$tool" $options "--log-file=$scratch/log" "$program" argument \
            >"$scratch/out" 2>"$scratch/err" </dev/null
        run_status=$?
        cat "$scratch/log" >>"$scratch/err"
        [ "$tool" = memcheck ] && check_memcheck_log "$program" "$scratch/log"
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
