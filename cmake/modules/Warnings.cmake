# SPDX-License-Identifier: MIT
# The compiler warnings of every target of the project, as an interface library that targets
# link to, so nothing touches the global flags; errors with TEMP_TEMPLATE_WARNINGS_AS_ERRORS.

add_library(temp_template_warnings INTERFACE)
target_compile_options(temp_template_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    $<$<BOOL:${TEMP_TEMPLATE_WARNINGS_AS_ERRORS}>:-Werror>)
