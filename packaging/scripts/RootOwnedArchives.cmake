# SPDX-License-Identifier: MIT
# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it made. CMake's archive writer
# records each staged file's owner, that is whoever ran cpack, and the modes that their umask
# gave to what cpack made itself: each .tar.gz is written again, owned by 0:0, with the modes
# 0644 and 0755, in name order, every file at the release's time; each .deb's members, whose
# ar headers carry cpack's umask, are given the mode 0644; and in each .zip, the owner that the
# Unix extra field of every entry records is made 0:0.
include("${CMAKE_CURRENT_LIST_DIR}/ReproducibleTar.cmake")
find_program(GZIP_EXECUTABLE NAMES gzip REQUIRED)
set(CREATED "$ENV{SOURCE_DATE_EPOCH}")
# ar(5): an 8-byte magic, then each member's 60-byte header, its mode at 40 in 8 bytes, its
# size at 48 in 10, and its data padded to an even length.
function(ar_members_0644 package)
    file(SIZE "${package}" total)
    file(WRITE "${package}.mode" "100644  ")
    set(offset 8)
    while(offset LESS total)
        file(READ "${package}" header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        math(EXPR mode_offset "${offset} + 40")
        execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_offset} conv=notrunc status=none
            INPUT_FILE "${package}.mode" COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
    endwhile()
    file(REMOVE "${package}.mode")
endfunction()

# The Info-ZIP Unix field "ux" (0x7875), version 1, as libarchive writes it: a 4-byte uid and
# a 4-byte gid, in each local header and again in the central directory.
function(zip_owners_0 package)
    file(READ "${package}" hex HEX)
    execute_process(COMMAND printf "\\0\\0\\0\\0" OUTPUT_FILE "${package}.zero")
    set(searched 0)
    while(TRUE)
        string(SUBSTRING "${hex}" ${searched} -1 rest)
        string(FIND "${rest}" "75780b000104" at)
        if(at EQUAL -1)
            break()
        endif()
        math(EXPR at "${searched} + ${at}")
        math(EXPR searched "${at} + 2")
        math(EXPR odd "${at} % 2")
        if(odd)
            continue()
        endif()
        math(EXPR uid_offset "${at} / 2 + 6")
        math(EXPR gid_offset "${at} / 2 + 11")
        foreach(offset IN ITEMS ${uid_offset} ${gid_offset})
            execute_process(COMMAND dd "of=${package}" bs=1 seek=${offset} conv=notrunc status=none
                INPUT_FILE "${package}.zero" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endwhile()
    file(REMOVE "${package}.zero")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.zip$")
        zip_owners_0("${package}")
    endif()
    if(package MATCHES "\\.deb$")
        ar_members_0644("${package}")
    endif()
    if(NOT package MATCHES "\\.tar\\.gz$")
        continue()
    endif()
    set(work "${package}.rewritten")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}/tree")
    execute_process(COMMAND "${TAR_EXECUTABLE}" -xzf "${package}" -C "${work}/tree"
        COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB entries RELATIVE "${work}/tree" "${work}/tree/*")
    reproducible_tar("${work}/tree" "${work}/package.tar" ${entries})
    execute_process(COMMAND "${GZIP_EXECUTABLE}" -9 -n -c "${work}/package.tar"
        OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${work}")
endforeach()
