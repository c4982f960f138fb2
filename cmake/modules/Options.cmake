# SPDX-License-Identifier: MIT
# Every option of the project, under its one prefix TEMP_TEMPLATE_. Included first, right
# after project(), so that every module sees them set.

# temp_template_option(NAME TYPE DEFAULT HELP) declares the cache entry TEMP_TEMPLATE_NAME. Until
# version 2.0 the name it had in 1.0, FIXED_OUTPUT_NAME, still sets it (with a deprecation
# message), as a cache entry or as a variable of a project that includes this one, unless the
# new name is given too.
function(temp_template_option name type default help)
    set(old_name FIXED_OUTPUT_${name})
    set(new_name TEMP_TEMPLATE_${name})
    # Given beside the old name, the new one wins: a variable of the including project, or a
    # cache entry that the command line made and no configure has declared yet.
    get_property(new_help CACHE ${new_name} PROPERTY HELPSTRING)
    if(DEFINED ${old_name} AND ((DEFINED ${new_name} AND NOT DEFINED CACHE{${new_name}})
            OR new_help STREQUAL "No help, variable specified on the command line."))
        message(DEPRECATION "${old_name} is ignored: ${new_name} is set too")
        set(${new_name} "${default}" CACHE ${type} "${help}")
        unset(${old_name} CACHE)
    elseif(DEFINED ${old_name})
        message(DEPRECATION "${old_name} is now ${new_name}; the old name goes in 2.0")
        set(${new_name} "${${old_name}}" CACHE ${type} "${help}" FORCE)
        unset(${old_name} CACHE)
    else()
        set(TEMP_TEMPLATE_${name} "${default}" CACHE ${type} "${help}")
    endif()
endfunction()

# Pulled into another project (FetchContent, add_subdirectory), this one builds its two programs
# and nothing else.
temp_template_option(BUILD_TESTS BOOL ${PROJECT_IS_TOP_LEVEL} "Build the black-box test suite")
temp_template_option(INSTALL BOOL ${PROJECT_IS_TOP_LEVEL}
    "Install the programs, man pages and package config")
temp_template_option(PACKAGE BOOL ${PROJECT_IS_TOP_LEVEL} "Make packages with cpack")
# This project's own CI must not let a warning through; elsewhere, and in a consumer's CI, a
# warning from a newer compiler should not stop a build.
if(PROJECT_IS_TOP_LEVEL AND "$ENV{CI}")
    set(warnings_as_errors_default ON)
else()
    set(warnings_as_errors_default OFF)
endif()
temp_template_option(WARNINGS_AS_ERRORS BOOL ${warnings_as_errors_default}
    "Treat compiler warnings as errors")
temp_template_option(SANITIZE BOOL OFF
    "Build with AddressSanitizer and UndefinedBehaviorSanitizer (links dynamically)")
temp_template_option(DYNAMIC_LINK BOOL OFF
    "Link the programs against shared libraries instead of statically (for distributions)")
temp_template_option(LIBCXX BOOL ON
    "Link the static Linux programs against LLVM's libc++ when clang++ can (faster start-up)")
# A project that pulls this one in gets the programs it ships, whatever its own build type: a
# Debug or unset CMAKE_BUILD_TYPE would leave them unoptimised, and fortification needs the
# optimiser (Hardening.cmake). The consumer may turn this off and have its build type rule.
# New in 1.0, so without an old name.
if(PROJECT_IS_TOP_LEVEL)
    set(release_programs_default OFF)
else()
    set(release_programs_default ON)
endif()
option(TEMP_TEMPLATE_RELEASE_PROGRAMS
    "Optimise and harden the programs as a release whatever CMAKE_BUILD_TYPE says"
    ${release_programs_default})
temp_template_option(BUILD_BENCHMARKS BOOL OFF "Build the tools that bench/run uses")
temp_template_option(PACKAGE_MAINTAINER STRING
    "temp-template maintainers <maintainers@temp-template.invalid>"
    "Maintainer named in the packages and the Debian changelog")
temp_template_option(GOOGLETEST_SOURCE_DIR PATH /usr/src/googletest
    "GoogleTest sources to build for a cross-compiled test suite")
# Authenticode signing of the Windows programs (Signing.cmake): each names a file, or the
# server, never holds a secret. Empty, the environment variable of the same name is taken.
temp_template_option(SIGN_CERTIFICATE STRING "" "Certificate (PEM or DER) for Authenticode signing")
temp_template_option(SIGN_KEY STRING "" "Private key for Authenticode signing")
temp_template_option(SIGN_PASSPHRASE_FILE STRING ""
    "File holding the private key's passphrase, if any")
temp_template_option(SIGN_TIMESTAMP_URL STRING ""
    "RFC 3161 timestamp server for a countersignature, if any")
