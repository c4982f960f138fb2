# SPDX-License-Identifier: MIT
# Packages made by cpack: a .tar.gz, a .deb and an .rpm on Linux, a .zip on Windows, and the
# source package (cpack --config CPackSourceConfig.cmake), which holds the tracked files only.
# The container image of the static Linux programs is made here too (ContainerImage.cmake).

include(ArtifactKinds)
include(PackageMetadata)

set(CPACK_PACKAGE_NAME temp-template)
set(CPACK_PACKAGE_VENDOR "the temp-template authors")
set(CPACK_PACKAGE_CONTACT "${TEMP_TEMPLATE_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
list(APPEND CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/../scripts/StagedModesAndTimes.cmake")
list(APPEND CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/../scripts/RootOwnedArchives.cmake")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES ON)
# Packages, and cpack's staging folders, go to the build tree wherever cpack is run from
# (cpack -B chooses another folder).
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")

# The static and the dynamic build give packages of different names, so that one repository
# can hold both: temp-template and temp-template-dynamic, each the other's alternative.
get_target_property(link_kind temp_template_link_mode TEMP_TEMPLATE_LINK_KIND)
if(link_kind STREQUAL "dynamic")
    set(link_suffix -dynamic)
    set(other_package temp-template)
else()
    set(link_suffix "")
    set(other_package temp-template-dynamic)
endif()
set(TEMP_TEMPLATE_PACKAGE_NAME "${CPACK_PACKAGE_NAME}${link_suffix}")
# Both install the same files, so only one at a time: installing either takes the other's
# place (Debian: Conflicts with Replaces; rpm, which has no Replaces: Conflicts both ways).
set(CPACK_DEBIAN_PACKAGE_NAME "${TEMP_TEMPLATE_PACKAGE_NAME}")
set(CPACK_DEBIAN_PACKAGE_CONFLICTS "${other_package}")
set(CPACK_DEBIAN_PACKAGE_REPLACES "${other_package}")
set(CPACK_RPM_PACKAGE_NAME "${TEMP_TEMPLATE_PACKAGE_NAME}")
set(CPACK_RPM_PACKAGE_CONFLICTS "${other_package}")

include(Tables)
if(WIN32)
    # The target's name in the table of Windows targets, by the processor its toolchain file
    # sets; elsewhere, the processor's own.
    temp_template_table(windows-targets windows_target WHERE processor "${CMAKE_SYSTEM_PROCESSOR}")
    set(windows_name "${windows_target_name}")
    if(NOT windows_name)
        string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" windows_name)
    endif()
    set(CPACK_SYSTEM_NAME "windows-${windows_name}")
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
            temp_template_table(linux-targets target WHERE processor "${CMAKE_SYSTEM_PROCESSOR}")
            string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
            set(TEMP_TEMPLATE_DEBIAN_ARCHITECTURE "${target_debian}")
            if(NOT target_debian)
                set(TEMP_TEMPLATE_DEBIAN_ARCHITECTURE "${processor}")
            endif()
        endif()
    endif()
    # The target's names for rpm and for a container image's platform, from the same table;
    # none for an architecture that it lacks.
    temp_template_table(linux-targets names WHERE debian "${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}")
    set(TEMP_TEMPLATE_RPM_ARCHITECTURE "${names_rpm}")
    string(REPLACE "/" ";" oci_platform "${names_oci}/")
    list(GET oci_platform 0 TEMP_TEMPLATE_OCI_ARCHITECTURE)
    list(GET oci_platform 1 TEMP_TEMPLATE_OCI_VARIANT)
    string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
    set(CPACK_SYSTEM_NAME "${system}-${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}${link_suffix}")
    set(CPACK_GENERATOR TGZ DEB)
    if(TEMP_TEMPLATE_RPM_ARCHITECTURE)
        list(APPEND CPACK_GENERATOR RPM)
    endif()
endif()
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}")
set(CPACK_DEBIAN_FILE_NAME
    "${TEMP_TEMPLATE_PACKAGE_NAME}_${PROJECT_VERSION}_${TEMP_TEMPLATE_DEBIAN_ARCHITECTURE}.deb")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(link_kind STREQUAL "dynamic")
    # libc6 and libstdc++6, as dpkg-shlibdeps finds them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Both binary packages come of one source, whose name the changelog carries.
    set(CPACK_DEBIAN_PACKAGE_SOURCE "${CPACK_PACKAGE_NAME}")
elseif(NOT WIN32)
    include(StaticBuiltUsing)
    get_target_property(runtime_archives temp_template_cxx_runtime TEMP_TEMPLATE_RUNTIME_ARCHIVES)
    static_built_using("${runtime_archives}" built_using static_runtimes)
    if(built_using)
        # CPack has no variable for this field; the Source field's value ends the line before.
        set(CPACK_DEBIAN_PACKAGE_SOURCE "${CPACK_PACKAGE_NAME}\nStatic-Built-Using: ${built_using}")
    endif()
else()
    # GCC's runtimes and mingw-w64's (THIRD-PARTY-NOTICES.md).
    include(StaticBuiltUsing)
    static_built_using("libstdc++.a;libgcc.a;libgcc_eh.a;libmingw32.a;libmingwex.a" built_using
        static_runtimes)
endif()
if(NOT link_kind STREQUAL "dynamic")
    # For the release's SBOM (packaging/release), which lists what each program links in.
    file(CONFIGURE OUTPUT static-built-using CONTENT "${built_using}\n")
    file(CONFIGURE OUTPUT static-runtimes CONTENT "${static_runtimes}")
endif()

# Summary, description, homepage and what the shipped programs are under, by the kind of
# programs this build makes (packaging/package-metadata.txt).
get_target_property(cxx_runtime temp_template_cxx_runtime TEMP_TEMPLATE_CXX_RUNTIME)
if(WIN32)
    set(TEMP_TEMPLATE_PROGRAMS_KIND windows)
elseif(link_kind STREQUAL "dynamic")
    set(TEMP_TEMPLATE_PROGRAMS_KIND dynamic)
else()
    set(TEMP_TEMPLATE_PROGRAMS_KIND "static-${cxx_runtime}")
endif()
temp_template_package_metadata(package "${TEMP_TEMPLATE_PROGRAMS_KIND}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TEMP_TEMPLATE_PACKAGE_METADATA}")
set(TEMP_TEMPLATE_SHIPPED_LICENCE "${package_licence}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${package_summary}")
set(CPACK_PACKAGE_DESCRIPTION "${package_description}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${package_homepage}")

if(TEMP_TEMPLATE_RPM_ARCHITECTURE)
    # NAME-VERSION-RELEASE.ARCH.rpm, as Fedora and openSUSE name theirs (rpm tools expect the
    # name to match the header).
    set(rpm_release 1)
    set(CPACK_RPM_PACKAGE_ARCHITECTURE "${TEMP_TEMPLATE_RPM_ARCHITECTURE}")
    set(CPACK_RPM_PACKAGE_RELEASE "${rpm_release}")
    set(CPACK_RPM_FILE_NAME "${TEMP_TEMPLATE_PACKAGE_NAME}-${PROJECT_VERSION}-${rpm_release}.${TEMP_TEMPLATE_RPM_ARCHITECTURE}.rpm")
    set(CPACK_RPM_PACKAGE_LICENSE "${TEMP_TEMPLATE_SHIPPED_LICENCE}")
    set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
    # The %changelog, made from CHANGELOG.md as the .deb's is (Install.cmake).
    set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/rpm-changelog")
    add_custom_command(OUTPUT "${CPACK_RPM_CHANGELOG_FILE}"
        COMMAND "${CMAKE_COMMAND}" -DFORMAT=rpm "-DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md"
            "-DOUTPUT=${CPACK_RPM_CHANGELOG_FILE}" -DPACKAGE=temp-template
            "-DMAINTAINER=${TEMP_TEMPLATE_PACKAGE_MAINTAINER}" -DRELEASE=${rpm_release}
            -P "${CMAKE_CURRENT_LIST_DIR}/../scripts/PackageChangelog.cmake"
        DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${CMAKE_CURRENT_LIST_DIR}/../scripts/PackageChangelog.cmake"
            "${PROJECT_SOURCE_DIR}/cmake/modules/CivilDate.cmake" # its date arithmetic
        COMMENT "Writing the changelog in rpm's form"
        VERBATIM)
    add_custom_target(temp_template_rpm_changelog ALL DEPENDS "${CPACK_RPM_CHANGELOG_FILE}")
    # Dependencies as rpmbuild computes them from the programs: the dynamic build's shared
    # libraries, nothing for the static one.
    set(CPACK_RPM_PACKAGE_AUTOREQ ON)
    set(CPACK_RPM_PACKAGE_AUTOPROV ON)
    set(CPACK_RPM_COMPRESSION_TYPE xz)
    # Directories that the system owns stay out of the package (CPack leaves out a list of them).
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
        /usr/share/cmake /usr/share/licenses /usr/share/man /usr/share/man/man1)
    # Installed where the distribution's own packages go, not wherever an installer chooses.
    set(CPACK_PACKAGE_RELOCATABLE OFF)
    set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    set(CPACK_RPM_USER_FILELIST
        "%license /usr/${TEMP_TEMPLATE_LICENCE_DESTINATION}/LICENSE")
    if(NOT link_kind STREQUAL "dynamic")
        list(APPEND CPACK_RPM_USER_FILELIST
            "%license /usr/${TEMP_TEMPLATE_LICENCE_DESTINATION}/LGPL-2.1")
    endif()
    # rpmlint's settings; where no static-pie can be linked (docs/design.md), the programs are static
    # at a fixed address, which rpmlint would have position-independent.
    set(rpmlint_fixed_address_filter "")
    if(link_kind STREQUAL "static")
        set(rpmlint_fixed_address_filter [[

    # No static-pie on this architecture: Debian 12's C library has no self-relocating
    # start-up code for it (docs/design.md, "How the programs are linked").
    "position-independent-executable-suggested",]])
    endif()
    configure_file(packaging/rpmlint.toml.in rpmlint.toml @ONLY)
    # - cpack has stripped the programs with the target's strip, and the man pages are
    #   compressed: rpm's own post-install steps would strip them again with the build
    #   machine's strip, which knows no other architecture.
    # - No /usr/lib/.build-id links: there are no debug packages for them to point into.
    # - Reproducible: the build time is SOURCE_DATE_EPOCH (set by CPackProjectConfig), file
    #   times are clamped to it, and no machine's name gets in.
    string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
        "%define __os_install_post %{nil}"
        "%define _build_id_links none"
        "%define _buildhost reproducible"
        "%define use_source_date_epoch_as_buildtime 1"
        "%define clamp_mtime_to_source_date_epoch 1"
        "%define packager ${TEMP_TEMPLATE_PACKAGE_MAINTAINER}")
    if(NOT link_kind STREQUAL "dynamic")
        # GNU ld gives a static-pie a GNU hash section, for which rpmbuild would require the
        # dynamic loader's support; the programs have no dynamic loader.
        string(APPEND CPACK_RPM_SPEC_MORE_DEFINE
            "\n%global __requires_exclude ^rtld\\\\(GNU_HASH\\\\)$")
    endif()
endif()

# Only static programs stand alone in an image of their own.
if(TEMP_TEMPLATE_OCI_ARCHITECTURE AND TEMP_TEMPLATE_INSTALL AND NOT link_kind STREQUAL "dynamic")
    include(ContainerImage)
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
