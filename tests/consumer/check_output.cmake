# SPDX-License-Identifier: MIT
# Runs PROGRAM and fails unless it writes exactly EXPECTED, nothing on standard error, and
# ends with status 0.
# usage: cmake -DPROGRAM=path -DEXPECTED=text -P check_output.cmake
execute_process(COMMAND "${PROGRAM}" INPUT_FILE /dev/null
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT output STREQUAL EXPECTED OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${PROGRAM}: status ${status}, output [${output}], errors [${errors}]; "
        "expected status 0 and output [${EXPECTED}]")
endif()
message(STATUS "${PROGRAM} wrote [${output}]")
