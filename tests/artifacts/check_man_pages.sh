#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless each page's title line names its program, section 1, the date of the
# changelog's top entry (or of SOURCE_DATE_EPOCH, which the build took instead when set) and
# "temp-template VERSION", unless its EXIT STATUS lists the statuses 0 and 1 alone, unless its
# ENVIRONMENT, as man shows it, says what the program's ELF headers say of a loader (a program
# that names an interpreter starts under the dynamic loader, whose variables the page names; one
# that names none has no loader, and the page says so), and unless man, with its warnings on,
# has nothing to say about it.
# usage: check_man_pages.sh VERSION CHANGELOG PAGE=PROGRAM...
set -u
version=$1
changelog=$2
shift 2
status=0
# The loader's variables that run other code in the program or replace its output (ld.so(8)).
loader_variables="LD_PRELOAD LD_LIBRARY_PATH LD_SHOW_AUXV LD_TRACE_LOADED_OBJECTS"
for pair in "$@"; do
    page=${pair%%=*}
    program=${pair#*=}
    if ! readelf --file-header "$program" >/dev/null; then
        status=1
        continue
    fi
    interpreter=$(readelf --program-headers --wide "$program" |
        sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p')
    environment=$(MANWIDTH=1000 man --nh --nj -E UTF-8 -l "$page" 2>/dev/null |
        awk '/^ENVIRONMENT$/ { on = 1; next } /^[A-Z]/ { on = 0 } on' | tr -s ' \t\n' '   ')
    wrong=
    if [ -n "$interpreter" ]; then
        for variable in $loader_variables ld.so\(8\); do
            case $environment in *"$variable"*) ;; *) wrong="$wrong, does not name $variable" ;; esac
        done
        case $environment in *"no dynamic loader"*) wrong="$wrong, says there is no dynamic loader" ;; esac
        what="starts under $interpreter"
    else
        case $environment in *"no dynamic loader"*) ;; *) wrong="$wrong, does not say there is no dynamic loader" ;; esac
        case $environment in *LD_*) wrong="$wrong, names a loader's variable" ;; esac
        what="names no interpreter"
    fi
    if [ -n "$wrong" ]; then
        printf '%s: %s, and ENVIRONMENT%s:\n %s\n' "$page" "$program $what" "$wrong" "$environment" >&2
        status=1
    fi
done
# The pages alone, for the checks below.
for pair in "$@"; do
    set -- "$@" "${pair%%=*}"
    shift
done
epoch=$("$(dirname "$0")/../release_epoch.sh" "$changelog") || exit 1
date=$(date -u -d "@$epoch" +%Y-%m-%d)
for page in "$@"; do
    name=$(basename "$page" .1 | tr '[:lower:]' '[:upper:]')
    expected=".TH $name 1 $date \"temp-template $version\" \"User Commands\""
    title=$(grep -m 1 '^\.TH ' "$page")
    if [ "$title" != "$expected" ]; then
        printf '%s: title line\n  %s\nexpected\n  %s\n' "$page" "$title" "$expected" >&2
        status=1
    fi
done
# The statuses a page lists are those the black-box suite asserts: 0 for the text written,
# 1 for a failed write; none other.
for page in "$@"; do
    statuses=$(awk '/^\.SH / { in_section = ($0 == ".SH EXIT STATUS"); next }
        in_section && tagged && /^\.B [0-9]+$/ { print $2 } { tagged = in_section && /^\.TP/ }' "$page" |
        tr '\n' ' ')
    if [ "$statuses" != "0 1 " ]; then
        printf '%s: EXIT STATUS lists the statuses %s, expected 0 and 1\n' "$page" "${statuses:-none}" >&2
        status=1
    fi
done
for page in "$@"; do
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        printf '%s:\n%s\n' "$page" "$warnings" >&2
        status=1
    fi
done
exit "$status"
