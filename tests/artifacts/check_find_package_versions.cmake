# SPDX-License-Identifier: MIT
# Fails unless find_package(temp-template VERSION CONFIG) finds what this build installs for
# every request of its major version, and refuses every other: an older and a newer major, and
# a newer minor. The installed version file is then made to say a later minor and patch of the
# same major, as a later 1.x release would, which a request of the first minor still finds.
# usage: cmake -DBUILD=... -DWORK_DIR=... -DVERSION=X.Y.Z -P check_find_package_versions.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
    OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${BUILD} failed")
endif()

# find(REQUEST EXPECTED): a project asking for REQUEST finds the install (FOUND) or not (REFUSED).
set(case 0)
function(find request expected)
    math(EXPR case "${case} + 1")
    set(case ${case} PARENT_SCOPE)
    set(source "${WORK_DIR}/consumer-${case}")
    file(MAKE_DIRECTORY "${source}")
    file(WRITE "${source}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES NONE)
find_package(temp-template ${request} CONFIG NO_DEFAULT_PATH PATHS \"${prefix}\")
file(WRITE \"\${CMAKE_BINARY_DIR}/found\" \"\${temp-template_FOUND}\")
")
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${source}/build"
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    file(READ "${source}/build/found" found)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "find_package(temp-template ${request}): configure failed:\n${output}")
    elseif(expected STREQUAL "FOUND" AND NOT found)
        message(FATAL_ERROR "find_package(temp-template ${request}) refused ${installed}:\n${output}")
    elseif(expected STREQUAL "REFUSED" AND found)
        message(FATAL_ERROR "find_package(temp-template ${request}) took ${installed}")
    endif()
endfunction()

string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" major_minor "${VERSION}")
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
math(EXPR older "${major} - 1")
math(EXPR newer "${major} + 1")
math(EXPR next_minor "${minor} + 1")

set(installed ${VERSION})
foreach(request IN ITEMS ${major} ${major_minor} ${VERSION} "${major_minor}...<${newer}")
    find("${request}" FOUND)
endforeach()
foreach(request IN ITEMS ${older}.9 ${newer}.0 ${newer} ${major}.${next_minor})
    find("${request}" REFUSED)
endforeach()

# As a later release of the same major would say.
file(GLOB version_file "${prefix}/*/cmake/temp-template/temp-template-config-version.cmake")
file(READ "${version_file}" text)
set(installed ${major}.${next_minor}.7)
string(REPLACE "set(PACKAGE_VERSION \"${VERSION}\")" "set(PACKAGE_VERSION \"${installed}\")"
    later "${text}")
if(later STREQUAL text)
    message(FATAL_ERROR "${version_file} does not say set(PACKAGE_VERSION \"${VERSION}\")")
endif()
file(WRITE "${version_file}" "${later}")
foreach(request IN ITEMS ${major} ${major_minor} ${VERSION} ${installed})
    find("${request}" FOUND)
endforeach()
foreach(request IN ITEMS ${newer}.0 ${older}.9)
    find("${request}" REFUSED)
endforeach()
message(STATUS "find_package: ${major}.x found, ${older}.9 and ${newer}.0 refused")
