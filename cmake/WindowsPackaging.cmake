# SPDX-License-Identifier: MIT
# What the Windows .zip holds beside the programs: the licence and the notices of the
# third-party runtime code linked into them, at the top of the archive where users look.
if(NOT WIN32)
    return()
endif()
install(FILES LICENSE THIRD-PARTY-NOTICES.md DESTINATION .)
