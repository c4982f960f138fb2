# SPDX-License-Identifier: MIT
# Fewer pages to touch at start-up. On these programs every page fault is a measurable share of
# a run (bench/run), so the static Linux build:
# - drops unused sections, and with them relocations to apply;
# - packs relative relocations;
# - with ld.lld, puts the functions that start-up runs side by side (startup.order, made by
#   bench/startup-order) and maps code and read-only data as one segment.

include(CheckLinkerFlag)

add_library(temp_template_startup_layout INTERFACE)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT FIXED_OUTPUT_DYNAMIC_LINK)
    find_program(LLD_EXECUTABLE NAMES ld.lld)
    # The host's ld.lld is no linker for every target (it cannot link some, and its output
    # crashes on others): cross builds link with the target's GNU ld.
    if(LLD_EXECUTABLE AND NOT CMAKE_CROSSCOMPILING)
        target_link_options(temp_template_startup_layout INTERFACE
            -fuse-ld=lld
            "LINKER:--symbol-ordering-file=${CMAKE_CURRENT_LIST_DIR}/startup.order"
            LINKER:--no-warn-symbol-ordering
            LINKER:--no-rosegment
            LINKER:--pack-dyn-relocs=relr)
    else()
        if(NOT CMAKE_CROSSCOMPILING)
            message(WARNING "ld.lld not found (Debian package lld): the programs start slower")
        endif()
        # An unknown -z value is only a warning to the GNU linker.
        set(CMAKE_REQUIRED_LINK_OPTIONS LINKER:--fatal-warnings)
        foreach(flag IN ITEMS pack-relative-relocs noseparate-code)
            string(MAKE_C_IDENTIFIER "linker_supports_${flag}" supported)
            check_linker_flag(CXX "LINKER:-z,${flag}" ${supported})
            if(${supported})
                target_link_options(temp_template_startup_layout INTERFACE "LINKER:-z,${flag}")
            endif()
        endforeach()
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
    endif()
    target_compile_options(temp_template_startup_layout INTERFACE -ffunction-sections -fdata-sections)
    target_link_options(temp_template_startup_layout INTERFACE LINKER:--gc-sections)
endif()
