# SPDX-License-Identifier: MIT
# How the shipped programs are linked, as the property TEMP_TEMPLATE_LINK_KIND of the target
# temp_template_link_mode, which carries the link option: static-pie, static or dynamic.
#
# Start-up is the whole cost of these programs, so by default they are static position-
# independent executables: no dynamic loader and no shared library to map, yet still placed at
# a random address. A static-pie needs a C library whose start-up relocates the program itself
# (rcrt1.o); Debian ships one only for some architectures (the column link of
# cmake/linux-targets.txt). Elsewhere the programs are static at a fixed address. The Windows
# programs are static, so that each runs from any folder on its own. bench/ measures it.

add_library(temp_template_link_mode INTERFACE)

if(TEMP_TEMPLATE_SANITIZE AND NOT TEMP_TEMPLATE_DYNAMIC_LINK)
    message(STATUS "Sanitizers need the shared runtime: linking the programs dynamically")
endif()
if(WIN32 AND (TEMP_TEMPLATE_DYNAMIC_LINK OR TEMP_TEMPLATE_SANITIZE))
    message(FATAL_ERROR "The Windows programs are linked statically only: "
        "TEMP_TEMPLATE_DYNAMIC_LINK and TEMP_TEMPLATE_SANITIZE are for Linux")
endif()

if(TEMP_TEMPLATE_DYNAMIC_LINK OR TEMP_TEMPLATE_SANITIZE)
    set(link_kind dynamic)
elseif(WIN32)
    # The C++ runtime and the unwinder are linked in: a program needs no DLL beside it.
    set(link_kind static)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    include(CheckCXXSourceCompiles)
    include(CheckCXXSourceRuns)
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
        # Nothing to run it on: that it links must do.
        check_cxx_source_compiles("int main() { return 0; }" TEMP_TEMPLATE_STATIC_PIE_WORKS)
    else()
        check_cxx_source_runs("int main() { return 0; }" TEMP_TEMPLATE_STATIC_PIE_WORKS)
    endif()
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    # A check program that crashed under the emulator leaves FAILED_TO_RUN here, which if()
    # alone would take for true.
    if(TEMP_TEMPLATE_STATIC_PIE_WORKS EQUAL 1)
        set(link_kind static-pie)
    else()
        message(STATUS "No static-pie for ${CMAKE_SYSTEM_PROCESSOR}: linking the programs -static")
        set(link_kind static)
    endif()
else()
    set(link_kind dynamic)
endif()

set_property(TARGET temp_template_link_mode PROPERTY TEMP_TEMPLATE_LINK_KIND ${link_kind})
if(link_kind STREQUAL "static-pie")
    target_link_options(temp_template_link_mode INTERFACE -static-pie)
elseif(link_kind STREQUAL "static")
    target_link_options(temp_template_link_mode INTERFACE -static)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(temp_template_link_mode INTERFACE -pie)
endif()
message(STATUS "Programs linked: ${link_kind}")
