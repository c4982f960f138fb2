#!/bin/bash
# SPDX-License-Identifier: MIT
# The signatures carry the release's time (SOURCE_DATE_EPOCH, else the changelog's date), so the
# key must be as old as that time: a key made up to that very second signs a release that gpgv
# then verifies; a key made later, even within the release's day, cannot have signed it, and is
# refused once the first build is configured, with a message that says so, and nothing made,
# neither OUTPUT-DIR nor a half-made one beside it. One case a row; the keys are made in WORK-DIR.
# usage: check_release_late_key.sh WORK-DIR OUTPUT-DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $(basename "$0") WORK-DIR OUTPUT-DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$1" "$2"
mkdir -p "$1"
work=$(cd "$1" && pwd) output=$2
epoch=$("$here/../release_epoch.sh")
day=$((epoch - epoch % 86400)) # the release's day, in UTC, from its first second
failures=0
# What must happen | when the key was made, in seconds since 1970 | what the case is
cases="made    | $((day - 1))         | made the day before the release's, at its last second
made    | $epoch               | made at the release's very time
refused | $((epoch + 1))       | made a second after the release's time, within its day
refused | $((day + 86399))     | made within the release's day, at its last second
refused | $(date -u -d '-1 min' +%s) | made a minute ago"
while IFS='|' read -r expected created what; do
    expected=${expected// /} created=${created// /} what=${what# }
    [ "$expected" = refused ] && [ "$created" -le "$epoch" ] && continue # the release's time is its day's last second
    key=$work/$created
    mkdir -p "$key"
    "$here/../artifacts/make_openpgp_key.sh" "$key" "made at $created" "$(date -u -d "@$created" +%Y%m%dT%H%M%S)"
    rm -rf "$output"
    if "$here/../../packaging/release" --openpgp-key "$key/key.asc" --preset default \
        --openpgp-passphrase-file "$key/passphrase" "$output" >"$key/release.log" 2>&1; then
        outcome=made
    else
        outcome=refused
    fi
    result=""
    if [ "$outcome" != "$expected" ]; then
        result="$outcome, expected $expected: $(tail -n 1 "$key/release.log")"
    elif [ "$outcome" = refused ]; then
        grep -q "^release: .* was made at .*, after the release's date" "$key/release.log" ||
            result="refused, but not for the key's date: $(tail -n 1 "$key/release.log")"
        leftovers=$(find "$(dirname "$output")" -maxdepth 1 -name ".$(basename "$output").partial.*")
        [ ! -e "$output" ] && [ -z "$leftovers" ] || result="refused, but left behind: $output $leftovers"
    else
        # What a user verifies: the checksums' and the apt repository's signatures, by that key.
        mkdir -m 700 "$key/gnupg"
        gpg --homedir "$key/gnupg" --batch --quiet --dearmor <"$key/public.asc" >"$key/public.gpg"
        for signed in "SHA256SUMS.asc SHA256SUMS" "apt/dists/stable/InRelease"; do
            # shellcheck disable=SC2086 # the signature, and the file it signs where detached
            (cd "$output" && gpgv --keyring "$key/public.gpg" $signed) >"$key/gpgv.log" 2>&1 ||
                result="made, but gpgv refuses ${signed%% *}: $(grep -m1 -v '^gpgv: *using' "$key/gpgv.log")"
        done
    fi
    if [ -z "$result" ]; then
        echo "ok   a key $what ($(date -u -d "@$created" '+%F %T')): $outcome"
    else
        echo "FAIL a key $what ($(date -u -d "@$created" '+%F %T')): $result" >&2
        failures=$((failures + 1))
    fi
done <<<"$cases"
rm -rf "$output"
[ "$failures" -eq 0 ] || { echo "check_release_late_key: $failures cases failed" >&2; exit 1; }
echo "check_release_late_key: the release's time, $(date -u -d "@$epoch" '+%F %T UTC'), is the newest a key may be"
