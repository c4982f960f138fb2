# SPDX-License-Identifier: MIT
# The Static-Built-Using field of a .deb (deb-control(5)): the source packages, with their
# versions, of the runtime archives that the static programs link in, as dpkg knows them.

# static_built_using(ARCHIVES RESULT): ARCHIVES are the file names that the static programs take
# code from, as the C++ runtime's choice names them (CxxRuntime.cmake).
function(static_built_using archives result)
    find_program(DPKG_QUERY_EXECUTABLE NAMES dpkg-query)
    set(sources "")
    if(DPKG_QUERY_EXECUTABLE)
        foreach(archive IN LISTS archives)
            execute_process(COMMAND "${CMAKE_CXX_COMPILER}" ${CMAKE_CXX_COMPILER_ARG1}
                    -print-file-name=${archive}
                OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
            file(REAL_PATH "${path}" path)
            execute_process(COMMAND "${DPKG_QUERY_EXECUTABLE}" --search "${path}"
                OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
            if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:, ]+(:[^:, ]+)?): ")
                message(WARNING "No Debian package holds ${archive} (${path}): "
                    "Static-Built-Using will not name it")
                continue()
            endif()
            execute_process(COMMAND "${DPKG_QUERY_EXECUTABLE}" --show
                    "--showformat=\${source:Package} (= \${source:Version})" "${CMAKE_MATCH_1}"
                OUTPUT_VARIABLE source)
            list(APPEND sources "${source}")
        endforeach()
    endif()
    list(REMOVE_DUPLICATES sources)
    list(JOIN sources ", " joined)
    set(${result} "${joined}" PARENT_SCOPE)
endfunction()
