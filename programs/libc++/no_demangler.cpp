// SPDX-License-Identifier: MIT
// Stands in for the C++ ABI library's demangler in the static libc++ programs. Only the default
// terminate handler calls it, to name the type of an exception that escaped; these programs
// throw none. Linked in, the demangler's tables are about a third of the pointers that every
// start-up must relocate. Declining (status -2, "not a mangled name") makes the handler print
// the type's mangled name instead.
#include <cstddef>

extern "C" char* __cxa_demangle(const char* /*mangled*/, char* /*buffer*/, std::size_t* /*size*/,
                                int* status) {
    if (status != nullptr) {
        *status = -2;
    }
    return nullptr;
}
