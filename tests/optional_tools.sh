# SPDX-License-Identifier: MIT
# Sourced by the checks that need tools a minimal system lacks. Without one of them a check
# is skipped (exit 77, which ctest reports as skipped) and says what to install; under CI,
# which installs everything, a missing tool is a failure instead.
# usage: require_tools COMMAND:DEBIAN-PACKAGE...
require_tools() {
    missing=""
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null 2>&1 || missing="$missing ${tool%%:*} (package ${tool#*:})"
    done
    [ -z "$missing" ] && return 0
    if [ -n "${CI:-}" ]; then
        echo "missing under CI:$missing" >&2
        exit 1
    fi
    echo "skipped: needs$missing"
    exit 77
}
