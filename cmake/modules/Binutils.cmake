# SPDX-License-Identifier: MIT
# The tools the build runs on what it makes (strip for install --strip and cpack, objcopy, ar,
# ranlib) are the target's GNU binutils: for clang++, CMake would take llvm-strip and llvm-ar
# wherever an llvm package has put them on PATH, and the programs would differ by what else is
# installed. The cross toolchains' tools already carry the target's prefix. A project that pulls
# this one in keeps its own choice, in its own cache.
if(PROJECT_IS_TOP_LEVEL AND CMAKE_LIBRARY_ARCHITECTURE AND NOT CMAKE_CROSSCOMPILING)
    foreach(tool IN ITEMS strip objcopy ar ranlib)
        string(TOUPPER "${tool}" variable)
        find_program(TEMP_TEMPLATE_BINUTILS_${variable} NAMES ${CMAKE_LIBRARY_ARCHITECTURE}-${tool}
            DOC "GNU ${tool} for ${CMAKE_LIBRARY_ARCHITECTURE}")
        if(NOT TEMP_TEMPLATE_BINUTILS_${variable})
            message(FATAL_ERROR "No ${CMAKE_LIBRARY_ARCHITECTURE}-${tool}: install GNU binutils "
                "(Debian: binutils)")
        endif()
        set(CMAKE_${variable} "${TEMP_TEMPLATE_BINUTILS_${variable}}" CACHE FILEPATH "" FORCE)
    endforeach()
endif()
