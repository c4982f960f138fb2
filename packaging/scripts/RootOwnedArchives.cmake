# SPDX-License-Identifier: MIT
# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it made. CMake's archive writer
# records each staged file's owner, that is whoever ran cpack, and the modes that their umask
# gave to what cpack made itself: each .tar.gz is written again, owned by 0:0, with the modes
# 0644 and 0755, in name order, every file at the release's time.
include("${CMAKE_CURRENT_LIST_DIR}/ReproducibleTar.cmake")
find_program(GZIP_EXECUTABLE NAMES gzip REQUIRED)
set(CREATED "$ENV{SOURCE_DATE_EPOCH}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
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
