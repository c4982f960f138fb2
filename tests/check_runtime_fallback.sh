#!/bin/bash
# SPDX-License-Identifier: MIT
# Configures the default preset in BUILD-DIR with g++, which cannot link libc++: the build
# falls back to libstdc++ and says so, instead of failing or linking a runtime it was not told.
# usage: check_runtime_fallback.sh BUILD-DIR   (from the top of a clone)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $(basename "$0") BUILD-DIR" >&2; exit 2; }
mkdir -p "$(dirname "$1")"
cmake --preset default -B "$1" -DCMAKE_CXX_COMPILER=g++ | tee "$1.log"
grep -q 'C++ runtime libstdc++' "$1.log" || { echo "$1: no fallback to libstdc++ reported" >&2; exit 1; }
