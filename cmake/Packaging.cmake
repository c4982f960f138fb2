# SPDX-License-Identifier: MIT
# Packages made by cpack: a .tar.gz and a .deb on Linux, a .zip on Windows.

if(WIN32)
    # Windows users unpack and run: programs and README at the top of the archive.
    install(FILES README.md DESTINATION .)
else()
    install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endif()

set(FIXED_OUTPUT_PACKAGE_MAINTAINER "temp-template maintainers <maintainers@temp-template.invalid>"
    CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME temp-template)
set(CPACK_PACKAGE_VENDOR "temp-template")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console programs that write a fixed text")
set(CPACK_PACKAGE_DESCRIPTION
    "temp writes two spaces and template writes the word success, with no line end, to
standard output. Both ignore their arguments, environment and standard input, and report a
failed write with exit status 1.")
set(CPACK_PACKAGE_CONTACT "${FIXED_OUTPUT_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME windows-x64)
    else()
        set(CPACK_SYSTEM_NAME windows-x86)
    endif()
    set(CPACK_GENERATOR ZIP)
else()
    string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
    if(FIXED_OUTPUT_DEBIAN_ARCHITECTURE)
        # Set by a cross toolchain file; CPack alone names the build machine's architecture.
        set(CPACK_SYSTEM_NAME linux-${FIXED_OUTPUT_DEBIAN_ARCHITECTURE})
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FIXED_OUTPUT_DEBIAN_ARCHITECTURE})
    endif()
    set(CPACK_GENERATOR TGZ DEB)
endif()
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Computed with dpkg-shlibdeps: none for the static programs, libc6 and libstdc++6 otherwise.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# cpack runs as a process of its own and must see the same SOURCE_DATE_EPOCH as the build.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
file(CONFIGURE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}" CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "@FIXED_OUTPUT_SOURCE_DATE_EPOCH@" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "@FIXED_OUTPUT_SOURCE_DATE_EPOCH@")
endif()
]] @ONLY)

include(CPack)
