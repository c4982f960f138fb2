#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm packages as users install them from a registry: a local one (verdaccio) on
# 127.0.0.1, in a folder of the test's own, stopped when the test ends; the platform packages
# published first, then the main package, as a publisher would. Then, for the platform of
# each ARCHIVE, `npm install temp-template` with --os/--cpu naming it, into a fresh folder:
# only that platform's package is installed, and node_modules/.bin links to the archive's
# very programs.
# usage: check_npm_registry.sh TARBALLS-DIR WORK-DIR ARCHIVE...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/archive_platform.sh
. "$here/archive_platform.sh"
# shellcheck source=SCRIPTDIR/npm_install.sh
. "$here/npm_install.sh"
# shellcheck source=tests/harness.sh
. "$here/../harness.sh"
fail_prefix="check_npm_registry: "
# shellcheck source=tests/packages/package_check_arguments.sh
. "$here/package_check_arguments.sh"
package_check_arguments "TARBALLS-DIR WORK-DIR ARCHIVE..." "$@"
shift "$arguments_read"
command -v verdaccio >/dev/null || skip "needs verdaccio (npm install -g verdaccio)"

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
registry=http://127.0.0.1:$port/
cat >"$work/verdaccio.yaml" <<YAML
storage: $work/storage
auth:
  htpasswd:
    file: $work/htpasswd
uplinks: {}
packages:
  '**':
    access: \$all
    publish: \$authenticated
listen: 127.0.0.1:$port
log: { type: file, path: $work/verdaccio.log, level: warn }
YAML
verdaccio --config "$work/verdaccio.yaml" >"$work/verdaccio.out" 2>&1 &
server=$!
cleanup_first() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
cleanup_on_exit
for _ in $(seq 100); do
    curl -fs "$registry-/ping" >/dev/null 2>&1 && break
    kill -0 "$server" 2>/dev/null || fail "verdaccio did not start: $(cat "$work/verdaccio.out")"
    sleep 0.2
done

# A throw-away user of this registry; its token goes to the test's own npm settings, never on
# a command line.
npmrc=$work/npmrc
printf 'registry=%s\nfetch-retries=0\ncache=%s\n' "$registry" "$work/npm-cache" >"$npmrc"
curl -fs -X PUT -H 'Content-Type: application/json' --data-binary @- \
    "$registry-/user/org.couchdb.user:publisher" >"$work/user.json" <<JSON
{ "name": "publisher", "password": "throw-away-$port" }
JSON
token=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["token"])' "$work/user.json")
printf '//127.0.0.1:%s/:_authToken=%s\n' "$port" "$token" >>"$npmrc"

shopt -s nullglob
main=("$tarballs"/temp-template-[0-9]*.tgz)
[ ${#main[@]} -eq 1 ] || fail "not one main package in $tarballs"
for tarball in "$tarballs"/temp-template-*-*-[0-9]*.tgz "${main[0]}"; do
    npm publish --userconfig "$npmrc" "$tarball" >>"$work/publish.log" 2>&1 ||
        fail "npm publish $(basename "$tarball"): $(tail -n 5 "$work/publish.log")"
done
echo "published to a registry on 127.0.0.1: $(cd "$tarballs" && echo temp-template-*.tgz)"

for archive in "$@"; do
    archive_platform "$archive" "$work/archive"
    [ "$npm_os" != - ] || continue
    package=temp-template-$npm_os-$npm_cpu
    install=$work/install-$npm_os-$npm_cpu
    mkdir -p "$install"
    echo '{ "private": true }' >"$install/package.json"
    started=$(date +%s%N)
    (cd "$install" && npm install --userconfig "$npmrc" --no-audit --no-fund --os "$npm_os" --cpu "$npm_cpu" \
        temp-template >"$work/install.log" 2>&1) || fail "npm install for $package: $(tail -n 5 "$work/install.log")"
    took=$((($(date +%s%N) - started) / 1000000))
    check_npm_install "$install" "$package" || exit 1
    echo "--os $npm_os --cpu $npm_cpu: $package alone, installed from the registry in $took ms; node_modules/.bin links to the archive's programs"
done
