# SPDX-License-Identifier: MIT
# Optional Authenticode signing of the Windows programs in the .zip, for release. cpack signs
# the very files that ship: in its staging tree, after they were stripped (stripping a signed
# program would break its signature) and before they are zipped (SignStagedPrograms.cmake).
# Configured by the options TEMP_TEMPLATE_SIGN_* (Options.cmake) or, when those are empty, by
# environment variables of the same names; relative paths are taken from the source tree.
# Without a certificate and key nothing is signed and the .zip stays reproducible.

foreach(setting IN ITEMS CERTIFICATE KEY PASSPHRASE_FILE TIMESTAMP_URL)
    set(name TEMP_TEMPLATE_SIGN_${setting})
    set(value "${${name}}")
    if(NOT value AND DEFINED ENV{${name}})
        set(value "$ENV{${name}}")
    elseif(NOT value AND DEFINED ENV{FIXED_OUTPUT_SIGN_${setting}})
        message(DEPRECATION "The environment variable FIXED_OUTPUT_SIGN_${setting} is now "
            "${name}; the old name goes in 2.0")
        set(value "$ENV{FIXED_OUTPUT_SIGN_${setting}}")
    endif()
    if(value AND NOT setting STREQUAL "TIMESTAMP_URL")
        cmake_path(ABSOLUTE_PATH value BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" NORMALIZE)
    endif()
    # Handed to cpack, which may also be given other values: cpack -D CPACK_TEMP_TEMPLATE_...
    set(CPACK_${name} "${value}")
endforeach()

if(WIN32)
    if(CPACK_TEMP_TEMPLATE_SIGN_CERTIFICATE OR CPACK_TEMP_TEMPLATE_SIGN_KEY)
        if(NOT (CPACK_TEMP_TEMPLATE_SIGN_CERTIFICATE AND CPACK_TEMP_TEMPLATE_SIGN_KEY))
            message(FATAL_ERROR
                "Signing needs both TEMP_TEMPLATE_SIGN_CERTIFICATE and TEMP_TEMPLATE_SIGN_KEY")
        endif()
        find_program(OSSLSIGNCODE_EXECUTABLE NAMES osslsigncode REQUIRED)
        message(STATUS "cpack signs the programs with ${CPACK_TEMP_TEMPLATE_SIGN_CERTIFICATE}")
    endif()
    list(APPEND CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/../scripts/SignStagedPrograms.cmake")
endif()
