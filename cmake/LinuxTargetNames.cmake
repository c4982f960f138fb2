# SPDX-License-Identifier: MIT
# What each Linux target is called beyond Debian: by rpm (Fedora's and openSUSE's names) and
# by the OCI image platform (Go's names, as container registries and runtimes match them).
# One row per Debian architecture; the OCI platform is ARCHITECTURE[/VARIANT]. For the
# build's own target this sets FIXED_OUTPUT_DEBIAN_ARCHITECTURE, FIXED_OUTPUT_RPM_ARCHITECTURE,
# FIXED_OUTPUT_OCI_ARCHITECTURE and FIXED_OUTPUT_OCI_VARIANT.

#   Debian    rpm       OCI
set(temp_template_linux_target_names
    "amd64    x86_64    amd64"
    "arm64    aarch64   arm64"
    "armhf    armv7hl   arm/v7"
    "i386     i686      386"
    "riscv64  riscv64   riscv64"
    "ppc64el  ppc64le   ppc64le"
    "s390x    s390x     s390x")

# linux_target_names(DEBIAN_ARCHITECTURE RPM_VAR OCI_ARCHITECTURE_VAR OCI_VARIANT_VAR)
# The variant comes back empty where there is none; all three where the table has no row.
function(linux_target_names debian rpm oci_architecture oci_variant)
    set(found_rpm "")
    set(found_oci "")
    foreach(row IN LISTS temp_template_linux_target_names)
        string(REGEX REPLACE " +" ";" row "${row}")
        list(GET row 0 row_debian)
        if(row_debian STREQUAL debian)
            list(GET row 1 found_rpm)
            list(GET row 2 found_oci)
        endif()
    endforeach()
    string(REPLACE "/" ";" found_oci "${found_oci};")
    list(GET found_oci 0 found_oci_architecture)
    list(GET found_oci 1 found_oci_variant)
    set(${rpm} "${found_rpm}" PARENT_SCOPE)
    set(${oci_architecture} "${found_oci_architecture}" PARENT_SCOPE)
    set(${oci_variant} "${found_oci_variant}" PARENT_SCOPE)
endfunction()

# Debian's architecture names: a cross toolchain file names its target's; natively, dpkg
# knows, and elsewhere the processor is mapped to the same names.
if(NOT FIXED_OUTPUT_DEBIAN_ARCHITECTURE)
    find_program(DPKG_EXECUTABLE NAMES dpkg)
    if(DPKG_EXECUTABLE AND NOT CMAKE_CROSSCOMPILING)
        execute_process(COMMAND "${DPKG_EXECUTABLE}" --print-architecture
            OUTPUT_VARIABLE FIXED_OUTPUT_DEBIAN_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
    else()
        string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" FIXED_OUTPUT_DEBIAN_ARCHITECTURE)
        string(REPLACE x86_64 amd64 FIXED_OUTPUT_DEBIAN_ARCHITECTURE
            "${FIXED_OUTPUT_DEBIAN_ARCHITECTURE}")
        string(REPLACE aarch64 arm64 FIXED_OUTPUT_DEBIAN_ARCHITECTURE
            "${FIXED_OUTPUT_DEBIAN_ARCHITECTURE}")
    endif()
endif()
linux_target_names("${FIXED_OUTPUT_DEBIAN_ARCHITECTURE}" FIXED_OUTPUT_RPM_ARCHITECTURE
    FIXED_OUTPUT_OCI_ARCHITECTURE FIXED_OUTPUT_OCI_VARIANT)
