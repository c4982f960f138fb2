# SPDX-License-Identifier: MIT
# Cross-build for 64-bit little-endian POWER Linux with Debian's g++-powerpc64le-linux-gnu;
# programs and tests run under qemu-ppc64le-static (Debian's qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(LINUX_CROSS_TRIPLET powerpc64le-linux-gnu)
set(QEMU_USER_ARCHITECTURE ppc64le)
set(FIXED_OUTPUT_DEBIAN_ARCHITECTURE ppc64el)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake")
