# SPDX-License-Identifier: MIT
# Cross-build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu;
# programs and tests run under qemu-i386-static (Debian's qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LINUX_CROSS_TRIPLET i686-linux-gnu)
set(QEMU_USER_ARCHITECTURE i386)
set(FIXED_OUTPUT_DEBIAN_ARCHITECTURE i386)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake")
