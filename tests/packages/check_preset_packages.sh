#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The wheel or the npm packages of a build: its archive made by cpack, as the release makes
# it, then the wheel or the packages made from it by packaging/'s makers and installed as
# users install them: check_wheels.sh, check_npm_packages.sh, check_npm_registry.sh.
# usage: check_preset_packages.sh wheel|npm|npm-registry CPACK_CONFIG WORK-DIR [EMULATOR...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kind=$1 config=$2 work=$3
shift 3
python=${TEMP_TEMPLATE_PYTHON:-/usr/bin/python3}
packaging=$here/../../packaging
rm -rf "$work" && mkdir -p "$work/archive" "$work/made"
generator=TGZ
grep -q '^set(CPACK_SYSTEM_NAME "win' "$config" && generator=ZIP
cpack --config "$config" -G "$generator" -B "$work/archive" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
archive=$(find "$work/archive" -maxdepth 1 -name 'temp-template-*' \( -name '*.tar.gz' -o -name '*.zip' \))
case $kind in
wheel)
    "$python" "$packaging/python/make-wheel.py" "$archive" "$work/made"
    "$here/check_wheels.sh" "$work/made" "$archive" "$work/check" "$@"
    ;;
npm | npm-registry)
    version=$(basename "$archive" | sed 's/^temp-template-\([^-]*\)-.*/\1/')
    SOURCE_DATE_EPOCH=$("$here/../release_epoch.sh")
    export SOURCE_DATE_EPOCH
    "$python" "$packaging/npm/make-npm-package.py" platform "$archive" "$work/made"
    "$python" "$packaging/npm/make-npm-package.py" main "$version" "$work/made"
    if [ "$kind" = npm ]; then
        "$here/check_npm_packages.sh" "$work/made" "$archive" "$work/check" "$@"
    else
        "$here/check_npm_registry.sh" "$work/made" "$work/registry" "$archive"
    fi
    ;;
*) echo "usage: check_preset_packages.sh wheel|npm|npm-registry CPACK_CONFIG WORK-DIR [EMULATOR...]" >&2; exit 2 ;;
esac
