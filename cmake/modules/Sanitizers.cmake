# SPDX-License-Identifier: MIT
# AddressSanitizer and UndefinedBehaviorSanitizer with TEMP_TEMPLATE_SANITIZE, as an interface
# library that the programs and the tests link to; they need the shared runtime (LinkMode.cmake).

add_library(temp_template_sanitizers INTERFACE)
if(TEMP_TEMPLATE_SANITIZE)
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_compile_options(temp_template_sanitizers INTERFACE ${sanitizer_flags})
    target_link_options(temp_template_sanitizers INTERFACE ${sanitizer_flags})
endif()
