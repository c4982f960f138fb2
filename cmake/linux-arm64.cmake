# SPDX-License-Identifier: MIT
# Cross-build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu;
# programs and tests run under qemu-aarch64-static (Debian's qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LINUX_CROSS_TRIPLET aarch64-linux-gnu)
set(QEMU_USER_ARCHITECTURE aarch64)
set(FIXED_OUTPUT_DEBIAN_ARCHITECTURE arm64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake")
