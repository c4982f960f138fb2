#!/bin/bash
# SPDX-License-Identifier: MIT
# Configures the default preset with compilers that can and cannot link libc++ statically, and
# holds what the user sees to a table: where none can, the build falls back to libstdc++ and
# warns once, in the words below, instead of failing or linking a runtime it was not told;
# where one can, or libstdc++ is asked for, no warning at all. BUILD-DIR is the g++ case's,
# for CI to build and test; the others' lie beside it.
# usage: check_runtime_fallback.sh BUILD-DIR   (from the top of a clone)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $(basename "$0") BUILD-DIR" >&2; exit 2; }
# shellcheck source=tests/artifacts/artifact_check.sh
. "$(dirname "$0")/artifacts/artifact_check.sh"
mkdir -p "$(dirname "$1")"

# The warning as CMake shows it, its wrapped lines joined: a decision, so a literal.
fallback_warning="No clang++ that links libc++ statically (Debian packages clang, libc++-dev, libc++abi-dev): linking libstdc++, whose start-up takes about 40,000 more instructions and some more page faults"

# Every warning of a configure's output, one line each: its text, its lines joined.
warnings_of() { # LOG
    awk '/^CMake Warning/ { if (text != "") print text; text = ""; inside = 1; next }
        inside && /^  [^ ]/ { line = $0; sub(/^  /, "", line); text = text (text == "" ? "" : " ") line; next }
        inside { inside = 0; if (text != "") print text; text = "" }
        END { if (text != "") print text }' "$1"
}

# case: build folder (BUILD-DIR, or beside it) | configure arguments | the runtime it reports | warns (yes or no)
while IFS='|' read -r folder arguments runtime warns; do
    read -r folder <<<"$folder"
    read -ra arguments <<<"$arguments"
    read -r runtime <<<"$runtime"
    read -r warns <<<"$warns"
    [ -n "$folder" ] || continue
    build=$1${folder#BUILD-DIR}
    rm -rf "$build"
    # What the user sees: standard output and error as one.
    cmake --preset default -B "$build" "${arguments[@]}" >"$build.log" 2>&1 ||
        { cat "$build.log" >&2; fail "$build: configure failed"; }
    cat "$build.log"
    grep -qxF -- "-- Static programs: C++ runtime $runtime" "$build.log" ||
        fail "$build (${arguments[*]}): no line '-- Static programs: C++ runtime $runtime'"
    warnings=$(warnings_of "$build.log")
    if [ "$warns" = yes ]; then
        [ "$warnings" = "$fallback_warning" ] ||
            fail "$build (${arguments[*]}): warned '${warnings:-nothing}', not once '$fallback_warning'"
    else
        [ -z "$warnings" ] || fail "$build (${arguments[*]}): warned '$warnings', where nothing falls back"
    fi
    echo "$build (${arguments[*]}): runtime $runtime, warning: $warns, as it should"
done <<'EOF'
BUILD-DIR          | -DCMAKE_CXX_COMPILER=g++                                                | libstdc++ | yes
BUILD-DIR-no-libc++| -DCMAKE_CXX_COMPILER=clang++ -DTEMP_TEMPLATE_LIBCXX_STATIC_LINKS=OFF    | libstdc++ | yes
BUILD-DIR-libc++   | -DCMAKE_CXX_COMPILER=clang++                                            | libc++    | no
BUILD-DIR-libstdc++| -DCMAKE_CXX_COMPILER=g++ -DTEMP_TEMPLATE_LIBCXX=OFF                     | libstdc++ | no
EOF
