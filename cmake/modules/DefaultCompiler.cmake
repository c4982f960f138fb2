# SPDX-License-Identifier: MIT
# Included before project(), while the compiler can still be chosen. The static Linux programs
# start fastest when built by clang++ against LLVM's libc++ (CxxRuntime.cmake), so a build of
# this project's own, on Linux, for Linux, with no compiler named by the user (CMAKE_CXX_COMPILER,
# CXX or a toolchain file), takes clang++ where there is one. Otherwise CMake picks as usual, and
# CxxRuntime.cmake says what that costs.

if(CMAKE_SOURCE_DIR STREQUAL CMAKE_CURRENT_SOURCE_DIR AND CMAKE_HOST_LINUX
        AND NOT DEFINED CMAKE_CXX_COMPILER AND NOT DEFINED CMAKE_TOOLCHAIN_FILE
        AND "$ENV{CXX}" STREQUAL "")
    find_program(TEMP_TEMPLATE_CLANGXX_EXECUTABLE NAMES clang++
        DOC "clang++, the compiler a build without one named takes")
    if(TEMP_TEMPLATE_CLANGXX_EXECUTABLE)
        set(CMAKE_CXX_COMPILER "${TEMP_TEMPLATE_CLANGXX_EXECUTABLE}")
    endif()
endif()
