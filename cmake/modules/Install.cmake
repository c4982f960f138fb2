# SPDX-License-Identifier: MIT
# What cmake --install puts beside the programs and man pages: the licence, the third-party
# notices, the documentation, and a package config for find_package(temp-template 1.0 CONFIG)
# that gives the installed programs as imported executables temp_template::temp and ::template.

include(CMakePackageConfigHelpers)

if(WIN32)
    # Windows users unpack and run: programs and documents at the top of the archive.
    set(TEMP_TEMPLATE_DOC_DESTINATION .)
    # What a Windows user opens: a README of their own, not the developers', and the licence and
    # notices as text files with Windows line ends, which every editor there shows as such.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(windows_architecture 64-bit)
    else()
        set(windows_architecture 32-bit)
    endif()
    configure_file(packaging/README-windows.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
    # Neither holds an @: configured, they are copied as they are, but for the line ends.
    configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(THIRD-PARTY-NOTICES.md THIRD-PARTY-NOTICES.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
        "${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt" DESTINATION "${TEMP_TEMPLATE_DOC_DESTINATION}")
else()
    set(TEMP_TEMPLATE_DOC_DESTINATION "${CMAKE_INSTALL_DOCDIR}")
    install(FILES README.md THIRD-PARTY-NOTICES.md DESTINATION "${TEMP_TEMPLATE_DOC_DESTINATION}")
    # Debian's form of the licence, which covers this package whole; other Unix packages and
    # installs carry it too, so that every one has the same documents.
    install(FILES packaging/copyright DESTINATION "${TEMP_TEMPLATE_DOC_DESTINATION}")
    # Debian's form of the changelog, made from CHANGELOG.md.
    find_program(GZIP_EXECUTABLE NAMES gzip REQUIRED)
    set(changelog "${PROJECT_BINARY_DIR}/changelog")
    add_custom_command(OUTPUT "${changelog}.gz"
        COMMAND "${CMAKE_COMMAND}" -DFORMAT=debian "-DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md"
            "-DOUTPUT=${changelog}" -DPACKAGE=temp-template
            "-DMAINTAINER=${TEMP_TEMPLATE_PACKAGE_MAINTAINER}"
            -P "${PROJECT_SOURCE_DIR}/packaging/scripts/PackageChangelog.cmake"
        COMMAND "${GZIP_EXECUTABLE}" -9 -n -k -f "${changelog}"
        DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_SOURCE_DIR}/packaging/scripts/PackageChangelog.cmake"
            "${CMAKE_CURRENT_LIST_DIR}/CivilDate.cmake" # its date arithmetic
        COMMENT "Writing the changelog in Debian's form"
        VERBATIM)
    add_custom_target(temp_template_changelog ALL DEPENDS "${changelog}.gz")
    install(FILES "${changelog}.gz" DESTINATION "${TEMP_TEMPLATE_DOC_DESTINATION}")
    # glibc's licence asks that its text go with programs that contain glibc. Debian systems
    # hold it; the .deb points there instead (Packaging.cmake leaves the component out of it).
    get_target_property(link_kind temp_template_link_mode TEMP_TEMPLATE_LINK_KIND)
    set(lgpl_text /usr/share/common-licenses/LGPL-2.1)
    # Where rpm-based systems keep a package's licence texts, marked %license in the .rpm;
    # the container image carries them too. Only those two take the component.
    set(TEMP_TEMPLATE_LICENCE_DESTINATION "${CMAKE_INSTALL_DATADIR}/licenses/temp-template")
    install(FILES LICENSE DESTINATION "${TEMP_TEMPLATE_LICENCE_DESTINATION}"
        COMPONENT licences EXCLUDE_FROM_ALL)
    if(NOT link_kind STREQUAL "dynamic" AND EXISTS "${lgpl_text}")
        install(FILES "${lgpl_text}" DESTINATION "${TEMP_TEMPLATE_DOC_DESTINATION}"
            COMPONENT licence_texts)
        install(FILES "${lgpl_text}" DESTINATION "${TEMP_TEMPLATE_LICENCE_DESTINATION}"
            COMPONENT licences EXCLUDE_FROM_ALL)
    elseif(NOT link_kind STREQUAL "dynamic")
        message(WARNING "${lgpl_text} not found: the packages lack glibc's licence text")
    endif()
    # What lintian is told about the static programs; only the .deb takes them (Packaging.cmake
    # asks for the component).
    if(NOT link_kind STREQUAL "dynamic")
        if(link_kind STREQUAL "static-pie")
            set(lintian_static_tag shared-library-lacks-prerequisites)
        else()
            set(lintian_static_tag statically-linked-binary)
        endif()
        configure_file(packaging/lintian-overrides.in lintian-overrides @ONLY)
        install(FILES "${PROJECT_BINARY_DIR}/lintian-overrides"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
            RENAME temp-template COMPONENT lintian EXCLUDE_FROM_ALL)
    endif()
endif()

# The config names programs only, so it is the same for every architecture: it goes where
# find_package looks for architecture-independent ones, and /usr/lib (which rpm-based systems
# keep for libraries of the build's architecture) holds nothing.
set(package_config_dir "${CMAKE_INSTALL_DATADIR}/cmake/temp-template")
install(EXPORT temp-template-targets NAMESPACE temp_template::
    FILE temp-template-targets.cmake DESTINATION "${package_config_dir}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/../templates/temp-template-config.cmake.in"
    "${PROJECT_BINARY_DIR}/temp-template-config.cmake" INSTALL_DESTINATION "${package_config_dir}")
# The programs are the interface, whatever the architecture a consumer builds for.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/temp-template-config-version.cmake"
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES "${PROJECT_BINARY_DIR}/temp-template-config.cmake"
    "${PROJECT_BINARY_DIR}/temp-template-config-version.cmake"
    DESTINATION "${package_config_dir}")
