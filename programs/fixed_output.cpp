// SPDX-License-Identifier: MIT
#include "fixed_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fixed_output {
namespace {

// The reason for a failed write, as an errno value. Some C runtimes on Windows (wine's msvcrt
// among them) leave errno unset when WriteFile fails, but the system's own error still says why.
int write_error_reason() {
    const int reason = errno;
#ifdef _WIN32
    if (reason == 0) {
        switch (GetLastError()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        default:
            return EIO;
        }
    }
#endif
    return reason;
}

} // namespace

int finish(const char* program_name) {
    // Without this flush the bytes would leave at exit, too late for the status to say whether
    // they arrived: a closed or full standard output would still end in success. errno is
    // cleared only when the insertion went well, so that a reason it left is kept.
    if (std::cout) {
        errno = 0;
        std::cout.flush();
    }
    if (std::cout) {
        return 0;
    }
    const int reason = write_error_reason();
    std::fprintf(stderr, "%s: write error: %s\n", program_name,
                 reason != 0 ? std::strerror(reason) : "output stream failed");
    return 1;
}

} // namespace fixed_output
