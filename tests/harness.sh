# SPDX-License-Identifier: MIT
# shellcheck shell=sh disable=SC2034 # sourced: sets what the checks use
# What every shell check shares, sourced by each (". tests/harness.sh"), as a test suite's
# init.sh serves its tests: failing with a message, at once or once the check has gone on to
# the end; skipping, as ctest counts a skip (status 77, SKIP_RETURN_CODE in
# tests/CMakeLists.txt); a work folder; and the cleanup when the check ends, however it ends.
# The EXIT trap is this file's alone (tests/check_shell_harness.sh holds that): a check with
# more to undo defines cleanup_first, which runs before the work folder is removed.
# Sets: work (the work folder, once work_folder has run), failures (what fail_later counted).
# A check may set fail_prefix, which begins every message of fail and fail_later.

failures=0

# Fails the check now, with MESSAGE on standard error.
fail() { # MESSAGE
    printf '%s\n' "${fail_prefix:-}$*" >&2
    exit 1
}

# Counts a failure and lets the check go on; finish, or a test of failures, ends it.
fail_later() { # MESSAGE
    printf '%s\n' "${fail_prefix:-}$*" >&2
    failures=$((failures + 1))
}

# fail_later for a place: "WHERE: MESSAGE".
fail_later_at() { # WHERE MESSAGE
    fail_later "$1: $2"
}

# Ends the check: status 1 if fail_later counted a failure, else 0.
finish() {
    [ "$failures" -eq 0 ] || exit 1
    exit 0
}

# Ends the check as skipped, saying why (what to install, what this system cannot do).
skip() { # REASON
    echo "skipped: $*"
    exit 77
}

# Fails with "WHAT ACTUAL, expected EXPECTED" unless they are the same.
expect() { # WHAT ACTUAL EXPECTED
    [ "$2" = "$3" ] || fail "$1 $2, expected $3"
}

# The work folder, under PARENT (default: the system's temporary folder), removed on exit.
work_folder() { # [PARENT]
    if [ -n "${1:-}" ]; then work=$(mktemp -d "$1/artifact-check.XXXXXX"); else work=$(mktemp -d); fi
    harness_work=$work
    cleanup_on_exit
}

# On exit, or when interrupted: cleanup_first, if the check defines it (given the status the
# check ends with; where it fails, so does the check), then the work folder's removal.
cleanup_on_exit() {
    trap 'harness_cleanup' EXIT
    trap 'exit 1' INT TERM HUP
}
harness_cleanup() {
    code=$?
    trap - EXIT
    if command -v cleanup_first >/dev/null 2>&1; then cleanup_first "$code" || code=1; fi
    [ -z "${harness_work:-}" ] || rm -rf "$harness_work"
    exit "$code"
}
