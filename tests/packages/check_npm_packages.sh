#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm packages of one platform as users install them with no registry reachable: the
# main package's and the platform's tarballs into a fresh folder, --os/--cpu naming the
# platform where it is not this machine's (EMULATOR given, qemu-user or wine, runs its
# programs). node_modules/.bin's commands must link to the archive's very programs; on this
# machine the module's node:test table runs; the failure cases run through
# node_modules/.bin/template. For an architecture Node.js has no name for, checks that the
# main package names no package for it.
# usage: check_npm_packages.sh TARBALLS-DIR ARCHIVE WORK-DIR [EMULATOR...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=${TEMP_TEMPLATE_PYTHON:-/usr/bin/python3}
# shellcheck source=SCRIPTDIR/archive_platform.sh
. "$here/archive_platform.sh"
# shellcheck source=SCRIPTDIR/npm_install.sh
. "$here/npm_install.sh"
# shellcheck source=tests/harness.sh
. "$here/../harness.sh"
fail_prefix="check_npm_packages: "
# shellcheck source=tests/packages/package_check_arguments.sh
. "$here/package_check_arguments.sh"
package_check_arguments "TARBALLS-DIR ARCHIVE WORK-DIR [EMULATOR...]" "$@"
shift "$arguments_read"
emulator=("$@")

archive_platform "$archive" "$work/archive"
shopt -s nullglob
main=("$tarballs"/temp-template-[0-9]*.tgz)
[ ${#main[@]} -eq 1 ] || fail "not one main package in $tarballs: ${main[*]}"
if [ "$npm_os" = - ]; then
    arch=$(basename "$archive" .tar.gz)
    tar -xzOf "${main[0]}" package/package.json | grep -q "linux-${arch##*-}" &&
        fail "the main package names a package for ${arch##*-}"
    echo "no npm package for ${arch##*-}, as Node.js has no name for it"
    exit 0
fi
package=temp-template-$npm_os-$npm_cpu
platform_tarball=("$tarballs/$package"-[0-9]*.tgz)
[ ${#platform_tarball[@]} -eq 1 ] || fail "not one $package in $tarballs"

# The registry knows nothing and must be asked nothing; the cache is the test's own and empty,
# so that the packages can come from nowhere but the tarballs.
install=$work/install
rm -rf "$install" "$work/npm-cache"
mkdir -p "$install"
cleanup_first() { stop_registry_standin; }
cleanup_on_exit
start_registry_standin "$work/registry" || exit 1
echo '{ "private": true }' >"$install/package.json"
# npm holds a dependency named on its command line to this machine's platform, whatever
# --os/--cpu say, and an optional one to theirs.
platform_options=()
[ ${#emulator[@]} -eq 0 ] || platform_options=(--save-optional --os "$npm_os" --cpu "$npm_cpu")
started=$(date +%s%N)
# --offline, as the README has it: else npm asks the registry for every other platform's
# package, to read its os and cpu, and waits out its retries where none answers.
(cd "$install" && npm install --offline --no-audit --no-fund --registry "$standin_registry" \
    --cache "$work/npm-cache" "${platform_options[@]}" "${main[0]}" "${platform_tarball[0]}" >"$work/npm.log" 2>&1) ||
    fail "npm install: $(tail -n 5 "$work/npm.log")"
took=$((($(date +%s%N) - started) / 1000000))
check_no_registry_request "npm install of the tarballs" || exit 1
check_npm_install "$install" "$package" || exit 1
echo "$(basename "${platform_tarball[0]}"): $(stat -c %s "${platform_tarball[0]}") bytes, with the main package" \
    "$(stat -c %s "${main[0]}") bytes, installed with no registry in $took ms; node_modules/.bin links to the archive's programs"
if [ ${#emulator[@]} -eq 0 ]; then
    expected=$("$here/../../cmake/scripts/tables.py" linux-targets npm | awk '$1 != "-" { printf "temp-template-linux-%s ", $1 }')
    INSTALL_DIR=$install PLATFORM_PACKAGE=$package EXPECTED_PACKAGES="${expected}temp-template-win32-ia32 temp-template-win32-x64" \
        node --test "$here/npm_module.test.js"
fi
"$python" "$here/failure_cases.py" template "$reference/template$suffix" "$install/node_modules/.bin/template" "${emulator[@]}"
