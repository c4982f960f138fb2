# SPDX-License-Identifier: MIT
# The table of artifact kinds (packaging/artifact-kinds.txt): each row's maker must exist, so
# that a new kind cannot be left out of the release without a word.
# Another table, for the checks of the table's readers: TEMP_TEMPLATE_ARTIFACT_KINDS in the environment.
set(TEMP_TEMPLATE_ARTIFACT_KINDS "${PROJECT_SOURCE_DIR}/packaging/artifact-kinds.txt")
if(DEFINED ENV{TEMP_TEMPLATE_ARTIFACT_KINDS})
    set(TEMP_TEMPLATE_ARTIFACT_KINDS "$ENV{TEMP_TEMPLATE_ARTIFACT_KINDS}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TEMP_TEMPLATE_ARTIFACT_KINDS}")
get_filename_component(artifact_makers "${TEMP_TEMPLATE_ARTIFACT_KINDS}" DIRECTORY)
string(APPEND artifact_makers /makers)
include(Tables)
temp_template_table("${TEMP_TEMPLATE_ARTIFACT_KINDS}" artifact)
foreach(kind maker IN ZIP_LISTS artifact_kind artifact_maker)
    string(REGEX REPLACE ":.*" "" maker "${maker}")
    if(NOT EXISTS "${artifact_makers}/${maker}" OR IS_DIRECTORY "${artifact_makers}/${maker}")
        message(FATAL_ERROR "${TEMP_TEMPLATE_ARTIFACT_KINDS}: the row of kind ${kind} names the "
            "maker ${maker}, and there is no ${artifact_makers}/${maker}")
    endif()
endforeach()
