# SPDX-License-Identifier: MIT
# Cross-build for 64-bit x86 Windows with Debian's g++-mingw-w64-x86-64-win32; tests run under
# wine (Debian's wine and wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MINGW_TRIPLET x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
