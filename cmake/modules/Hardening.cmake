# SPDX-License-Identifier: MIT
# The hardening of the shipped programs, whichever way they are linked (LinkMode.cmake): on
# Linux position-independent code, stack protector, fortified calls, full RELRO and a
# non-executable stack; on Windows the PE mitigation flags.

add_library(temp_template_hardening INTERFACE)
if(TEMP_TEMPLATE_RELEASE_PROGRAMS)
    # After the build type's own flags on the command line, so these win.
    target_compile_options(temp_template_hardening INTERFACE -O3 -DNDEBUG)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_compile_options(temp_template_hardening INTERFACE
        -fPIE
        -fstack-protector-strong
        # Some compilers predefine it at another level; fortification needs optimisation.
        $<$<AND:$<OR:$<NOT:$<CONFIG:Debug>>,$<BOOL:${TEMP_TEMPLATE_RELEASE_PROGRAMS}>>,$<NOT:$<BOOL:${TEMP_TEMPLATE_SANITIZE}>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>
        # Debug information with the macros in force, from which the test elf_hardening reads
        # which functions have arrays on the stack and the fortification level of every unit;
        # the packages are stripped of it. DWARF 4, which Debian 12's valgrind reads: it gives
        # up on the whole program, running nothing, at clang's DWARF 5.
        -g -gdwarf-4 $<IF:$<CXX_COMPILER_ID:Clang>,-fdebug-macro,-g3>)
    target_link_options(temp_template_hardening INTERFACE
        LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
elseif(WIN32)
    # Loaded at a random address, data never executable, no compatibility shims for terminal
    # servers. Version 6.0: Vista is the first Windows that honours these flags (address space
    # layout randomisation came with it); older ones are not supported.
    target_link_options(temp_template_hardening INTERFACE
        LINKER:--dynamicbase LINKER:--nxcompat LINKER:--tsaware
        LINKER:--subsystem,console:6.0
        LINKER:--major-os-version,6 LINKER:--minor-os-version,0)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        target_link_options(temp_template_hardening INTERFACE LINKER:--high-entropy-va)
    else()
        # No SEH handler is ever called in these programs (C++ exceptions unwind through DWARF
        # tables, which the test exception_unwinding proves), so the loader may refuse any;
        # and the full 4 GB address space under 64-bit Windows.
        target_link_options(temp_template_hardening INTERFACE
            LINKER:--no-seh LINKER:--large-address-aware)
    endif()
endif()
