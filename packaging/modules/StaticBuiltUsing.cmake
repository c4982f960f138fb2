# SPDX-License-Identifier: MIT
# The Static-Built-Using field of a .deb (deb-control(5)): the source packages, with their
# versions, of the runtime archives that the static programs link in, as dpkg knows them.

# static_built_using(ARCHIVES RESULT RUNTIMES): ARCHIVES are the file names that the static
# programs take code from, as the C++ runtime's choice names them (CxxRuntime.cmake). RUNTIMES is
# set to one line for each archive, for the SBOM: the archive, the binary package that holds it,
# its version and architecture, its source package and version, tab-separated.
function(static_built_using archives result runtimes)
    find_program(DPKG_QUERY_EXECUTABLE NAMES dpkg-query)
    set(sources "")
    set(runtime_lines "")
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
            set(binary "${CMAKE_MATCH_1}")
            execute_process(COMMAND "${DPKG_QUERY_EXECUTABLE}" --show
                    "--showformat=\${source:Package} (= \${source:Version})" "${binary}"
                OUTPUT_VARIABLE source)
            list(APPEND sources "${source}")
            execute_process(COMMAND "${DPKG_QUERY_EXECUTABLE}" --show
                    "--showformat=${archive}\t\${Package}\t\${Version}\t\${Architecture}\t\${source:Package}\t\${source:Version}\n"
                    "${binary}"
                OUTPUT_VARIABLE runtime_line)
            string(APPEND runtime_lines "${runtime_line}")
        endforeach()
    endif()
    list(REMOVE_DUPLICATES sources)
    list(JOIN sources ", " joined)
    set(${result} "${joined}" PARENT_SCOPE)
    set(${runtimes} "${runtime_lines}" PARENT_SCOPE)
endfunction()
