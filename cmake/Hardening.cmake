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

# A project that pulls this one in gets the programs it ships, whatever its own build type: a
# Debug or unset CMAKE_BUILD_TYPE would leave them unoptimised, and fortification needs the
# optimiser. The consumer may turn this off and have its build type rule.
if(PROJECT_IS_TOP_LEVEL)
    set(release_programs_default OFF)
else()
    set(release_programs_default ON)
endif()
option(TEMP_TEMPLATE_RELEASE_PROGRAMS
    "Optimise and harden the programs as a release whatever CMAKE_BUILD_TYPE says"
    ${release_programs_default})

add_library(temp_template_hardening INTERFACE)
if(TEMP_TEMPLATE_RELEASE_PROGRAMS AND NOT MSVC)
    # After the build type's own flags on the command line, so these win.
    target_compile_options(temp_template_hardening INTERFACE -O3 -DNDEBUG)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT FIXED_OUTPUT_DYNAMIC_LINK)
    # A static-pie needs a C library whose start-up relocates the program itself (rcrt1.o);
    # Debian ships one only for some architectures. Elsewhere the programs are static at a
    # fixed address, still with RELRO and a non-executable stack.
    include(CheckCXXSourceCompiles)
    include(CheckCXXSourceRuns)
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
        # Nothing to run it on: that it links must do.
        check_cxx_source_compiles("int main() { return 0; }" FIXED_OUTPUT_STATIC_PIE_WORKS)
    else()
        check_cxx_source_runs("int main() { return 0; }" FIXED_OUTPUT_STATIC_PIE_WORKS)
    endif()
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    # A check program that crashed under the emulator leaves FAILED_TO_RUN here, which if()
    # alone would take for true.
    if(FIXED_OUTPUT_STATIC_PIE_WORKS EQUAL 1)
        set(static_link_option -static-pie)
    else()
        message(STATUS "No static-pie for ${CMAKE_SYSTEM_PROCESSOR}: linking the programs -static")
        set(static_link_option -static)
    endif()
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_compile_options(temp_template_hardening INTERFACE
        -fPIE
        -fstack-protector-strong
        # Some compilers predefine it at another level; fortification needs optimisation.
        $<$<AND:$<OR:$<NOT:$<CONFIG:Debug>>,$<BOOL:${TEMP_TEMPLATE_RELEASE_PROGRAMS}>>,$<NOT:$<BOOL:${FIXED_OUTPUT_SANITIZE}>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>
        # Debug information with the macros in force, from which the test elf_hardening reads
        # which functions have arrays on the stack and the fortification level of every unit;
        # the packages are stripped of it. DWARF 4: binutils' readelf misreads the macros of
        # clang's DWARF 5.
        -g -gdwarf-4 $<IF:$<CXX_COMPILER_ID:Clang>,-fdebug-macro,-g3>)
    target_link_options(temp_template_hardening INTERFACE
        $<IF:$<BOOL:${FIXED_OUTPUT_DYNAMIC_LINK}>,-pie,${static_link_option}>
        LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
elseif(WIN32)
    if(NOT FIXED_OUTPUT_DYNAMIC_LINK)
        # Self-contained: the C++ runtime and the unwinder are linked in, so a program needs no
        # DLL beside it.
        target_link_options(temp_template_hardening INTERFACE -static)
    endif()
    if(MINGW)
        # Loaded at a random address, data never executable, no compatibility shims for
        # terminal servers. Version 6.0: Vista is the first Windows that honours these flags
        # (address space layout randomisation came with it); older ones are not supported.
        target_link_options(temp_template_hardening INTERFACE
            LINKER:--dynamicbase LINKER:--nxcompat LINKER:--tsaware
            LINKER:--subsystem,console:6.0
            LINKER:--major-os-version,6 LINKER:--minor-os-version,0)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            target_link_options(temp_template_hardening INTERFACE LINKER:--high-entropy-va)
        else()
            # No SEH handler is ever called in these programs (C++ exceptions unwind through
            # DWARF tables, which the test exception_unwinding proves), so the loader may
            # refuse any; and the full 4 GB address space under 64-bit Windows.
            target_link_options(temp_template_hardening INTERFACE
                LINKER:--no-seh LINKER:--large-address-aware)
        endif()
    endif()
endif()
