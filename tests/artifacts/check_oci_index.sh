#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks a multi-architecture image (an OCI archive holding an image index) against the
# images it was made of: one entry for each, naming the platform (os, architecture, variant)
# of the image's configuration, and for each image's platform the index gives that image.
# usage: check_oci_index.sh INDEX IMAGE...
set -eu
index=$1
shift
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"

raw=$(skopeo inspect --raw "oci-archive:$index")
echo "$raw" | grep -q '"mediaType" : "application/vnd.oci.image.index.v1+json"' ||
    fail "$index holds no image index"
entries=$(echo "$raw" | grep -c '"mediaType" : "application/vnd.oci.image.manifest.v1+json"')
[ "$entries" = $# ] || fail "$index: $entries images, expected $#"

# The platform that the index names for the manifest DIGEST, as OS/ARCHITECTURE/VARIANT; read
# from the form that packaging/scripts/OciImage.cmake writes, one member a line.
entry_platform() { # DIGEST
    echo "$raw" | awk -v digest="$1" '
        { gsub(/[",]/, "") }
        $1 == "digest" { found = ($3 == digest) }
        found && $1 == "os" { os = $3 }
        found && $1 == "architecture" { architecture = $3 }
        found && $1 == "variant" { variant = $3 }
        END { print os "/" architecture "/" variant }'
}

for image in "$@"; do
    platform=$(skopeo inspect --config --format '{{.OS}}/{{.Architecture}}/{{.Variant}}' \
        "oci-archive:$image")
    manifest=sha256:$(skopeo inspect --raw "oci-archive:$image" | sha256sum | cut -d' ' -f1)
    [ "$(entry_platform "$manifest")" = "$platform" ] ||
        fail "the index names $(entry_platform "$manifest") for $(basename "$image"), which is $platform"
    os=${platform%%/*}
    architecture=${platform#*/}
    architecture=${architecture%/*}
    variant=${platform##*/}
    choose="--override-os $os --override-arch $architecture ${variant:+--override-variant $variant}"
    # What the index gives for that platform: the image's very configuration and layers.
    for what in "--config --raw" "--format {{.Layers}}"; do
        chosen=$(skopeo inspect $choose $what "oci-archive:$index")
        expected=$(skopeo inspect $what "oci-archive:$image")
        [ "$chosen" = "$expected" ] ||
            fail "for $platform the index gives another image than $(basename "$image")"
    done
    echo "${platform%/}: $(basename "$image")"
done
