// SPDX-License-Identifier: MIT
// Linked as the programs are: exits 0 only if a C++ exception thrown two calls down, through
// a frame with a destructor to run, is caught with its message and the destructor ran. On
// 32-bit Windows the programs are marked NO_SEH; this shows that exceptions do not need SEH.

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

int destructors_run = 0;

struct Guard {
    Guard() = default;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
        ++destructors_run;
    }
};

// Kept out of line, so that the throw really crosses frames.
[[gnu::noinline]] void throw_from_below(const std::string& message) {
    throw std::runtime_error(message);
}

[[gnu::noinline]] void call_through_guard(const std::string& message) {
    const Guard guard;
    throw_from_below(message);
}

} // namespace

int main(int argc, char**) {
    // Built at run time, so that the compiler cannot see the outcome.
    const std::string message = "thrown " + std::to_string(argc);
    try {
        call_through_guard(message);
    } catch (const std::runtime_error& error) {
        if (message == error.what() && destructors_run == 1) {
            return 0;
        }
        std::fprintf(stderr, "exception_unwinding: caught \"%s\", %d destructors run\n",
                     error.what(), destructors_run);
        return 1;
    }
    std::fprintf(stderr, "exception_unwinding: nothing was thrown\n");
    return 1;
}
