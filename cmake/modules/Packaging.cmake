# SPDX-License-Identifier: MIT
# Packages made by cpack: a .tar.gz and a .deb on Linux, a .zip on Windows, and the source
# package (cpack --config CPackSourceConfig.cmake), which holds the tracked files only.

set(CPACK_PACKAGE_NAME temp-template)
set(CPACK_PACKAGE_VENDOR "the temp-template authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console programs that write a fixed text")
# Debian wants the lines of a description within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[
temp writes two spaces and template writes the word success, with no line
end, to standard output. Both ignore their arguments, environment and
standard input, and report a failed write with exit status 1.]])
set(CPACK_PACKAGE_CONTACT "${TEMP_TEMPLATE_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES ON)
# Packages, and cpack's staging folders, go to the build tree wherever cpack is run from
# (cpack -B chooses another folder).
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")

# The static and the dynamic build give packages of different names, so that neither
# overwrites the other.
get_target_property(link_kind temp_template_link_mode TEMP_TEMPLATE_LINK_KIND)
if(link_kind STREQUAL "dynamic")
    set(link_suffix -dynamic)
else()
    set(link_suffix "")
endif()

if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME windows-x64)
    else()
        set(CPACK_SYSTEM_NAME windows-x86)
    endif()
    set(CPACK_GENERATOR ZIP)
else()
    # Debian's architecture names: a Linux cross build names its target's (the toolchain file's
    # TEMP_TEMPLATE_DEBIAN_ARCHITECTURE); natively, dpkg knows, and elsewhere the table of Linux
    # targets maps the processor to its name.
    if(NOT TEMP_TEMPLATE_DEBIAN_ARCHITECTURE)
        find_program(DPKG_EXECUTABLE NAMES dpkg)
        if(DPKG_EXECUTABLE AND NOT CMAKE_CROSSCOMPILING)
            execute_process(COMMAND "${DPKG_EXECUTABLE}" --print-architecture
                OUTPUT_VARIABLE TEMP_TEMPLATE_DEBIAN_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
        else()
            include(LinuxTargets)
            temp_template_linux_target(processor "${CMAKE_SYSTEM_PROCESSOR}" target)
            string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
            set(TEMP_TEMPLATE_DEBIAN_ARCHITECTURE "${target_debian}")
            if(NOT target_debian)
                set(TEMP_TEMPLATE_DEBIAN_ARCHITECTURE "${processor}")
            endif()
        endif()
    endif()
    string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
    set(CPACK_SYSTEM_NAME "${system}-${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}${link_suffix}")
    set(CPACK_GENERATOR TGZ DEB)
endif()
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}")
set(CPACK_DEBIAN_FILE_NAME
    "${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}${link_suffix}.deb")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(link_kind STREQUAL "dynamic")
    # libc6 and libstdc++6, as dpkg-shlibdeps finds them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT WIN32)
    include(StaticBuiltUsing)
    get_target_property(runtime_archives temp_template_cxx_runtime TEMP_TEMPLATE_RUNTIME_ARCHIVES)
    static_built_using("${runtime_archives}" built_using)
    if(built_using)
        # CPack has no variable for this field; the Source field's value ends the line before.
        set(CPACK_DEBIAN_PACKAGE_SOURCE "${CPACK_PACKAGE_NAME}\nStatic-Built-Using: ${built_using}")
    endif()
endif()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/")

# cpack runs as a process of its own: it gets the build's SOURCE_DATE_EPOCH, and for the
# source package, the list of what git does not track, taken when cpack runs.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
find_package(Git QUIET)
configure_file("${CMAKE_CURRENT_LIST_DIR}/../templates/CPackProjectConfig.cmake.in"
    "${CPACK_PROJECT_CONFIG_FILE}" @ONLY)

include(CPack)
