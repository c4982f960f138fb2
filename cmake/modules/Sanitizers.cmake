# SPDX-License-Identifier: MIT
# AddressSanitizer and UndefinedBehaviorSanitizer with TEMP_TEMPLATE_SANITIZE, or ThreadSanitizer
# with TEMP_TEMPLATE_SANITIZE_THREADS (the two cannot share a program), as an interface library
# that the programs and the tests link to; they need the shared runtime (LinkMode.cmake).

add_library(temp_template_sanitizers INTERFACE)
if(TEMP_TEMPLATE_SANITIZE AND TEMP_TEMPLATE_SANITIZE_THREADS)
    message(FATAL_ERROR "TEMP_TEMPLATE_SANITIZE and TEMP_TEMPLATE_SANITIZE_THREADS exclude each "
        "other: ThreadSanitizer cannot run beside AddressSanitizer")
elseif(TEMP_TEMPLATE_SANITIZE)
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
elseif(TEMP_TEMPLATE_SANITIZE_THREADS)
    set(sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(sanitizer_flags)
    target_compile_options(temp_template_sanitizers INTERFACE ${sanitizer_flags})
    target_link_options(temp_template_sanitizers INTERFACE ${sanitizer_flags})
endif()
