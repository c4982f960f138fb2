#!/bin/bash
# SPDX-License-Identifier: MIT
# Configures, builds and tests the consumer project in BUILD-DIR with CMAKE-ARGS: its own two
# tests run and pass, and none of the dependency's are among them.
# usage: check_consumer.sh BUILD-DIR CMAKE-ARGS...   (from the top of a clone)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $(basename "$0") BUILD-DIR CMAKE-ARGS..." >&2; exit 2; }
dir=$1
shift
cmake -S "$(dirname "$0")" -B "$dir" -G Ninja "$@"
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure --no-tests=error
tests=$(ctest --test-dir "$dir" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 2 ] || { echo "consumer: $tests tests, not its own 2" >&2; exit 1; }
