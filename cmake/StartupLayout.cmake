# SPDX-License-Identifier: MIT
# Fewer instructions and fewer pages to touch at start-up. On these programs every page fault is
# a measurable share of a run (bench/run), so the static Linux build:
# - links LLVM's libc++ where clang++ has it: its std::ios_base::Init sets up a quarter of the
#   instructions of libstdc++'s, which builds the classic locale's every facet for char and
#   wchar_t; without it, libstdc++, with a warning;
# - drops unused sections, and with them relocations to apply;
# - packs relative relocations;
# - with ld.lld, places the data objects and functions that start-up touches side by side, in
#   the order a profile saw (cmake/startup-LIBRARY.order, made by bench/startup-order), maps
#   code and read-only data as one segment, and starts each segment on a page of its own, so that
#   the data start-up writes shares no page with the end of the segment before it.

include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

option(FIXED_OUTPUT_LIBCXX
    "Link the static Linux programs against LLVM's libc++ when clang++ can (faster start-up)" ON)

add_library(temp_template_startup_layout INTERFACE)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT FIXED_OUTPUT_DYNAMIC_LINK)
    set(startup_cxx_library libstdc++)
    if(FIXED_OUTPUT_LIBCXX AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(CMAKE_REQUIRED_FLAGS "-stdlib=libc++ -fPIE")
        set(CMAKE_REQUIRED_LINK_OPTIONS -stdlib=libc++ -static-pie)
        check_cxx_source_compiles([[
            #include <iostream>
            int main() { std::cout << "x"; return std::cout.flush() ? 0 : 1; }
        ]] FIXED_OUTPUT_LIBCXX_STATIC_LINKS)
        unset(CMAKE_REQUIRED_FLAGS)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(FIXED_OUTPUT_LIBCXX_STATIC_LINKS)
            set(startup_cxx_library libc++)
            target_compile_options(temp_template_startup_layout INTERFACE -stdlib=libc++)
            target_link_options(temp_template_startup_layout INTERFACE -stdlib=libc++)
        endif()
    endif()
    if(FIXED_OUTPUT_LIBCXX AND startup_cxx_library STREQUAL "libstdc++" AND PROJECT_IS_TOP_LEVEL
            AND NOT CMAKE_CROSSCOMPILING)
        message(WARNING "No clang++ that links libc++ statically (Debian packages clang, "
            "libc++-dev, libc++abi-dev): linking libstdc++, whose start-up takes about "
            "35,000 more instructions and some more page faults")
    endif()
    message(STATUS "Static programs: C++ runtime ${startup_cxx_library}")
    # What the programs take code from, for the .deb's Static-Built-Using.
    if(startup_cxx_library STREQUAL "libc++")
        set(FIXED_OUTPUT_STATIC_RUNTIME_ARCHIVES libc.a libc++.a libc++abi.a libgcc.a libgcc_eh.a)
    else()
        set(FIXED_OUTPUT_STATIC_RUNTIME_ARCHIVES libc.a libstdc++.a libgcc.a libgcc_eh.a)
    endif()

    find_program(LLD_EXECUTABLE NAMES ld.lld)
    # The host's ld.lld is no linker for every target (it cannot link some, and its output
    # crashes on others): cross builds link with the target's GNU ld.
    if(LLD_EXECUTABLE AND NOT CMAKE_CROSSCOMPILING)
        set(startup_order "${CMAKE_CURRENT_LIST_DIR}/startup-${startup_cxx_library}.order")
        set_property(TARGET temp_template_startup_layout APPEND PROPERTY
            INTERFACE_LINK_DEPENDS "${startup_order}")
        target_link_options(temp_template_startup_layout INTERFACE
            -fuse-ld=lld
            "LINKER:--symbol-ordering-file=${startup_order}"
            LINKER:--no-warn-symbol-ordering
            LINKER:--no-rosegment
            LINKER:-z,separate-loadable-segments
            LINKER:--pack-dyn-relocs=relr)
    else()
        if(NOT CMAKE_CROSSCOMPILING AND PROJECT_IS_TOP_LEVEL)
            message(WARNING "ld.lld not found (Debian package lld): the programs start slower")
        endif()
        # An unknown -z value is only a warning to the GNU linker. (It ignores, with a warning,
        # -z pack-relative-relocs in a static link: packed relocations need the shared glibc.)
        set(CMAKE_REQUIRED_LINK_OPTIONS LINKER:--fatal-warnings)
        foreach(flag IN ITEMS noseparate-code)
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
