# SPDX-License-Identifier: MIT
# Fails unless the build's calendar arithmetic (cmake/modules/CivilDate.cmake) agrees with
# GNU date(1) on the first and last day of every month of years around the epoch, the leap
# years of every rule (2000 and 2400 by 400, 2024 by 4; 1900 and 2100 not, by 100) and the
# years beside them; the last days, and so each month's length, come from date(1) too.
# usage: cmake -DWORK_DIR=... -P check_civil_date.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/modules/CivilDate.cmake")
file(MAKE_DIRECTORY "${WORK_DIR}")

# date_lines(INPUT FORMAT RESULT): date(1) on each line of INPUT, UTC, as a list.
function(date_lines input format result)
    file(WRITE "${WORK_DIR}/dates" "${input}")
    execute_process(COMMAND date -u -f "${WORK_DIR}/dates" "+${format}"
        OUTPUT_VARIABLE output RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "date -f failed on:\n${input}")
    endif()
    string(STRIP "${output}" output)
    string(REPLACE "\n" ";" output "${output}")
    set(${result} "${output}" PARENT_SCOPE)
endfunction()

set(years 1969 1970 1971 1900 1999 2000 2001 2023 2024 2025 2026 2099 2100 2101 2400)
set(month_ends "")
foreach(year IN LISTS years)
    foreach(month RANGE 1 12)
        string(APPEND month_ends "${year}-${month}-01 +1 month -1 day\n")
    endforeach()
endforeach()
date_lines("${month_ends}" "%Y-%m-%d" last_days)

set(dates "")
foreach(last IN LISTS last_days)
    string(REGEX REPLACE "-[0-9]+$" "-01" first "${last}")
    list(APPEND dates "${first}" "${last}")
endforeach()
list(JOIN dates "\n" input)
date_lines("${input}\n" "%s" expected_seconds)
# As mail and Debian changelogs write a date (RFC 2822), in the C locale's names.
set(ENV{LC_ALL} C)
date_lines("${input}\n" "%a, %d %b %Y %H:%M:%S %z" expected_rfc2822)

set(wrong 0)
list(LENGTH dates count)
math(EXPR last_index "${count} - 1")
foreach(index RANGE ${last_index})
    list(GET dates ${index} date)
    list(GET expected_seconds ${index} seconds)
    list(GET expected_rfc2822 ${index} rfc2822)
    string(REPLACE "-" ";" parts "${date}")
    days_since_epoch(${parts} days)
    math(EXPR days_seconds "${days} * 86400")
    rfc2822_date(${parts} text)
    if(NOT days_seconds EQUAL seconds)
        message(SEND_ERROR "days_since_epoch(${date}) = ${days} days, date(1): ${seconds} s")
        math(EXPR wrong "${wrong} + 1")
    endif()
    if(NOT text STREQUAL rfc2822)
        message(SEND_ERROR "rfc2822_date(${date}) = '${text}', date(1): '${rfc2822}'")
        math(EXPR wrong "${wrong} + 1")
    endif()
endforeach()
if(wrong)
    message(FATAL_ERROR "${wrong} of ${count} dates differ from date(1)")
endif()
list(LENGTH years year_count)
message(STATUS "${count} dates of ${year_count} years agree with date(1)")
