// SPDX-License-Identifier: MIT
// Built as the Linux programs are, with one rule of their hardening broken where the build
// defines BREAK_STACK_PROTECTOR, BREAK_FORTIFIED_CALL or BREAK_WRITABLE_EXECUTABLE: what the
// checker must catch. Built with none, it keeps every rule, so that a failure on a fixture is
// that of its one rule. Never run.

#include <cstddef>
#include <cstring>

#if defined(BREAK_WRITABLE_EXECUTABLE)
// A section that the linker must load both writable and executable; used, so that it is kept.
asm(".section .writable_code,\"awx\",@progbits\n.globl writable_code\nwritable_code: .byte 1\n"
    ".previous");
extern "C" const char writable_code[];
#else
constexpr char writable_code[] = {1};
#endif

namespace {

// An array on the stack, which the stack protector guards, filled by a copy whose length the
// compiler cannot know, which fortification checks against the array's size.
#if defined(BREAK_STACK_PROTECTOR)
__attribute__((no_stack_protector))
#endif
__attribute__((noinline)) int
byte_of(int index, std::size_t length, const char* name) {
    char buffer[64];
    std::memcpy(buffer, name, length);
#if defined(BREAK_FORTIFIED_CALL)
    // The compiler's own strcpy, past the C library's fortified one.
    __builtin_strcpy(buffer + 1, name);
#endif
    return buffer[index] + writable_code[0];
}

} // namespace

int main(int argc, char** argv) {
    return byte_of(argc > 1 ? 1 : 0, static_cast<std::size_t>(argc) * 2, argv[0]) > 0 ? 0 : 1;
}
