# SPDX-License-Identifier: MIT
# Calendar arithmetic for release dates, in CMake's integer math: dates are proleptic
# Gregorian, times midnight UTC.

# Days since 1970-01-01 of a proleptic Gregorian date (the civil-from-days inverse).
function(days_since_epoch year month day result)
    math(EXPR year "${year}")
    math(EXPR month "${month}")
    math(EXPR day "${day}")
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
        "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    set(${result} "${days}" PARENT_SCOPE)
endfunction()

# "Sun, 20 Dec 2026 00:00:00 +0000", as Debian changelogs and mail want it.
function(rfc2822_date year month day result)
    days_since_epoch(${year} ${month} ${day} days)
    math(EXPR weekday "(${days} + 4) % 7") # 1970-01-01 was a Thursday
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    list(GET weekdays ${weekday} weekday_name)
    math(EXPR month_index "${month} - 1")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET months ${month_index} month_name)
    math(EXPR day "${day}")
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${result} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
