#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2154 # release: set by package_check_arguments
# A release's wheels and npm packages as users install them, offline, for every platform of
# its archives: check_wheels.sh and check_npm_packages.sh for each, its programs run under
# qemu-user or wine where it is not this machine's; check_npm_registry.sh over all of them;
# and the README's "From pip" and "From npm" blocks as pasted, in fresh folders holding the
# release's files. Nothing it starts outlives it (wine's prefix is stopped).
# usage: check_release_channels.sh RELEASE-DIR WORK-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
# shellcheck source=tests/harness.sh
. "$here/../harness.sh"
# shellcheck source=tests/packages/package_check_arguments.sh
. "$here/package_check_arguments.sh"
package_check_arguments "RELEASE-DIR WORK-DIR" "$@"
wine_prefix=$work/wine-prefix
cleanup_first() {
    ! command -v stop_registry_standin >/dev/null || stop_registry_standin
    "$source_dir/cmake/toolchains/stop-wine" "$wine_prefix"
}
cleanup_on_exit
host=$(dpkg --print-architecture)

shopt -s nullglob
archives=()
for archive in "$release"/archives/temp-template-*-linux-*.tar.gz "$release"/archives/temp-template-*-windows-*.zip; do
    case $archive in *-dynamic.tar.gz) continue ;; esac
    archives+=("$archive")
done
[ ${#archives[@]} -gt 0 ] || { echo "no archives in $release/archives" >&2; exit 1; }
for archive in "${archives[@]}"; do
    name=$(basename "$archive")
    platform=${name#temp-template-*-}
    platform=${platform%%.*}
    emulator=()
    case $platform in
    "linux-$host") ;;
    linux-*)
        qemu=$("$here/../../cmake/scripts/tables.py" linux-targets debian qemu | awk -v a="${platform#linux-}" '$1 == a { print $2 }')
        emulator=("qemu-$qemu-static")
        ;;
    windows-*) emulator=("$source_dir/cmake/toolchains/run-under-wine" "$wine_prefix") ;;
    esac
    echo "== $platform"
    "$here/check_wheels.sh" "$release/python" "$archive" "$work/$platform/wheel" "${emulator[@]}"
    "$here/check_npm_packages.sh" "$release/npm" "$archive" "$work/$platform/npm" "${emulator[@]}"
done
"$here/check_npm_registry.sh" "$release/npm" "$work/registry" "${archives[@]}"

# The README's block of SECTION, VERSION filled in.
readme_block() { # SECTION
    awk -v section="$1" '/^### / { inside = ($0 == "### " section) }
        inside && /^```sh$/ { grab = 1; next }
        grab && /^```$/ { exit }
        grab' "$source_dir/README.md" |
        sed "s/VERSION/$(basename "$release"/npm/temp-template-[0-9]*.tgz .tgz | sed 's/^temp-template-//')/g"
}
# shellcheck source=SCRIPTDIR/npm_install.sh
. "$here/npm_install.sh"
start_registry_standin "$work/registry-standin"
for section in "From pip" "From npm"; do
    folder=$work/readme-${section#From }
    mkdir -p "$folder"
    cp -r "$release/python" "$release/npm" "$folder/"
    block=$(readme_block "$section")
    [ -n "$block" ] || { echo "README: no block under $section" >&2; exit 1; }
    # The packages come from the release's files alone: npm's registry knows nothing and is
    # asked nothing, with npm's own retries and an empty cache.
    if (cd "$folder" && npm_config_registry=$standin_registry npm_config_cache=$folder.npm-cache \
        PIP_NO_INDEX=1 bash -euo pipefail -c "$block") >"$folder.log" 2>&1 &&
        [ "$(tail -n 1 "$folder.log")" = success ] && check_no_registry_request "README, $section,"; then
        echo "README, $section: passed, its program wrote success"
    else
        echo "README, $section: failed:" >&2
        cat "$folder.log" >&2
        exit 1
    fi
done
