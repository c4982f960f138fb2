# SPDX-License-Identifier: MIT
# How the shipped programs are compiled and linked: hardened, and on Linux self-contained.
#
# Start-up is the whole cost of these programs, so by default they are static position-
# independent executables: no dynamic loader and no shared library to map, yet still placed at
# a random address. StartupLayout.cmake trims the start-up work further. bench/ measures it.

option(FIXED_OUTPUT_DYNAMIC_LINK
    "Link the programs against shared libraries instead of statically (for distributions)" OFF)

if(FIXED_OUTPUT_SANITIZE AND NOT FIXED_OUTPUT_DYNAMIC_LINK)
    message(STATUS "Sanitizers need the shared runtime: linking the programs dynamically")
    set(FIXED_OUTPUT_DYNAMIC_LINK ON)
endif()

add_library(temp_template_hardening INTERFACE)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_compile_options(temp_template_hardening INTERFACE
        -fPIE
        -fstack-protector-strong
        # Recorded in the binary so that a test can see the protection was really on; clang++
        # would record build folders too (programs/hardening_record.cpp records it instead).
        $<$<CXX_COMPILER_ID:GNU>:-frecord-gcc-switches>
        # Some compilers predefine it at another level; fortification needs optimisation.
        $<$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:${FIXED_OUTPUT_SANITIZE}>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>)
    target_link_options(temp_template_hardening INTERFACE
        $<IF:$<BOOL:${FIXED_OUTPUT_DYNAMIC_LINK}>,-pie,-static-pie>
        LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
elseif(WIN32 AND NOT FIXED_OUTPUT_DYNAMIC_LINK)
    # Self-contained: the C++ runtime and the unwinder are linked in, so a program needs no
    # DLL beside it.
    target_link_options(temp_template_hardening INTERFACE -static)
endif()
