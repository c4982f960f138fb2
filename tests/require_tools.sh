#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a check that needs tools a minimal system lacks. Without one of them the check is
# skipped (exit 77, which ctest reports as skipped) and says what to install; under CI, which
# installs everything, a missing tool is a failure instead. Configure lists the same
# (temp_template_add_tool_test in tests/CMakeLists.txt).
# usage: require_tools.sh COMMAND:DEBIAN-PACKAGE... -- CHECK [ARGUMENT...]
#   COMMAND may be python3/MODULE: a module that the checks' Python must import (TEMP_TEMPLATE_PYTHON,
#   as configure found it; python3 without it).
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/harness.sh"
missing=""
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    tool=${1%%:*}
    case $tool in
        python3/*) "${TEMP_TEMPLATE_PYTHON:-python3}" -c "import ${tool#*/}" >/dev/null 2>&1 ;;
        *) command -v "$tool" >/dev/null 2>&1 ;;
    esac || missing="$missing $tool (package ${1#*:})"
    shift
done
[ $# -gt 0 ] || { echo "usage: require_tools.sh COMMAND:PACKAGE... -- CHECK [ARGUMENT...]" >&2; exit 2; }
shift
if [ -n "$missing" ]; then
    [ -z "${CI:-}" ] || fail "missing under CI:$missing"
    skip "needs$missing"
fi
exec "$@"
