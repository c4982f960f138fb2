#!/bin/sh
# SPDX-License-Identifier: MIT
# The multi-architecture image pushed to a registry as the README says (its `skopeo copy --all`
# command, REGISTRY a local registry: Debian's docker-registry on 127.0.0.1, its storage in the
# work folder, stopped at the end), then pulled back by podman for linux/amd64 and linux/arm64:
# the registry's index must list the archive's images, platform for platform, and each pull
# must give the image that the archive's index names for that platform, of that platform.
# usage: check_image_push.sh INDEX-ARCHIVE WORK-PARENT
set -eu
index=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# shellcheck source=SCRIPTDIR/artifact_check.sh
. "$(dirname "$0")/artifact_check.sh"
mkdir -p "$2"
work_folder "$(cd "$2" && pwd)"
# The registry must not outlive a check whose reader has gone either.
trap 'exit 1' HUP PIPE INT TERM
source_dir=$(cd "$here/../.." && pwd)
version=$(basename "$index" .oci.tar)
version=${version#temp-template-}

# shellcheck source=SCRIPTDIR/podman_private.sh
. "$here/podman_private.sh"
registry_pid=
cleanup_first() {
    if [ -n "$registry_pid" ]; then
        kill "$registry_pid" 2>/dev/null || true
        wait "$registry_pid" 2>/dev/null || true
    fi
    podman_private_cleanup
}

# The entries of the image index at the TRANSPORT:REFERENCE that skopeo reads, one a line,
# sorted: "OS/ARCHITECTURE[/VARIANT] DIGEST".
index_entries() { # REFERENCE
    skopeo inspect --tls-verify=false --raw "$1" | python3 -c '
import json, sys
index = json.load(sys.stdin)
for entry in index.get("manifests", []):
    platform = entry.get("platform", {})
    name = "/".join(filter(None, [platform.get("os"), platform.get("architecture"), platform.get("variant")]))
    print(name, entry["digest"])' | LC_ALL=C sort
}
expected=$(index_entries "oci-archive:$index")
[ -n "$expected" ] || fail "$index holds no image index"

# The registry, on a port nothing else holds, with nothing of the system's configuration.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
registry=127.0.0.1:$port
cat >"$work/registry.yml" <<EOF
version: 0.1
log:
  level: error
  accesslog:
    disabled: true
storage:
  filesystem:
    rootdirectory: $work/registry
http:
  addr: $registry
EOF
docker-registry serve "$work/registry.yml" >"$work/registry.log" 2>&1 &
registry_pid=$!
for _ in $(seq 100); do
    curl -fs "http://$registry/v2/" >/dev/null 2>&1 && break
    kill -0 "$registry_pid" 2>/dev/null || fail "docker-registry did not start: $(cat "$work/registry.log")"
    sleep 0.1
done
curl -fs "http://$registry/v2/" >/dev/null || fail "docker-registry does not answer on $registry"

# The users' documents' one command, as it stands, the archive's name its own and the
# placeholders filled in; and, as this registry speaks plain HTTP where a user's speaks HTTPS,
# told not to ask for TLS (skopeo reads no settings that would say so for one registry).
push=$(grep -h '^skopeo copy ' "$source_dir/README.md" "$source_dir"/docs/*.md)
[ "$(printf '%s\n' "$push" | grep -c .)" = 1 ] ||
    fail "the README and docs/ show not one block line of skopeo copy: $push"
push=$(printf '%s\n' "$push" | sed -e "s|oci-archive:temp-template-VERSION\.oci\.tar|oci-archive:$index|" \
    -e "s|REGISTRY|$registry|" -e "s|VERSION|$version|g")
push="skopeo copy --dest-tls-verify=false ${push#skopeo copy }"
sh -c "$push" >"$work/push.log" 2>&1 || { cat "$work/push.log" >&2; fail "the README's push failed: $push"; }
echo "pushed as the README says: $push"

image_name=$registry/temp-template
image=$image_name:$version
pushed=$(index_entries "docker://$image")
[ "$pushed" = "$expected" ] ||
    fail "the registry's index for $image lists \"$pushed\", the archive's \"$expected\""
echo "the registry's index lists the archive's $(echo "$expected" | wc -l) images"

podman_private_setup
for platform in linux/amd64 linux/arm64; do
    digest=$(echo "$expected" | awk -v platform="$platform" '$1 == platform { print $2 }')
    [ -n "$digest" ] || fail "the archive's index has no image for $platform"
    id=$(podman_private pull --quiet --tls-verify=false --platform "$platform" "$image" 2>"$work/pull.log") ||
        { cat "$work/pull.log" >&2; fail "podman pull --platform $platform $image failed"; }
    # The image is its configuration, which names its layers: the one of the index's manifest.
    config=$(python3 - "$index" "$digest" <<'PY'
import json, sys, tarfile
with tarfile.open(sys.argv[1]) as archive:
    blobs = {member.name.removeprefix("./"): member for member in archive.getmembers()}
    manifest = json.load(archive.extractfile(blobs["blobs/sha256/" + sys.argv[2].split(":")[1]]))
print(manifest["config"]["digest"])
PY
    ) || fail "$index: no manifest $digest"
    pulled=$(podman_private image inspect --format 'sha256:{{.Id}} {{.Os}}/{{.Architecture}}' "$id")
    expect "podman pull --platform $platform gave" "$pulled" "$config $platform"
    podman_private image inspect --format '{{range .RepoDigests}}{{println .}}{{end}}' "$id" |
        grep -qxF "$image_name@$digest" || fail "podman pull --platform $platform: not from the manifest $digest"
    echo "podman pull --platform $platform: the manifest $digest, the index's for it, and its image"
done
