#!/bin/bash
# SPDX-License-Identifier: MIT
# Signing configured by environment variables, under the new names (TEMP_TEMPLATE_SIGN_*) and
# the old (FIXED_OUTPUT_SIGN_*, with a deprecation message): what cpack is handed, relative
# paths taken from the source tree. Configures PRESET in WORK-DIR/PREFIX without its tests.
# usage: check_signing_settings.sh PRESET WORK-DIR   (from the top of a clone)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $(basename "$0") PRESET WORK-DIR" >&2; exit 2; }
preset=$1 work=$2
for prefix in TEMP_TEMPLATE FIXED_OUTPUT; do
    settings=$work/$prefix
    rm -rf "$settings"
    mkdir -p "$settings"
    env "${prefix}_SIGN_CERTIFICATE=signing/cert.pem" "${prefix}_SIGN_KEY=/signing/key.pem" \
        "${prefix}_SIGN_PASSPHRASE_FILE=passphrase" "${prefix}_SIGN_TIMESTAMP_URL=http://127.0.0.1:9" \
        cmake --preset "$preset" -B "$settings" -DTEMP_TEMPLATE_BUILD_TESTS=OFF >"$settings/configure.log" 2>&1
    for expected in "CERTIFICATE \"$PWD/signing/cert.pem\"" 'KEY "/signing/key.pem"' \
        "PASSPHRASE_FILE \"$PWD/passphrase\"" 'TIMESTAMP_URL "http://127.0.0.1:9"'; do
        grep -qF "set(CPACK_TEMP_TEMPLATE_SIGN_$expected)" "$settings/CPackConfig.cmake" ||
            { echo "${prefix}_SIGN_*: cpack is not handed $expected" >&2; exit 1; }
    done
    if [ "$prefix" = FIXED_OUTPUT ] && ! grep -q 'FIXED_OUTPUT_SIGN_CERTIFICATE is now' "$settings/configure.log"; then
        echo "FIXED_OUTPUT_SIGN_*: no deprecation message" >&2
        exit 1
    fi
    echo "${prefix}_SIGN_*: handed to cpack"
done
