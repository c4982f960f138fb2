# SPDX-License-Identifier: MIT
# Two builds of one version give byte-identical programs and packages, whatever folder they
# are built in and whenever, from a clone or from the source package.

# The release date is the date of the top entry of CHANGELOG.md, which the source package
# carries too; SOURCE_DATE_EPOCH, when set, wins, as distributions expect.
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" release_heading
    REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$"
    LIMIT_COUNT 1)
if(NOT release_heading MATCHES "\\[([0-9.]+)\\] - (([0-9]+)-([0-9]+)-([0-9]+))")
    message(FATAL_ERROR "CHANGELOG.md has no entry '## [X.Y.Z] - YYYY-MM-DD'")
endif()
set(TEMP_TEMPLATE_RELEASE_DATE "${CMAKE_MATCH_2}")

include(CivilDate)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TEMP_TEMPLATE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    # string(TIMESTAMP) reads SOURCE_DATE_EPOCH itself.
    string(TIMESTAMP TEMP_TEMPLATE_RELEASE_DATE "%Y-%m-%d" UTC)
else()
    days_since_epoch(${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} release_days)
    math(EXPR TEMP_TEMPLATE_SOURCE_DATE_EPOCH "${release_days} * 86400")
endif()

add_library(temp_template_reproducible INTERFACE)
# Nothing of the folders the build ran in may reach the binaries: the build folder itself too,
# which the compiler records as the compilation's directory, and which outside the source tree
# no mapping of the source folder covers. Its mapping comes last, where GCC looks first (clang
# takes the longer prefix first), so that in the tree it wins too.
target_compile_options(temp_template_reproducible INTERFACE
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
if(WIN32)
    # A PE header holds the link time unless told not to.
    target_link_options(temp_template_reproducible INTERFACE LINKER:--no-insert-timestamp)
endif()
