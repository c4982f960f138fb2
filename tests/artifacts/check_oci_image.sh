#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the container image (an OCI archive) and checks it: its platform and labels, that it
# holds the two programs, their licence texts and the notices and nothing else, the programs'
# ELF header against the platform, and the black-box suite on its programs (under EMULATOR
# for another architecture). For this machine's architecture it also loads the archive with
# podman and runs both programs in a container, with podman's storage and settings in a
# folder of the build tree that is removed afterwards.
# usage: check_oci_image.sh BUILD_DIR IMAGE DEBIAN_ARCHITECTURE OCI_ARCHITECTURE OCI_VARIANT
#            VERSION BLACK_BOX_TESTS [EMULATOR...]        (OCI_VARIANT - for none)
set -eu
build_dir=$1
image=$2
debian_architecture=$3
oci_architecture=$4
oci_variant=$5
[ "$oci_variant" != - ] || oci_variant=""
version=$6
suite=$7
shift 7
# shellcheck source=SCRIPTDIR/artifact_check.sh
. "$(dirname "$0")/artifact_check.sh"
work_folder "$build_dir"
# shellcheck source=SCRIPTDIR/podman_private.sh
. "$(dirname "$0")/podman_private.sh"
cleanup_first() { podman_private_cleanup; }

cmake --build "$build_dir" --target temp_template_oci_image >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fail "the image did not build"; }

# Platform and labels, as skopeo reads them from the image's configuration.
inspect() { # TEMPLATE
    skopeo inspect --format "$1" "oci-archive:$image"
}
configuration() { # TEMPLATE
    skopeo inspect --config --format "$1" "oci-archive:$image"
}
platform=$(configuration '{{.OS}}/{{.Architecture}}/{{.Variant}}')
expect platform "$platform" "linux/$oci_architecture/$oci_variant"
for label in version licenses revision created title; do
    value=$(configuration "{{index .Config.Labels \"org.opencontainers.image.$label\"}}")
    [ -n "$value" ] && [ "$value" != "<no value>" ] || fail "no label org.opencontainers.image.$label"
    echo "org.opencontainers.image.$label: $value"
done
label() { # NAME
    configuration "{{index .Config.Labels \"org.opencontainers.image.$1\"}}"
}
[ "$(label version)" = "$version" ] || fail "the version label is not $version"
[ "$(label title)" = temp-template ] || fail "the title label is not temp-template"
# The commit the image is built from, as git names it: with -dirty where tracked files differ
# from it; unknown outside a git checkout (the source package).
source_dir=$(cd "$here/../.." && pwd)
revision=unknown
if command -v git >/dev/null && [ -e "$source_dir/.git" ]; then
    revision=$(git -C "$source_dir" rev-parse HEAD)
    [ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ] || revision=$revision-dirty
fi
[ "$(label revision)" = "$revision" ] || fail "the revision label is $(label revision), not $revision"
# Dated as the release, the image and every file of it.
created=$(date -u -d "@$("$here/../release_epoch.sh")" +%Y-%m-%dT%H:%M:%SZ)
[ "$(label created)" = "$created" ] || fail "the created label is $(label created), not $created"
# The licence of this project's code, whatever runtimes the programs carry.
case " $(label licenses) " in
    "MIT "* | *" MIT "*) ;;
    *) fail "the licenses label $(label licenses) does not name MIT" ;;
esac
[ "$(configuration '{{.Config.Env}}')" = "[PATH=/usr/bin]" ] ||
    fail "environment $(configuration '{{.Config.Env}}'), expected PATH=/usr/bin alone"

# One layer, holding these and nothing else, all owned by root.
[ "$(inspect '{{len .Layers}}')" = 1 ] || fail "layers: $(inspect '{{.Layers}}'), expected one"
mkdir "$work/archive"
tar -xf "$image" -C "$work/archive"
# Every blob is what its name says, the layer unpacked too.
(cd "$work/archive/blobs/sha256" && for blob in *; do echo "$blob  $blob"; done | sha256sum --check --quiet) ||
    fail "a blob's content does not match its digest"
layer="$work/archive/blobs/sha256/$(inspect '{{index .Layers 0}}' | sed 's/^sha256://')"
[ "$(configuration '{{index .RootFS.DiffIDs 0}}')" = "sha256:$(gzip -dc "$layer" | sha256sum | cut -d' ' -f1)" ] ||
    fail "the layer's diff_id is not the digest of its contents"
expected='usr/
usr/bin/
usr/bin/temp
usr/bin/template
usr/share/
usr/share/doc/
usr/share/doc/temp-template/
usr/share/doc/temp-template/THIRD-PARTY-NOTICES.md
usr/share/licenses/
usr/share/licenses/temp-template/
usr/share/licenses/temp-template/LGPL-2.1
usr/share/licenses/temp-template/LICENSE'
contents=$(tar -tzf "$layer" | LC_ALL=C sort)
[ "$contents" = "$expected" ] || { echo "$contents" >&2; fail "the image holds the above, expected: $expected"; }
newer=$(tar -tvzf "$layer" --full-time --utc | awk -v latest="$(echo "$created" | tr TZ ' ' | sed 's/ $//')" '$4 " " $5 > latest { print $6 }')
[ -z "$newer" ] || fail "files of the layer newer than $created: $newer"
owners=$(tar -tvzf "$layer" --numeric-owner | awk '{ print $2 }' | sort -u)
[ "$owners" = 0/0 ] || fail "owners in the layer: $owners"
cp "$layer" "$work/layer.tar.gz"
unpack "$work/layer.tar.gz" "$work/rootfs"
check_stripped "$work/rootfs/usr/bin/temp" "$work/rootfs/usr/bin/template"
for program in temp template; do
    check_architecture "$work/rootfs/usr/bin/$program" "$debian_architecture" "platform $platform, for"
done
# The variant of 32-bit ARM is the processor architecture the programs were built for.
if [ "$oci_architecture" = arm ]; then
    cpu=$(binary_facts arm-cpu "$work/rootfs/usr/bin/template") || exit 1
    [ "$cpu" = "$oci_variant" ] ||
        fail "platform $platform, yet the programs are built for ARM $cpu"
fi
echo "platform $platform, programs for $debian_architecture"

run_suite "$work/rootfs/usr/bin/temp" "$work/rootfs/usr/bin/template" "$@" "$suite"

# Another architecture's image cannot run in a container here without binfmt_misc.
[ $# -eq 0 ] || exit 0

podman_private_setup
if ! podman_private info >"$work/podman-info.log" 2>&1; then
    if [ -n "${CI:-}" ]; then
        cat "$work/podman-info.log" >&2
        fail "podman cannot run here"
    fi
    reason=$(tail -n 1 "$work/podman-info.log")
    [ -d /sys/fs/cgroup ] || reason="no cgroup file system at /sys/fs/cgroup ($reason)"
    skip "podman cannot run here: $reason"
fi
loaded=$(podman_private load --quiet --input "$image")
echo "$loaded"
name=${loaded#Loaded image: }
for case in "template:success" "temp:  "; do
    program=${case%%:*}
    podman_private run --rm --network none "$name" "$program" >"$work/out" 2>"$work/err" &&
        run_status=0 || run_status=$?
    printf '%s' "${case#*:}" >"$work/expected"
    cmp -s "$work/out" "$work/expected" && [ "$run_status" = 0 ] || {
        cat "$work/err" >&2
        fail "podman run $program: status $run_status, output '$(cat "$work/out")'"
    }
    echo "podman run $name $program: $(wc -c <"$work/out") bytes as expected, status 0"
done
