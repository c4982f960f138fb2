# SPDX-License-Identifier: MIT
# The one reader of the packages' own metadata, packaging/package-metadata.txt.
#   temp_template_package_metadata(PREFIX PROGRAMS) sets PREFIX_summary, PREFIX_homepage,
#   PREFIX_description and PREFIX_licence, the licence of programs of the kind PROGRAMS.
# As a script it prints the same as one JSON object, for the makers written in Python:
#   cmake -DPROGRAMS=KIND -P packaging/modules/PackageMetadata.cmake
set(TEMP_TEMPLATE_PACKAGE_METADATA "${CMAKE_CURRENT_LIST_DIR}/../package-metadata.txt")

function(temp_template_package_metadata prefix programs)
    file(STRINGS "${TEMP_TEMPLATE_PACKAGE_METADATA}" lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t].*)$")
            message(FATAL_ERROR "${TEMP_TEMPLATE_PACKAGE_METADATA}: a field with no value: ${line}")
        endif()
        # A field's later lines continue its value.
        if(DEFINED "field_${CMAKE_MATCH_1}")
            string(APPEND "field_${CMAKE_MATCH_1}" "\n${CMAKE_MATCH_2}")
        else()
            set("field_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    foreach(name IN ITEMS summary homepage description "licence-${programs}")
        if(NOT DEFINED "field_${name}")
            message(FATAL_ERROR "${TEMP_TEMPLATE_PACKAGE_METADATA} has no field ${name}")
        endif()
    endforeach()
    foreach(name IN ITEMS summary homepage description)
        set(${prefix}_${name} "${field_${name}}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_licence "${field_licence-${programs}}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    temp_template_package_metadata(metadata "${PROGRAMS}")
    set(json "{}")
    foreach(name IN ITEMS summary homepage description licence)
        string(REPLACE "\\" "\\\\" value "${metadata_${name}}")
        string(REPLACE "\"" "\\\"" value "${value}")
        string(REPLACE "\n" "\\n" value "${value}")
        string(JSON json SET "${json}" "${name}" "\"${value}\"")
    endforeach()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${json}")
endif()
