# SPDX-License-Identifier: MIT
# Fails unless options given under their 1.0 names (FIXED_OUTPUT_*) still set the options
# TEMP_TEMPLATE_*, each with a deprecation message: configures the project in BUILD_DIR so.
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
