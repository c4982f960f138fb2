# SPDX-License-Identifier: MIT
# Version information and an application manifest in each Windows program, compiled by the
# toolchain's resource compiler (windres for mingw-w64), so that Properties > Details says
# what the program is and Windows starts it unelevated with current behaviour.

# The holder as the licence names it, so that the two never disagree.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" licence_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT licence_copyright)
    message(FATAL_ERROR "LICENSE has no Copyright line for the programs' version information")
endif()
set(windows_resources_copyright "${licence_copyright}, MIT licence")

# temp_template_add_windows_resources(TARGET PROGRAM DESCRIPTION)
function(temp_template_add_windows_resources target program description)
    set(copyright "${windows_resources_copyright}")
    set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${program}.manifest")
    set(resources "${CMAKE_CURRENT_BINARY_DIR}/${program}.rc")
    configure_file("${PROJECT_SOURCE_DIR}/programs/windows/program.manifest.in" "${manifest}" @ONLY)
    configure_file("${PROJECT_SOURCE_DIR}/programs/windows/program.rc.in" "${resources}" @ONLY)
    set_property(SOURCE "${resources}" APPEND PROPERTY OBJECT_DEPENDS "${manifest}")
    target_sources(${target} PRIVATE "${resources}")
endfunction()
