# SPDX-License-Identifier: MIT
# A package config for find_package(temp-template 1.0 CONFIG): the installed programs as the
# imported executables temp_template::temp and temp_template::template.

include(CMakePackageConfigHelpers)

set(package_config_dir "${CMAKE_INSTALL_LIBDIR}/cmake/temp-template")
install(EXPORT temp-template-targets NAMESPACE temp_template::
    FILE temp-template-targets.cmake DESTINATION "${package_config_dir}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/temp-template-config.cmake.in"
    "${PROJECT_BINARY_DIR}/temp-template-config.cmake" INSTALL_DESTINATION "${package_config_dir}")
# The programs are the interface, whatever the architecture a consumer builds for.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/temp-template-config-version.cmake"
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES "${PROJECT_BINARY_DIR}/temp-template-config.cmake"
    "${PROJECT_BINARY_DIR}/temp-template-config-version.cmake"
    DESTINATION "${package_config_dir}")
