#!/bin/sh
# SPDX-License-Identifier: MIT
# The signed .zip, checked as check_windows_zip.sh checks the unsigned one: signed with a
# throw-away certificate whose key has a passphrase, once without and once with a timestamp
# countersignature from a throw-away authority on loopback.
# usage: check_signing.sh PYTHON TIMESTAMP_SERVER CHECK_WINDOWS_ZIP_ARGUMENT...
set -eu
here=$(cd "$(dirname "$0")" && pwd)
python=$1
timestamp_server=$2
shift 2
# shellcheck source=tests/harness.sh
. "$here/../harness.sh"
work_folder
signer=$work
cleanup_first() { kill "$(cat "$signer/timestamp_server.pid" 2>/dev/null)" 2>/dev/null || true; }

url=$("$here/make_test_signer.sh" "$signer" "$python" "$timestamp_server")
"$here/check_windows_zip.sh" -s "$signer" "$@"
"$here/check_windows_zip.sh" -s "$signer" -t "$url" "$@"
