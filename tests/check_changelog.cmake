# SPDX-License-Identifier: MIT
# Fails unless the top entry of the changelog is the project's version: a release whose
# changelog says otherwise would ship the wrong date and notes.
# usage: cmake -DVERSION=X.Y.Z -DCHANGELOG=CHANGELOG.md -P check_changelog.cmake
file(STRINGS "${CHANGELOG}" top REGEX "^## \\[" LIMIT_COUNT 1)
if(NOT top MATCHES "^## \\[([^]]+)\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "the top entry of ${CHANGELOG} is not '## [X.Y.Z] - YYYY-MM-DD': ${top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the changelog's top entry is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
message(STATUS "changelog and project agree: ${VERSION}")
