# SPDX-License-Identifier: MIT
# Cross-build for IBM Z (s390x) Linux with Debian's g++-s390x-linux-gnu;
# programs and tests run under qemu-s390x-static (Debian's qemu-user-static).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(LINUX_CROSS_TRIPLET s390x-linux-gnu)
set(QEMU_USER_ARCHITECTURE s390x)
set(FIXED_OUTPUT_DEBIAN_ARCHITECTURE s390x)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake")
