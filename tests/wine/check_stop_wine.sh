#!/bin/sh
# SPDX-License-Identifier: MIT
# stop-wine on stand-ins for the processes of a prefix that outlive its server: one that TERM
# ends, one that ignores TERM, beside one of another prefix whose name begins alike. It must
# end the first two, saying so, and leave the third alone. stop-wine waits 2 s a step here,
# not 5: a stand-in ends at once or never.
# usage: check_stop_wine.sh STOP-WINE
set -u
# shellcheck source=SCRIPTDIR/../artifacts/artifact_check.sh
. "$(dirname "$0")/../artifacts/artifact_check.sh"
[ $# -eq 1 ] || fail "usage: $(basename "$0") STOP-WINE"
stop_wine=$1
work_folder
prefix=$work/prefix
mkdir "$prefix"
# A process of PREFIX with that pid runs (not a zombie, nor a new process that took an ended
# one's pid: on a busy machine pids come round again within seconds).
running() { # PID PREFIX
    grep -qzxF "WINEPREFIX=$2" "/proc/$1/environ" 2>/dev/null
}
stand_ins=""
cleanup_first() {
    for pid in $stand_ins; do
        running "$pid" "$prefix" || running "$pid" "$prefix-other" && kill -KILL "$pid"
    done
    return 0
}

"$stop_wine" "$prefix" >"$work/idle.out" 2>&1 || fail "stop-wine failed on a prefix with nothing running: $(cat "$work/idle.out")"
[ ! -s "$work/idle.out" ] || fail "stop-wine said something of a prefix with nothing running: $(cat "$work/idle.out")"

env WINEPREFIX="$prefix" sleep 600 &
ends_on_term=$!
env WINEPREFIX="$prefix" sh -c 'trap "" TERM; exec sleep 600' &
ignores_term=$!
env WINEPREFIX="$prefix-other" sleep 600 &
other_prefix=$!
stand_ins="$ends_on_term $ignores_term $other_prefix"
# Each stand-in must be sleep, and so have its environment, before stop-wine looks.
for pid in $stand_ins; do
    tries=0
    until [ "$(tr '\0' ' ' <"/proc/$pid/cmdline")" = "sleep 600 " ]; do
        tries=$((tries + 1))
        [ "$tries" -le 300 ] || fail "stand-in $pid did not start within half a minute"
        sleep 0.1
    done
done

STOP_WINE_SECONDS=2 "$stop_wine" "$prefix" >"$work/out" 2>&1 || fail "stop-wine failed: $(cat "$work/out")"
for said in "TERM to $ends_on_term " "TERM to $ignores_term " "KILL to $ignores_term "; do
    grep -qF "stop-wine: sending $said" "$work/out" || fail "stop-wine did not say it sent $said: $(cat "$work/out")"
done
! grep -qF "KILL to $ends_on_term " "$work/out" || fail "stop-wine sent KILL to a process that TERM ends"
! grep -qF " $other_prefix " "$work/out" || fail "stop-wine sent a signal to another prefix's process"
for pid in $ends_on_term $ignores_term; do
    ! running "$pid" "$prefix" || fail "stop-wine passed with process $pid of its prefix running"
done
running "$other_prefix" "$prefix-other" || fail "stop-wine ended a process of another prefix"
echo "stop-wine ended what it had to, said so, and left the other prefix alone"
