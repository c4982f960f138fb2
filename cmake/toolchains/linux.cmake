# SPDX-License-Identifier: MIT
# Cross-build for Linux on TEMP_TEMPLATE_DEBIAN_ARCHITECTURE, a row of cmake/linux-targets.txt:
# Debian's cross compiler for the row's triplet, the target's own binutils (GNU ld, strip), and
# qemu-user to run what is built for the target.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux.cmake -DTEMP_TEMPLATE_DEBIAN_ARCHITECTURE=arm64

# try_compile reads this file again, in a project of its own that has no copy of our cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TEMP_TEMPLATE_DEBIAN_ARCHITECTURE)

include("${CMAKE_CURRENT_LIST_DIR}/../modules/Tables.cmake")
temp_template_table(linux-targets linux_target WHERE debian "${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}")
if(NOT linux_target_triplet)
    message(FATAL_ERROR "TEMP_TEMPLATE_DEBIAN_ARCHITECTURE names no row of linux-targets.txt: "
        "'${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}'")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${linux_target_processor})
set(CMAKE_C_COMPILER ${linux_target_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${linux_target_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${linux_target_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's qemu-user-static runs one program for the target without binfmt_misc, which is
# global kernel state and seldom available in a container. Configure checks, test discovery at
# build time and the tests all run through it.
find_program(QEMU_USER_EXECUTABLE NAMES qemu-${linux_target_qemu}-static)
if(QEMU_USER_EXECUTABLE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${QEMU_USER_EXECUTABLE}")
endif()
