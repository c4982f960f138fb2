# SPDX-License-Identifier: MIT
# Fails unless every option's name before 1.0 (FIXED_OUTPUT_*) stops the configure with an
# error that names its new name (TEMP_TEMPLATE_*), in every form a user meets: a cache entry,
# beside the new name, a variable of a project that includes this one, and the signing
# environment variables. Configures the project in folders under BUILD_DIR.
# usage: cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DGENERATOR=... -DCXX_COMPILER=...
#            -P check_old_option_names.cmake
file(REMOVE_RECURSE "${BUILD_DIR}")

# Every option but the one new in 1.0 (RELEASE_PROGRAMS), without its prefix, with a value of
# its type.
set(options
    BUILD_TESTS=OFF INSTALL=OFF PACKAGE=OFF WARNINGS_AS_ERRORS=OFF SANITIZE=OFF DYNAMIC_LINK=OFF
    LIBCXX=OFF BUILD_BENCHMARKS=OFF "PACKAGE_MAINTAINER=someone <someone@example.invalid>"
    GOOGLETEST_SOURCE_DIR=/usr/src/googletest SIGN_CERTIFICATE=cert.pem SIGN_KEY=key.pem
    SIGN_PASSPHRASE_FILE=passphrase SIGN_TIMESTAMP_URL=http://127.0.0.1:9)
set(signing_settings CERTIFICATE KEY PASSPHRASE_FILE TIMESTAMP_URL)

# refused(NAME WHY SOURCE ARGUMENTS...): configuring SOURCE in BUILD_DIR/NAME fails, and its
# error names the old name and TEMP_TEMPLATE_ and the same option name after it.
function(refused name old why source)
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${BUILD_DIR}/${name}"
            -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" ${ARGN}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    string(REGEX REPLACE "^FIXED_OUTPUT_" "TEMP_TEMPLATE_" new "${old}")
    if(status EQUAL 0)
        message(FATAL_ERROR "${why}: the configure went through")
    endif()
    if(NOT output MATCHES "CMake Error.*${old}.*: its name is ${new}( |$)")
        message(FATAL_ERROR "${why}: the error does not name ${new}:\n${output}")
    endif()
endfunction()

# On the command line, each alone: one folder, the last one's entry removed, so that the
# compiler is looked at once.
foreach(option IN LISTS options)
    string(REGEX REPLACE "=.*" "" name "${option}")
    refused(command-line FIXED_OUTPUT_${name} "-DFIXED_OUTPUT_${option}" "${SOURCE_DIR}"
        "-UFIXED_OUTPUT_*" "-DFIXED_OUTPUT_${option}")
endforeach()
list(LENGTH options count)
message(STATUS "each of the ${count} old names refused, naming its new one")

# Beside the new name, the old one is refused all the same: it would be ignored.
refused(both-names FIXED_OUTPUT_INSTALL "TEMP_TEMPLATE_INSTALL=ON beside FIXED_OUTPUT_INSTALL=OFF"
    "${SOURCE_DIR}" -DTEMP_TEMPLATE_INSTALL=ON -DFIXED_OUTPUT_INSTALL=OFF)

# A project that includes this one and sets an old name as its variable.
set(parent "${BUILD_DIR}/parent-source")
file(MAKE_DIRECTORY "${parent}")
file(WRITE "${parent}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
set(FIXED_OUTPUT_LIBCXX OFF)
add_subdirectory(\"${SOURCE_DIR}\" temp-template)
")
refused(parent FIXED_OUTPUT_LIBCXX "a parent's set(FIXED_OUTPUT_LIBCXX OFF)" "${parent}")

# The signing settings from the environment, which only a build that packages reads; the new
# name beside the old does not make the old one acceptable.
foreach(setting IN LISTS signing_settings)
    set(ENV{FIXED_OUTPUT_SIGN_${setting}} old-value)
    set(ENV{TEMP_TEMPLATE_SIGN_${setting}} new-value)
    refused(signing-${setting} FIXED_OUTPUT_SIGN_${setting}
        "the environment variable FIXED_OUTPUT_SIGN_${setting}" "${SOURCE_DIR}"
        -DTEMP_TEMPLATE_BUILD_TESTS=OFF -DTEMP_TEMPLATE_LIBCXX=OFF -DTEMP_TEMPLATE_PACKAGE=ON)
    unset(ENV{FIXED_OUTPUT_SIGN_${setting}})
    unset(ENV{TEMP_TEMPLATE_SIGN_${setting}})
endforeach()
message(STATUS "beside the new name, from a parent project and from the signing environment too")
