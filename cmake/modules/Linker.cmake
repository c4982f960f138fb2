# SPDX-License-Identifier: MIT
# The linker of the static Linux programs, and how it lays them out: fewer instructions and
# fewer pages to touch at start-up. On these programs every page fault is a measurable share of
# a run (bench/run), so the static Linux build:
# - drops unused sections, and with them relocations to apply;
# - with ld.lld, packs relative relocations, places the data objects and functions that
#   start-up touches side by side, in the order a profile of the program built on its C++
#   runtime saw (cmake/generated/startup-RUNTIME.order, made by cmake/scripts/startup-order),
#   the code it never runs first, so that the code it runs ends beside .iplt; maps code and
#   read-only data as one segment, and starts each segment on a page of its own, so that the
#   data start-up writes shares no page with the end of the segment before it;
# - with GNU ld (cross builds, or no ld.lld), -z noseparate-code, which lets code share its
#   first and last page with the segments beside it.

include(CheckLinkerFlag)

add_library(temp_template_linker INTERFACE)

get_target_property(link_kind temp_template_link_mode TEMP_TEMPLATE_LINK_KIND)
get_target_property(cxx_runtime temp_template_cxx_runtime TEMP_TEMPLATE_CXX_RUNTIME)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT link_kind STREQUAL "dynamic")
    find_program(LLD_EXECUTABLE NAMES ld.lld)
    # The host's ld.lld is no linker for every target (it cannot link some, and its output
    # crashes on others): cross builds link with the target's GNU ld.
    if(LLD_EXECUTABLE AND NOT CMAKE_CROSSCOMPILING)
        set(startup_order "${CMAKE_CURRENT_LIST_DIR}/../generated/startup-${cxx_runtime}.order")
        cmake_path(NORMAL_PATH startup_order)
        set_property(TARGET temp_template_linker APPEND PROPERTY
            INTERFACE_LINK_DEPENDS "${startup_order}")
        target_link_options(temp_template_linker INTERFACE
            -fuse-ld=lld
            "LINKER:--symbol-ordering-file=${startup_order}"
            LINKER:--no-warn-symbol-ordering
            LINKER:--no-rosegment
            LINKER:-z,separate-loadable-segments
            LINKER:--pack-dyn-relocs=relr
            # Which input section holds which symbol, beside the program: startup-order must
            # not name a function it never runs that shares a section with one it runs.
            "LINKER:-Map=$<TARGET_FILE:$<TARGET_PROPERTY:NAME>>.map")
    else()
        if(NOT CMAKE_CROSSCOMPILING AND PROJECT_IS_TOP_LEVEL)
            message(WARNING "ld.lld not found (Debian package lld): the programs start slower")
        endif()
        # An unknown -z value is only a warning to the GNU linker. (It ignores, with a warning,
        # -z pack-relative-relocs in a static link: packed relocations need the shared glibc.)
        set(CMAKE_REQUIRED_LINK_OPTIONS LINKER:--fatal-warnings)
        check_linker_flag(CXX LINKER:-z,noseparate-code TEMP_TEMPLATE_LINKER_NOSEPARATE_CODE)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(TEMP_TEMPLATE_LINKER_NOSEPARATE_CODE)
            target_link_options(temp_template_linker INTERFACE LINKER:-z,noseparate-code)
        endif()
    endif()
    target_compile_options(temp_template_linker INTERFACE -ffunction-sections -fdata-sections)
    target_link_options(temp_template_linker INTERFACE LINKER:--gc-sections)
endif()
