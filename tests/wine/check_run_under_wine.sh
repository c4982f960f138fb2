#!/bin/sh
# SPDX-License-Identifier: MIT
# A Windows program's end as its caller sees it under the build's emulator: its own status, or
# the shell's 128+N for a death by signal N, as for any program (the cases of one program,
# ending_program, built for the preset's Windows).
# usage: check_run_under_wine.sh ENDING-PROGRAM EMULATOR [EMULATOR-ARGUMENT...]
set -u
# shellcheck source=SCRIPTDIR/../artifacts/artifact_check.sh
. "$(dirname "$0")/../artifacts/artifact_check.sh"
[ $# -ge 2 ] || fail "usage: $(basename "$0") ENDING-PROGRAM EMULATOR [EMULATOR-ARGUMENT...]"
program=$1
shift
work_folder
launcher="" held_by=""
cleanup_first() {
    [ -z "$launcher" ] || kill -KILL "$launcher" 2>/dev/null
    [ -z "$held_by" ] || kill -KILL "$held_by" 2>/dev/null
    return 0
}

# The process of the prefix that holds FILE open, the program's own; the server, which holds
# every file a client opened, is not it.
holder_of() { # FILE
    for fd in /proc/[0-9]*/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$1" ] || continue
        pid=${fd#/proc/}
        pid=${pid%%/*}
        case $(readlink "/proc/$pid/exe") in *wineserver*) continue ;; esac
        echo "$pid"
        return
    done
}

# A program that ends by itself. The exit cases come first: they start the prefix's server, so
# that the server never runs under the file-size limit of a later case.
exits() { # STATUS EMULATOR...
    status=$1
    shift
    "$@" "$program" exit "$status" </dev/null >"$work/out" 2>&1
}
# A write that the file-size limit answers with SIGXFSZ, whose default action ends the program;
# the file exists and is empty when the program got as far as its write.
write_beyond_limit() { # EMULATOR...
    (
        ulimit -f 0
        exec "$@" "$program" write "$work/written" </dev/null >"$work/out" 2>&1
    )
    status=$?
    [ -f "$work/written" ] && [ ! -s "$work/written" ] ||
        fail "SIGXFSZ: the program never wrote (status $status): $(cat "$work/out")"
    return "$status"
}
# A program that would never end, killed from outside.
killed() { # EMULATOR...
    "$@" "$program" hold "$work/held" </dev/null >"$work/out" 2>&1 &
    launcher=$!
    tries=0
    until held_by=$(holder_of "$work/held") && [ -n "$held_by" ]; do
        kill -0 "$launcher" 2>/dev/null || fail "SIGKILL: the program ended before it was killed: $(cat "$work/out")"
        tries=$((tries + 1))
        [ "$tries" -le 600 ] || fail "SIGKILL: the program did not start within a minute"
        sleep 0.1
    done
    kill -KILL "$held_by"
    wait "$launcher"
    status=$?
    launcher="" held_by=""
    return "$status"
}

# Every case runs, so that a failure shows all the ends misreported.
# how it ends   status: the program's own, or 128 + the signal's number on Linux (KILL 9, XFSZ 25)
misreported=0
while read -r end expected; do
    rm -f "$work/written" "$work/held"
    case $end in
        exit:*) exits "${end#exit:}" "$@" ;;
        SIGXFSZ) write_beyond_limit "$@" ;;
        SIGKILL) killed "$@" ;;
    esac
    status=$?
    [ "$status" = "$expected" ] || {
        echo "$end: status $status, expected $expected" >&2
        misreported=$((misreported + 1))
    }
done <<'EOF'
exit:0          0
exit:3          3
SIGXFSZ         153
SIGKILL         137
EOF
[ "$misreported" = 0 ] || fail "$misreported of the program's ends misreported"
echo "every end of the program seen as it was"
