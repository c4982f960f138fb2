#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The users' documents' blocks that install from an index, as pasted, each in a fresh folder,
# from the release's files served on 127.0.0.1, named as a user names an index of their own:
# pip's, the wheels as a simple index (PEP 503), by PIP_INDEX_URL; npm's, each package's
# document (its package.json, the tarball's address and digests) as a registry answers, by
# npm's registry setting. A block passes when its last line is "success".
# usage: check_index_blocks.sh RELEASE-DIR WORK-DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: check_index_blocks.sh RELEASE-DIR WORK-DIR" >&2; exit 2; }
# shellcheck source=tests/release/release_check_helpers.sh
. "$(dirname "$0")/release_check_helpers.sh"
release=$(cd "$1" && pwd)
rm -rf "$2" && mkdir -p "$2/index/simple/temp-template"
work=$(cd "$2" && pwd)
cp "$release"/python/*.whl "$work/index/simple/temp-template/"
mkdir -p "$work/index/npm/-"
cp "$release"/npm/*.tgz "$work/index/npm/-/"
/usr/bin/python3 - "$work/index/npm" <<'PYTHON'
import base64, glob, hashlib, json, os, sys, tarfile
registry = sys.argv[1]
for tarball in sorted(glob.glob(os.path.join(registry, "-", "*.tgz"))):
    with tarfile.open(tarball) as archive:
        manifest = json.load(archive.extractfile("package/package.json"))
    data = open(tarball, "rb").read()
    manifest["dist"] = {
        "tarball": "REGISTRY/-/" + os.path.basename(tarball),
        "shasum": hashlib.sha1(data).hexdigest(),
        "integrity": "sha512-" + base64.b64encode(hashlib.sha512(data).digest()).decode(),
    }
    document = {"name": manifest["name"], "dist-tags": {"latest": manifest["version"]},
                "versions": {manifest["version"]: manifest}}
    with open(os.path.join(registry, manifest["name"]), "w") as out:
        json.dump(document, out)
PYTHON
server=""
cleanup_first() { [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; } || true; }
cleanup_on_exit
serve "$work/index" "$work/server.log"
sed -i "s|REGISTRY/|http://127.0.0.1:$port/npm/|" "$work"/index/npm/temp-template*

# The blocks marked as this check's, over the README and the user document.
awk -v out="$work/block" '
    /^<!-- doc-test: script tests\/release\/check_index_blocks\.sh -->$/ { marked = 1; next }
    marked && /^```sh$/ { n++; grab = 1; marked = 0; printf "" > (out n); next }
    grab && /^```$/ { grab = 0; close(out n); next }
    grab { print > (out n) }
    { marked = 0 }' "${user_documents[@]}"
shopt -s nullglob
blocks=("$work"/block[0-9]*)
[ ${#blocks[@]} -gt 0 ] || { echo "no block is marked as this check's" >&2; exit 1; }
for block in "${blocks[@]}"; do
    folder=$block.run
    mkdir -p "$folder"
    # The index alone: no pip settings of this machine's, no other links to look in; npm's
    # cache a fresh one.
    if (cd "$folder" && env -u PIP_FIND_LINKS -u PIP_NO_INDEX PIP_CONFIG_FILE=/dev/null \
        PIP_INDEX_URL=http://127.0.0.1:$port/simple/ PIP_NO_CACHE_DIR=1 \
        npm_config_registry=http://127.0.0.1:$port/npm/ npm_config_cache=$folder.npm-cache \
        npm_config_userconfig=/dev/null npm_config_fetch_retries=0 npm_config_audit=false \
        npm_config_fund=false npm_config_update_notifier=false bash -euo pipefail "$block") >"$folder.log" 2>&1 && [ "$(tail -n 1 "$folder.log")" = success ]; then
        echo "passed, from the index: $(head -n 1 "$block")"
    else
        echo "failed: $(head -n 1 "$block")" >&2
        cat "$folder.log" >&2
        exit 1
    fi
done
