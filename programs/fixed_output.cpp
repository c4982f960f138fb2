#include "fixed_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace fixed_output {

int finish(const char* program_name) {
    // Without this flush the bytes would leave at exit, too late for the status to say whether
    // they arrived: a closed or full standard output would still end in success.
    errno = 0;
    std::cout.flush();
    if (std::cout) {
        return 0;
    }
    const int reason = errno;
    std::fprintf(stderr, "%s: write error: %s\n", program_name,
                 reason != 0 ? std::strerror(reason) : "output stream failed");
    return 1;
}

} // namespace fixed_output
