#!/bin/bash
# SPDX-License-Identifier: MIT
# Signing configured by environment variables (TEMP_TEMPLATE_SIGN_*): what cpack is handed,
# relative paths taken from the source tree. The names from before 1.0 are refused at
# configure (the test old_option_names). Configures PRESET in WORK-DIR without its tests.
# usage: check_signing_settings.sh PRESET WORK-DIR   (from the top of a clone)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $(basename "$0") PRESET WORK-DIR" >&2; exit 2; }
preset=$1 settings=$2
rm -rf "$settings"
mkdir -p "$settings"
env TEMP_TEMPLATE_SIGN_CERTIFICATE=signing/cert.pem TEMP_TEMPLATE_SIGN_KEY=/signing/key.pem \
    TEMP_TEMPLATE_SIGN_PASSPHRASE_FILE=passphrase TEMP_TEMPLATE_SIGN_TIMESTAMP_URL=http://127.0.0.1:9 \
    cmake --preset "$preset" -B "$settings" -DTEMP_TEMPLATE_BUILD_TESTS=OFF >"$settings/configure.log" 2>&1
for expected in "CERTIFICATE \"$PWD/signing/cert.pem\"" 'KEY "/signing/key.pem"' \
    "PASSPHRASE_FILE \"$PWD/passphrase\"" 'TIMESTAMP_URL "http://127.0.0.1:9"'; do
    grep -qF "set(CPACK_TEMP_TEMPLATE_SIGN_$expected)" "$settings/CPackConfig.cmake" ||
        { echo "TEMP_TEMPLATE_SIGN_*: cpack is not handed $expected" >&2; exit 1; }
done
echo "TEMP_TEMPLATE_SIGN_*: handed to cpack"
