# SPDX-License-Identifier: MIT
# Fails unless the top entry of the changelog is the project's version, and the README's
# FetchContent example pins that version's release tag: a release whose changelog says
# otherwise would ship the wrong date and notes, and the example would fetch an older release.
# usage: cmake -DVERSION=X.Y.Z -DCHANGELOG=CHANGELOG.md -DREADME=README.md -P check_changelog.cmake
file(STRINGS "${CHANGELOG}" top REGEX "^## \\[" LIMIT_COUNT 1)
if(NOT top MATCHES "^## \\[([^]]+)\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "the top entry of ${CHANGELOG} is not '## [X.Y.Z] - YYYY-MM-DD': ${top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the changelog's top entry is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
file(STRINGS "${README}" tags REGEX "^ *GIT_TAG ")
if(NOT tags MATCHES "^ *GIT_TAG v([^ )]+)[ )]")
    message(FATAL_ERROR "${README} has no FetchContent example with 'GIT_TAG vX.Y.Z': ${tags}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the README's example fetches v${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
message(STATUS "changelog, README and project agree: ${VERSION}")
