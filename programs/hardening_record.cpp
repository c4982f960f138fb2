// SPDX-License-Identifier: MIT
// Records in the program's .comment section the hardening that the compiler applied to this
// translation unit, as its own predefined macros and the C library's headers tell it, for the
// elf_hardening test to read, whatever the compiler: the compilers' own records of their command
// lines differ (clang++'s holds build folders, which would make two builds of one commit
// differ). All of the program's code is compiled with the same options as this file.
#include <cstddef> // the C library's feature macros: the fortification level actually in force

#if defined(__ELF__)

#if defined(__SSP_STRONG__)
#define TEMP_TEMPLATE_STACK_PROTECTOR " -fstack-protector-strong"
#else
#define TEMP_TEMPLATE_STACK_PROTECTOR ""
#endif

#if defined(__USE_FORTIFY_LEVEL) && __USE_FORTIFY_LEVEL >= 3
#define TEMP_TEMPLATE_FORTIFY " -D_FORTIFY_SOURCE=3"
#elif defined(__USE_FORTIFY_LEVEL) && __USE_FORTIFY_LEVEL == 2
#define TEMP_TEMPLATE_FORTIFY " -D_FORTIFY_SOURCE=2"
#else
#define TEMP_TEMPLATE_FORTIFY ""
#endif

asm(".ident \"temp-template hardening:" TEMP_TEMPLATE_STACK_PROTECTOR TEMP_TEMPLATE_FORTIFY "\"");

// GNU ld drops the .comment of an object none of whose sections survive --gc-sections; this
// byte, kept by its attribute, keeps the record with it.
[[gnu::used, gnu::retain]] static const char keep_hardening_record = 0;

#endif
