# SPDX-License-Identifier: MIT
# Optional Authenticode signing of the Windows programs in the .zip, for release. cpack signs
# the very files that ship: in its staging tree, after they were stripped (stripping a signed
# program would break its signature) and before they are zipped (SignStagedPrograms.cmake).
# Configured by cache variables or, when those are empty, by environment variables of the
# same names; relative paths are taken from the source tree. Each names a file, never holds a
# secret. Without a certificate and key nothing is signed and the .zip stays reproducible.

set(signing_settings
    FIXED_OUTPUT_SIGN_CERTIFICATE "Certificate (PEM or DER) for Authenticode signing"
    FIXED_OUTPUT_SIGN_KEY "Private key for Authenticode signing"
    FIXED_OUTPUT_SIGN_PASSPHRASE_FILE "File holding the private key's passphrase, if any"
    FIXED_OUTPUT_SIGN_TIMESTAMP_URL "RFC 3161 timestamp server for a countersignature, if any")
while(signing_settings)
    list(POP_FRONT signing_settings name help)
    set(${name} "" CACHE STRING "${help}")
    set(value "${${name}}")
    if(NOT value AND DEFINED ENV{${name}})
        set(value "$ENV{${name}}")
    endif()
    if(value AND NOT name STREQUAL "FIXED_OUTPUT_SIGN_TIMESTAMP_URL")
        cmake_path(ABSOLUTE_PATH value BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" NORMALIZE)
    endif()
    # Handed to cpack, which may also be given other values: cpack -D CPACK_FIXED_OUTPUT_...
    set(CPACK_${name} "${value}")
endwhile()

if(WIN32)
    if(CPACK_FIXED_OUTPUT_SIGN_CERTIFICATE OR CPACK_FIXED_OUTPUT_SIGN_KEY)
        if(NOT (CPACK_FIXED_OUTPUT_SIGN_CERTIFICATE AND CPACK_FIXED_OUTPUT_SIGN_KEY))
            message(FATAL_ERROR
                "Signing needs both FIXED_OUTPUT_SIGN_CERTIFICATE and FIXED_OUTPUT_SIGN_KEY")
        endif()
        find_program(OSSLSIGNCODE_EXECUTABLE NAMES osslsigncode REQUIRED)
        message(STATUS "cpack signs the programs with ${CPACK_FIXED_OUTPUT_SIGN_CERTIFICATE}")
    endif()
    list(APPEND CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/SignStagedPrograms.cmake")
endif()
