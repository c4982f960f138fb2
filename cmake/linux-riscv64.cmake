# SPDX-License-Identifier: MIT
# Cross-build for 64-bit RISC-V Linux with Debian's g++-riscv64-linux-gnu;
# programs and tests run under qemu-riscv64-static (Debian's qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(LINUX_CROSS_TRIPLET riscv64-linux-gnu)
set(QEMU_USER_ARCHITECTURE riscv64)
set(FIXED_OUTPUT_DEBIAN_ARCHITECTURE riscv64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake")
