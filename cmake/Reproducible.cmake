# SPDX-License-Identifier: MIT
# Two builds of one commit give byte-identical programs and packages, whatever folder they are
# built in and whenever.

# Timestamps come from SOURCE_DATE_EPOCH; without it, from the commit being built.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
            OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE git_result ERROR_QUIET)
        if(git_result EQUAL 0 AND commit_time)
            set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
        endif()
    endif()
endif()
set(FIXED_OUTPUT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT FIXED_OUTPUT_SOURCE_DATE_EPOCH)
    message(STATUS "No SOURCE_DATE_EPOCH and no commit: packages carry the build time")
endif()

add_library(temp_template_reproducible INTERFACE)
if(NOT MSVC)
    # Nothing of the folders the build ran in may reach the binaries.
    target_compile_options(temp_template_reproducible INTERFACE
        "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
endif()
if(WIN32 AND NOT MSVC)
    # A PE header holds the link time unless told not to.
    target_link_options(temp_template_reproducible INTERFACE LINKER:--no-insert-timestamp)
endif()
