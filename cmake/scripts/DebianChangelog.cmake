# SPDX-License-Identifier: MIT
# Writes CHANGELOG.md (Keep a Changelog) as a Debian changelog, the form that the .deb's
# changelog.gz must have: one entry per version, its items as the entry's points, dated at
# midnight UTC of the version's date.
#
# usage: cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=name -DMAINTAINER="N <m>"
#              -P cmake/scripts/DebianChangelog.cmake

include("${CMAKE_CURRENT_LIST_DIR}/../modules/CivilDate.cmake")

# Semicolons would split CMake lists: they travel as a placeholder.
file(READ "${CHANGELOG}" lines)
string(REPLACE ";" "<semicolon>" lines "${lines}")
string(REPLACE "\n" ";" lines "${lines}")
set(text "")
set(entry "")
set(kind "")
set(item "")

# Appends the pending item to the entry as a point, its words wrapped within 80 columns.
function(close_item)
    if(NOT item)
        return()
    endif()
    string(REGEX REPLACE " +" ";" words "${kind}: ${item}")
    set(line "  *")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(length GREATER 79 AND NOT line MATCHES "^ +\\*?$")
            string(APPEND entry "${line}\n")
            set(line "   ")
        endif()
        string(APPEND line " ${word}")
    endforeach()
    string(APPEND entry "${line}\n")
    set(entry "${entry}" PARENT_SCOPE)
    set(item "" PARENT_SCOPE)
endfunction()

function(close_entry)
    close_item()
    if(entry)
        string(APPEND text "${entry}\n -- ${MAINTAINER}  ${date}\n")
        set(text "${text}" PARENT_SCOPE)
    endif()
endfunction()

foreach(line IN LISTS lines)
    if(line MATCHES "^## \\[([^]]+)\\] - ([0-9]+)-([0-9]+)-([0-9]+)")
        close_entry()
        set(item "")
        if(text)
            string(APPEND text "\n")
        endif()
        set(entry "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
        rfc2822_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
    elseif(NOT entry)
        continue()
    elseif(line MATCHES "^### (.+)")
        close_item()
        set(kind "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^- (.+)")
        close_item()
        set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  +(.+)" AND item)
        string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
endforeach()
close_entry()
string(REPLACE "<semicolon>" ";" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
