# SPDX-License-Identifier: MIT
# Writes container images as OCI archives (an OCI image layout in a tar file, as podman load
# and skopeo read them), with tar, gzip and CMake alone: no daemon, no container storage.
# Every time, owner and order in them is fixed, so one commit gives one digest.
#
# MODE image: one image of the files FILES (paths under ROOTFS; a folder is taken whole), for
# one platform. Its revision is the commit checked out in SOURCE_DIR, if it is a git checkout.
#   cmake -DMODE=image -DROOTFS=folder -DFILES=usr/bin/a;usr/share/b -DOUTPUT=image.oci.tar
#         -DARCHITECTURE=arm -DVARIANT=v7 -DVERSION=1.0.0 -DSOURCE_DIR=folder -DLICENCE=spdx
#         -DCREATED=epoch -DREF_NAME=name:tag -DTITLE=name -DURL=homepage -DDESCRIPTION=text
#         -P OciImage.cmake
# MODE index: one multi-architecture image over the images of several such archives, one per
# platform, of one name and time, which the index takes.
#   cmake -DMODE=index "-DIMAGES=a.oci.tar;b.oci.tar" -DOUTPUT=all.oci.tar -P OciImage.cmake
# Each archive gets its OUTPUT.sha256.
# CREATED, in seconds since 1970, is the time of every file in the archive and of the image.
cmake_minimum_required(VERSION 3.25)

set(manifest_type application/vnd.oci.image.manifest.v1+json)
set(index_type application/vnd.oci.image.index.v1+json)
set(config_type application/vnd.oci.image.config.v1+json)
set(layer_type application/vnd.oci.image.layer.v1.tar+gzip)

include("${CMAKE_CURRENT_LIST_DIR}/ReproducibleTar.cmake")
find_program(GZIP_EXECUTABLE NAMES gzip REQUIRED)

# A JSON string literal of TEXT.
function(json_string text result)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    set(${result} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Sets member KEY of the JSON object in VARIABLE to the string TEXT.
function(json_set_string variable key text)
    json_string("${text}" literal)
    string(JSON json SET "${${variable}}" "${key}" "${literal}")
    set(${variable} "${json}" PARENT_SCOPE)
endfunction()

# Stores FILE as a blob of LAYOUT; sets DESCRIPTOR to its descriptor of media type TYPE.
function(add_blob layout file type descriptor)
    file(SHA256 "${file}" digest)
    file(SIZE "${file}" size)
    file(MAKE_DIRECTORY "${layout}/blobs/sha256")
    file(COPY_FILE "${file}" "${layout}/blobs/sha256/${digest}")
    set(json "{}")
    json_set_string(json mediaType "${type}")
    json_set_string(json digest "sha256:${digest}")
    string(JSON json SET "${json}" size "${size}")
    set(${descriptor} "${json}" PARENT_SCOPE)
endfunction()

# Writes the layout's index.json, naming DESCRIPTOR REF_NAME, and tars the layout to OUTPUT.
function(write_archive layout descriptor)
    set(annotations "{}")
    json_set_string(annotations org.opencontainers.image.ref.name "${REF_NAME}")
    string(JSON descriptor SET "${descriptor}" annotations "${annotations}")
    set(index "{}")
    string(JSON index SET "${index}" schemaVersion 2)
    json_set_string(index mediaType "${index_type}")
    string(JSON index SET "${index}" manifests "[${descriptor}]")
    file(WRITE "${layout}/index.json" "${index}")
    file(WRITE "${layout}/oci-layout" [[{"imageLayoutVersion":"1.0.0"}]])
    reproducible_tar("${layout}" "${OUTPUT}.part" oci-layout index.json blobs)
    file(RENAME "${OUTPUT}.part" "${OUTPUT}")
    # Beside it, as beside every package: the line sha256sum --check reads.
    file(SHA256 "${OUTPUT}" digest)
    cmake_path(GET OUTPUT FILENAME name)
    file(WRITE "${OUTPUT}.sha256" "${digest}  ${name}\n")
endfunction()

set(work "${OUTPUT}.work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(layout "${work}/layout")

if(MODE STREQUAL "image")
    # The one layer: the files and the folders above them, owned by root.
    set(entries "")
    foreach(path IN LISTS FILES)
        if(IS_DIRECTORY "${ROOTFS}/${path}")
            file(GLOB_RECURSE below RELATIVE "${ROOTFS}" LIST_DIRECTORIES true "${ROOTFS}/${path}/*")
            list(APPEND entries ${below})
        elseif(NOT EXISTS "${ROOTFS}/${path}")
            message(FATAL_ERROR "${ROOTFS}/${path} does not exist")
        endif()
        while(NOT path STREQUAL "")
            list(APPEND entries "${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES entries)
    list(SORT entries)
    reproducible_tar("${ROOTFS}" "${work}/layer.tar" --no-recursion ${entries})
    file(SHA256 "${work}/layer.tar" diff_id)
    execute_process(COMMAND "${GZIP_EXECUTABLE}" -9 -n "${work}/layer.tar" COMMAND_ERROR_IS_FATAL ANY)
    add_blob("${layout}" "${work}/layer.tar.gz" "${layer_type}" layer)

    # The labels that registries and tools show: what it is, which version, from which commit.
    set(REVISION unknown)
    find_program(GIT_EXECUTABLE NAMES git)
    if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse HEAD
            OUTPUT_VARIABLE REVISION OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        # What is built is not that commit when tracked files have changed.
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain
                --untracked-files=no
            OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
        if(changes)
            string(APPEND REVISION -dirty)
        endif()
    endif()
    set(labels "{}")
    json_set_string(labels org.opencontainers.image.title "${TITLE}")
    json_set_string(labels org.opencontainers.image.description "${DESCRIPTION}")
    json_set_string(labels org.opencontainers.image.url "${URL}")
    json_set_string(labels org.opencontainers.image.version "${VERSION}")
    json_set_string(labels org.opencontainers.image.revision "${REVISION}")
    json_set_string(labels org.opencontainers.image.licenses "${LICENCE}")
    set(ENV{SOURCE_DATE_EPOCH} "${CREATED}") # string(TIMESTAMP) reads it
    string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)
    json_set_string(labels org.opencontainers.image.created "${created}")

    set(run "{}")
    string(JSON run SET "${run}" Env "[\"PATH=/usr/bin\"]")
    string(JSON run SET "${run}" Labels "${labels}")
    # The platform, in the configuration and, where an index looks for it, on the descriptor.
    set(platform "{}")
    json_set_string(platform architecture "${ARCHITECTURE}")
    json_set_string(platform os linux)
    if(VARIANT)
        json_set_string(platform variant "${VARIANT}")
    endif()
    set(config "${platform}")
    json_set_string(config created "${created}")
    string(JSON config SET "${config}" config "${run}")
    string(JSON config SET "${config}" rootfs "{\"type\": \"layers\", \"diff_ids\": [\"sha256:${diff_id}\"]}")
    file(WRITE "${work}/config.json" "${config}")
    add_blob("${layout}" "${work}/config.json" "${config_type}" config_descriptor)

    set(manifest "{}")
    string(JSON manifest SET "${manifest}" schemaVersion 2)
    json_set_string(manifest mediaType "${manifest_type}")
    string(JSON manifest SET "${manifest}" config "${config_descriptor}")
    string(JSON manifest SET "${manifest}" layers "[${layer}]")
    file(WRITE "${work}/manifest.json" "${manifest}")
    add_blob("${layout}" "${work}/manifest.json" "${manifest_type}" descriptor)
    string(JSON descriptor SET "${descriptor}" platform "${platform}")
    write_archive("${layout}" "${descriptor}")
elseif(MODE STREQUAL "index")
    # Every image's blobs, and an image index of their manifests, each with its platform.
    set(manifests "")
    set(platforms "")
    list(REMOVE_ITEM IMAGES "")
    foreach(image IN LISTS IMAGES)
        get_filename_component(name "${image}" NAME)
        set(unpacked "${work}/images/${name}")
        file(MAKE_DIRECTORY "${unpacked}")
        execute_process(COMMAND "${TAR_EXECUTABLE}" --extract --file "${image}" -C "${unpacked}"
            COMMAND_ERROR_IS_FATAL ANY)
        file(READ "${unpacked}/index.json" image_index)
        string(JSON count LENGTH "${image_index}" manifests)
        if(NOT count EQUAL 1)
            message(FATAL_ERROR "${image}: ${count} images, expected one")
        endif()
        string(JSON descriptor GET "${image_index}" manifests 0)
        string(JSON image_name GET "${descriptor}" annotations org.opencontainers.image.ref.name)
        file(TIMESTAMP "${unpacked}/index.json" image_created "%s" UTC) # tar keeps the time
        if(NOT DEFINED REF_NAME)
            set(REF_NAME "${image_name}")
            set(CREATED "${image_created}")
        elseif(NOT image_name STREQUAL REF_NAME OR NOT image_created STREQUAL CREATED)
            message(FATAL_ERROR "${image}: ${image_name} of ${image_created}, "
                "not ${REF_NAME} of ${CREATED} as the images before it")
        endif()
        string(JSON descriptor REMOVE "${descriptor}" annotations)
        string(JSON platform ERROR_VARIABLE no_platform GET "${descriptor}" platform)
        if(no_platform)
            message(FATAL_ERROR "${image}: its manifest names no platform")
        endif()
        if(platform IN_LIST platforms)
            message(FATAL_ERROR "${image}: a second image for the platform ${platform}")
        endif()
        list(APPEND platforms "${platform}")
        file(COPY "${unpacked}/blobs" DESTINATION "${layout}")
        list(APPEND manifests "${descriptor}")
    endforeach()
    list(JOIN manifests "," manifests)
    set(index "{}")
    string(JSON index SET "${index}" schemaVersion 2)
    json_set_string(index mediaType "${index_type}")
    string(JSON index SET "${index}" manifests "[${manifests}]")
    file(WRITE "${work}/index.json" "${index}")
    add_blob("${layout}" "${work}/index.json" "${index_type}" descriptor)
    write_archive("${layout}" "${descriptor}")
else()
    message(FATAL_ERROR "MODE must be image or index, not '${MODE}'")
endif()
file(REMOVE_RECURSE "${work}")
