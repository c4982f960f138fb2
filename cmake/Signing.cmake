# SPDX-License-Identifier: MIT
# Optional Authenticode signing of the Windows programs, on copies in signed/, for release:
#   cmake --build --preset windows-x86 --target sign
# Configured by cache variables or, when those are empty, by environment variables of the same
# names. Each names a file, never holds a secret.

set(signing_settings
    FIXED_OUTPUT_SIGN_CERTIFICATE "Certificate (PEM or DER) for Authenticode signing"
    FIXED_OUTPUT_SIGN_KEY "Private key for Authenticode signing"
    FIXED_OUTPUT_SIGN_PASSPHRASE_FILE "File holding the private key's passphrase, if any"
    FIXED_OUTPUT_SIGN_TIMESTAMP_URL "RFC 3161 timestamp server for a countersignature, if any")
while(signing_settings)
    list(POP_FRONT signing_settings name help)
    set(${name} "" CACHE STRING "${help}")
    if(NOT ${name} AND DEFINED ENV{${name}})
        set(${name} "$ENV{${name}}")
    endif()
endwhile()

if(WIN32 AND FIXED_OUTPUT_SIGN_CERTIFICATE AND FIXED_OUTPUT_SIGN_KEY)
    find_program(OSSLSIGNCODE_EXECUTABLE NAMES osslsigncode REQUIRED)
    set(signed_programs)
    foreach(program IN ITEMS temp template)
        set(signed "${PROJECT_BINARY_DIR}/signed/${program}.exe")
        add_custom_command(OUTPUT "${signed}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/signed"
            COMMAND "${PROJECT_SOURCE_DIR}/cmake/sign-authenticode"
                "${FIXED_OUTPUT_SIGN_CERTIFICATE}" "${FIXED_OUTPUT_SIGN_KEY}"
                "${FIXED_OUTPUT_SIGN_PASSPHRASE_FILE}" "${FIXED_OUTPUT_SIGN_TIMESTAMP_URL}"
                $<TARGET_FILE:temp_template::${program}> "${signed}"
            DEPENDS temp_template_${program}
            COMMENT "Signing a copy of ${program}.exe"
            VERBATIM)
        list(APPEND signed_programs "${signed}")
    endforeach()
    add_custom_target(sign DEPENDS ${signed_programs})
endif()
