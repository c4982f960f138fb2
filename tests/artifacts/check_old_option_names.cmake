# SPDX-License-Identifier: MIT
# Fails unless options given under their 1.0 names (FIXED_OUTPUT_*) still set the options
# TEMP_TEMPLATE_*, each with a deprecation message, in every form a user meets: cache entries,
# a reconfigure, variables of a project that includes this one, both names at once (the new
# one wins), and the signing environment variables. Configures the project in BUILD_DIR so.
# usage: cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DGENERATOR=... -DCXX_COMPILER=...
#            -P check_old_option_names.cmake
file(REMOVE_RECURSE "${BUILD_DIR}")
# Off, unlike their defaults, and what keeps this configure short.
set(options BUILD_TESTS INSTALL PACKAGE LIBCXX)
list(TRANSFORM options PREPEND -DFIXED_OUTPUT_ OUTPUT_VARIABLE arguments)
list(TRANSFORM arguments APPEND =OFF)
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD_DIR}" -G "${GENERATOR}"
        "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" ${arguments}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configure with the old option names failed:\n${output}")
endif()
string(REGEX REPLACE "[ \n]+" " " output "${output}")
foreach(option IN LISTS options)
    load_cache("${BUILD_DIR}" READ_WITH_PREFIX cached_ TEMP_TEMPLATE_${option} FIXED_OUTPUT_${option})
    if(NOT cached_TEMP_TEMPLATE_${option} STREQUAL "OFF")
        message(FATAL_ERROR "FIXED_OUTPUT_${option}=OFF left TEMP_TEMPLATE_${option} "
            "'${cached_TEMP_TEMPLATE_${option}}'")
    endif()
    if(DEFINED cached_FIXED_OUTPUT_${option})
        message(FATAL_ERROR "FIXED_OUTPUT_${option} stays in the cache beside its new name")
    endif()
    if(NOT output MATCHES "FIXED_OUTPUT_${option} is now TEMP_TEMPLATE_${option}")
        message(FATAL_ERROR "no deprecation message for FIXED_OUTPUT_${option}:\n${output}")
    endif()
endforeach()
message(STATUS "the old names set ${options} and say they are deprecated")

# configure(NAME SOURCE ARGUMENTS...): configures SOURCE in BUILD_DIR/NAME (kept, for a
# reconfigure) and leaves its output, on one line, in the variable output.
function(configure name source)
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${BUILD_DIR}/${name}"
            -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" ${ARGN}
        OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "configure ${name} failed:\n${out}")
    endif()
    string(REGEX REPLACE "[ \n]+" " " out "${out}")
    set(output "${out}" PARENT_SCOPE)
endfunction()

# expect(NAME OPTION VALUE WHY): the cache of BUILD_DIR/NAME holds TEMP_TEMPLATE_OPTION=VALUE.
function(expect name option value why)
    load_cache("${BUILD_DIR}/${name}" READ_WITH_PREFIX cached_ TEMP_TEMPLATE_${option})
    if(NOT "${cached_TEMP_TEMPLATE_${option}}" STREQUAL "${value}")
        message(FATAL_ERROR "${why}: TEMP_TEMPLATE_${option} is "
            "'${cached_TEMP_TEMPLATE_${option}}', expected '${value}'")
    endif()
endfunction()

set(quick -DTEMP_TEMPLATE_BUILD_TESTS=OFF -DTEMP_TEMPLATE_PACKAGE=OFF -DTEMP_TEMPLATE_LIBCXX=OFF)

# A reconfigure under the old name changes the option; one without it keeps what it set.
configure(reconfigure "${SOURCE_DIR}" ${quick} -DTEMP_TEMPLATE_INSTALL=OFF)
configure(reconfigure "${SOURCE_DIR}" -DFIXED_OUTPUT_INSTALL=ON)
expect(reconfigure INSTALL ON "a reconfigure with FIXED_OUTPUT_INSTALL=ON")
if(NOT output MATCHES "FIXED_OUTPUT_INSTALL is now TEMP_TEMPLATE_INSTALL")
    message(FATAL_ERROR "no deprecation message on a reconfigure:\n${output}")
endif()
configure(reconfigure "${SOURCE_DIR}")
expect(reconfigure INSTALL ON "a reconfigure without any name")

# Both names on one command line: the new one wins, whichever way the old one points.
foreach(value IN ITEMS ON OFF)
    set(other OFF)
    if(value STREQUAL OFF)
        set(other ON)
    endif()
    configure(both-names-${value} "${SOURCE_DIR}" ${quick} -DTEMP_TEMPLATE_INSTALL=${value}
        -DFIXED_OUTPUT_INSTALL=${other})
    expect(both-names-${value} INSTALL ${value} "TEMP_TEMPLATE_INSTALL=${value} beside FIXED_OUTPUT_INSTALL=${other}")
    load_cache("${BUILD_DIR}/both-names-${value}" READ_WITH_PREFIX cached_ FIXED_OUTPUT_INSTALL)
    if(DEFINED cached_FIXED_OUTPUT_INSTALL)
        message(FATAL_ERROR "FIXED_OUTPUT_INSTALL stays in the cache beside its new name")
    endif()
endforeach()

# A project that includes this one sets the old names as its variables; as a dependency the
# options INSTALL and PACKAGE default to OFF. Where it sets both names, the new one wins.
set(parent "${BUILD_DIR}/parent-source")
file(MAKE_DIRECTORY "${parent}")
file(WRITE "${parent}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
set(FIXED_OUTPUT_INSTALL ON)
set(FIXED_OUTPUT_PACKAGE ON)
set(TEMP_TEMPLATE_PACKAGE OFF)
set(FIXED_OUTPUT_LIBCXX OFF)
add_subdirectory(\"${SOURCE_DIR}\" temp-template)
foreach(option IN ITEMS INSTALL PACKAGE)
    file(APPEND \"\${CMAKE_BINARY_DIR}/seen\" \"\${option}=\${TEMP_TEMPLATE_\${option}}\\n\")
endforeach()
")
file(REMOVE "${BUILD_DIR}/parent/seen")
configure(parent "${parent}")
file(STRINGS "${BUILD_DIR}/parent/seen" seen)
if(NOT seen STREQUAL "INSTALL=ON;PACKAGE=OFF")
    message(FATAL_ERROR "a parent's set(FIXED_OUTPUT_INSTALL ON), and FIXED_OUTPUT_PACKAGE ON "
        "beside TEMP_TEMPLATE_PACKAGE OFF, gave ${seen}, expected INSTALL=ON;PACKAGE=OFF")
endif()
if(NOT output MATCHES "FIXED_OUTPUT_INSTALL is now TEMP_TEMPLATE_INSTALL")
    message(FATAL_ERROR "no deprecation message for a parent's FIXED_OUTPUT_INSTALL:\n${output}")
endif()

# The signing settings, from the environment under the old names, reach cpack; beside the new
# name the new one wins.
set(ENV{FIXED_OUTPUT_SIGN_CERTIFICATE} old/cert.pem)
set(ENV{FIXED_OUTPUT_SIGN_KEY} old/key.pem)
set(ENV{TEMP_TEMPLATE_SIGN_KEY} new/key.pem)
configure(signing "${SOURCE_DIR}" -DTEMP_TEMPLATE_BUILD_TESTS=OFF -DTEMP_TEMPLATE_LIBCXX=OFF)
unset(ENV{FIXED_OUTPUT_SIGN_CERTIFICATE})
unset(ENV{FIXED_OUTPUT_SIGN_KEY})
unset(ENV{TEMP_TEMPLATE_SIGN_KEY})
file(READ "${BUILD_DIR}/signing/CPackConfig.cmake" cpack_config)
foreach(expected IN ITEMS "CERTIFICATE \"${SOURCE_DIR}/old/cert.pem\"" "KEY \"${SOURCE_DIR}/new/key.pem\"")
    string(FIND "${cpack_config}" "set(CPACK_TEMP_TEMPLATE_SIGN_${expected})" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the signing environment did not give cpack ${expected}")
    endif()
endforeach()
if(NOT output MATCHES "FIXED_OUTPUT_SIGN_CERTIFICATE is now TEMP_TEMPLATE_SIGN_CERTIFICATE")
    message(FATAL_ERROR "no deprecation message for FIXED_OUTPUT_SIGN_CERTIFICATE:\n${output}")
endif()
message(STATUS "a reconfigure, a parent's variables, both names and the signing environment too")
