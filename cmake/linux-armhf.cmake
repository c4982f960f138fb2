# SPDX-License-Identifier: MIT
# Cross-build for 32-bit ARM (hard-float) Linux with Debian's g++-arm-linux-gnueabihf;
# programs and tests run under qemu-arm-static (Debian's qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LINUX_CROSS_TRIPLET arm-linux-gnueabihf)
set(QEMU_USER_ARCHITECTURE arm)
set(FIXED_OUTPUT_DEBIAN_ARCHITECTURE armhf)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake")
