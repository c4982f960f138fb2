# SPDX-License-Identifier: MIT
# What the Linux cross toolchain files share: Debian's cross compiler for LINUX_CROSS_TRIPLET,
# the target's own binutils (GNU ld, strip), and qemu-user to run what is built for the target.
# Each file sets FIXED_OUTPUT_DEBIAN_ARCHITECTURE, which names the packages' architecture.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${LINUX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LINUX_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${LINUX_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's qemu-user-static runs one program for the target without binfmt_misc, which is
# global kernel state and seldom available in a container. Configure checks, test discovery at
# build time and the tests all run through it.
find_program(QEMU_USER_EXECUTABLE NAMES qemu-${QEMU_USER_ARCHITECTURE}-static)
if(QEMU_USER_EXECUTABLE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${QEMU_USER_EXECUTABLE}")
endif()
