# SPDX-License-Identifier: MIT
# Compiler settings shared by every target of the project, as interface libraries that
# targets link to, so nothing touches the global flags.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_library(temp_template_warnings INTERFACE)
if(MSVC)
    target_compile_options(temp_template_warnings INTERFACE /W4
        $<$<BOOL:${TEMP_TEMPLATE_WARNINGS_AS_ERRORS}>:/WX>)
else()
    target_compile_options(temp_template_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
        $<$<BOOL:${TEMP_TEMPLATE_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

add_library(temp_template_sanitizers INTERFACE)
if(TEMP_TEMPLATE_SANITIZE)
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_compile_options(temp_template_sanitizers INTERFACE ${sanitizer_flags})
    target_link_options(temp_template_sanitizers INTERFACE ${sanitizer_flags})
endif()
