# SPDX-License-Identifier: MIT
# Fails unless the top entry of the changelog is the project's version, and the README's
# FetchContent example pins that version's release tag: a release whose changelog says
# otherwise would ship the wrong date and notes, and the example would fetch an older release.
# usage: cmake -DVERSION=X.Y.Z -DCHANGELOG=CHANGELOG.md -DREADME=README.md -P check_changelog.cmake

# The version that the first line of FILE matching LINE names, as the first group of FORM.
function(expect_version file line form form_text)
    file(STRINGS "${file}" found REGEX "${line}" LIMIT_COUNT 1)
    if(NOT found MATCHES "${form}")
        message(FATAL_ERROR "${file} has no line '${form_text}': ${found}")
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
        message(FATAL_ERROR "${file} names ${CMAKE_MATCH_1} ('${found}'), the project is ${VERSION}")
    endif()
endfunction()

expect_version("${CHANGELOG}" "^## \\["
    "^## \\[([^]]+)\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$" "## [X.Y.Z] - YYYY-MM-DD")
expect_version("${README}" "^ *GIT_TAG " "^ *GIT_TAG v([^ )]+)[ )]" "GIT_TAG vX.Y.Z")
message(STATUS "changelog, README and project agree: ${VERSION}")
