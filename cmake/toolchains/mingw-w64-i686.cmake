# SPDX-License-Identifier: MIT
# Cross-build for 32-bit x86 Windows with Debian's g++-mingw-w64-i686-win32; tests run under
# wine (Debian's wine and wine32:i386).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLET i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
