# SPDX-License-Identifier: MIT
# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree, once the programs are installed
# and stripped and before they are packed: gives each .exe an Authenticode signature, with an
# RFC 3161 timestamp countersignature when a timestamp server is set. Does nothing without a
# certificate. The passphrase is read from its file by osslsigncode itself (-readpass), so it
# never appears on a command line, in the environment or a log.

if(NOT CPACK_TEMP_TEMPLATE_SIGN_CERTIFICATE)
    return()
endif()
find_program(OSSLSIGNCODE_EXECUTABLE NAMES osslsigncode REQUIRED)

file(GLOB_RECURSE staged_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
if(NOT staged_programs)
    message(FATAL_ERROR "No program to sign in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program IN LISTS staged_programs)
    get_filename_component(name "${program}" NAME_WE)
    set(arguments sign -certs "${CPACK_TEMP_TEMPLATE_SIGN_CERTIFICATE}"
        -key "${CPACK_TEMP_TEMPLATE_SIGN_KEY}" -h sha256 -n "${name}")
    if(CPACK_TEMP_TEMPLATE_SIGN_PASSPHRASE_FILE)
        list(APPEND arguments -readpass "${CPACK_TEMP_TEMPLATE_SIGN_PASSPHRASE_FILE}")
    endif()
    if(CPACK_TEMP_TEMPLATE_SIGN_TIMESTAMP_URL)
        list(APPEND arguments -ts "${CPACK_TEMP_TEMPLATE_SIGN_TIMESTAMP_URL}")
    endif()
    file(REMOVE "${program}.signed")
    execute_process(COMMAND "${OSSLSIGNCODE_EXECUTABLE}" ${arguments}
            -in "${program}" -out "${program}.signed"
        RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT result EQUAL 0)
        file(REMOVE "${program}.signed")
        message(FATAL_ERROR "Cannot sign ${name}.exe:\n${log}")
    endif()
    # osslsigncode writes a new file without the executable bit that the program had.
    file(RENAME "${program}.signed" "${program}")
    file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    message(STATUS "Signed ${name}.exe")
endforeach()
