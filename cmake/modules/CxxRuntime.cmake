# SPDX-License-Identifier: MIT
# The C++ runtime of the static Linux programs, as the properties of the target
# temp_template_cxx_runtime: TEMP_TEMPLATE_CXX_RUNTIME, libc++ or libstdc++, and
# TEMP_TEMPLATE_RUNTIME_ARCHIVES, the archives the programs take code from (for the .deb's
# Static-Built-Using). Every other build keeps the compiler's own, libstdc++.
#
# LLVM's libc++, where clang++ links it statically, starts faster: its std::ios_base::Init sets
# up a quarter of the instructions of libstdc++'s, which builds the classic locale's every facet
# for char and wchar_t. Without it, libstdc++, with a warning.

include(CheckCXXSourceCompiles)

add_library(temp_template_cxx_runtime INTERFACE)

get_target_property(link_kind temp_template_link_mode TEMP_TEMPLATE_LINK_KIND)
set(cxx_runtime libstdc++)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT link_kind STREQUAL "dynamic")
    if(TEMP_TEMPLATE_LIBCXX AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(CMAKE_REQUIRED_FLAGS "-stdlib=libc++ -fPIE")
        set(CMAKE_REQUIRED_LINK_OPTIONS -stdlib=libc++ -static-pie)
        check_cxx_source_compiles([[
            #include <iostream>
            int main() { std::cout << "x"; return std::cout.flush() ? 0 : 1; }
        ]] TEMP_TEMPLATE_LIBCXX_STATIC_LINKS)
        unset(CMAKE_REQUIRED_FLAGS)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(TEMP_TEMPLATE_LIBCXX_STATIC_LINKS)
            set(cxx_runtime libc++)
            target_compile_options(temp_template_cxx_runtime INTERFACE -stdlib=libc++)
            target_link_options(temp_template_cxx_runtime INTERFACE -stdlib=libc++)
        endif()
    endif()
    if(TEMP_TEMPLATE_LIBCXX AND cxx_runtime STREQUAL "libstdc++" AND PROJECT_IS_TOP_LEVEL
            AND NOT CMAKE_CROSSCOMPILING)
        message(WARNING "No clang++ that links libc++ statically (Debian packages clang, "
            "libc++-dev, libc++abi-dev): linking libstdc++, whose start-up takes about "
            "40,000 more instructions and some more page faults")
    endif()
    message(STATUS "Static programs: C++ runtime ${cxx_runtime}")
    if(cxx_runtime STREQUAL "libc++")
        set(runtime_archives libc.a libc++.a libc++abi.a libgcc.a libgcc_eh.a)
    else()
        set(runtime_archives libc.a libstdc++.a libgcc.a libgcc_eh.a)
    endif()
    set_property(TARGET temp_template_cxx_runtime PROPERTY
        TEMP_TEMPLATE_RUNTIME_ARCHIVES ${runtime_archives})
endif()
set_property(TARGET temp_template_cxx_runtime PROPERTY TEMP_TEMPLATE_CXX_RUNTIME ${cxx_runtime})
