# SPDX-License-Identifier: MIT
# Reads the table of Linux targets, cmake/linux-targets.txt, by its column names.

# Sets columns to the column names and rows to the rows, each a string of its values, and
# key_index to where KEY is among the columns.
macro(temp_template_linux_table key)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../linux-targets.txt" rows REGEX "^[^#]")
    list(POP_FRONT rows columns)
    string(REGEX REPLACE "[ \t]+" ";" columns "${columns}")
    list(FIND columns "${key}" key_index)
    if(key_index EQUAL -1)
        message(FATAL_ERROR "linux-targets.txt has no column ${key}")
    endif()
endmacro()

# temp_template_linux_target(COLUMN VALUE PREFIX): for the row whose COLUMN is VALUE, sets
# PREFIX_<column> to each of its values in the caller's scope; sets none if no row has it.
function(temp_template_linux_target key value prefix)
    temp_template_linux_table("${key}")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "[ \t]+" ";" row "${row}")
        list(GET row ${key_index} row_value)
        if(row_value STREQUAL value)
            foreach(column row_value IN ZIP_LISTS columns row)
                set(${prefix}_${column} "${row_value}" PARENT_SCOPE)
            endforeach()
            return()
        endif()
    endforeach()
endfunction()

# temp_template_linux_targets(COLUMN OUTPUT): OUTPUT is the list of COLUMN's values, one a row,
# in the table's order.
function(temp_template_linux_targets key output)
    temp_template_linux_table("${key}")
    set(values "")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "[ \t]+" ";" row "${row}")
        list(GET row ${key_index} row_value)
        list(APPEND values "${row_value}")
    endforeach()
    set(${output} "${values}" PARENT_SCOPE)
endfunction()
