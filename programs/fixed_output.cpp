// SPDX-License-Identifier: MIT
#include "fixed_output.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iostream>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <unistd.h>
#endif

namespace fixed_output {

#ifdef _WIN32
// msvcrt turns the pipe and disk errors it does not know into EINVAL (and wine's sometimes leaves
// errno unset), while the system's own error still says exactly why.
int windows_write_error_reason(unsigned long system_error, int runtime_error) {
    switch (system_error) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return runtime_error != 0 ? runtime_error : EIO;
    }
}
#endif

namespace {

#ifdef _WIN32
// Both errors were cleared before the flush, so a value here is the write's own.
int write_error_reason() {
    return windows_write_error_reason(GetLastError(), errno);
}

void clear_write_error() {
    errno = 0;
    SetLastError(ERROR_SUCCESS);
}

// msvcrt's strerror copies into a per-thread buffer that it allocates on first use; its table
// holds the same texts without that.
const char* reason_text(int reason) {
    return reason > 0 && reason < _sys_nerr ? _sys_errlist[reason] : "Unknown error";
}

// Straight to the handle, bypassing the C runtime's text mode, hence the explicit line end.
constexpr char line_end[] = "\r\n";
void write_error_line(const char* line, std::size_t size) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(size), &written, nullptr);
}
#else
int write_error_reason() {
    return errno;
}

void clear_write_error() {
    errno = 0;
}

const char* reason_text(int reason) {
    return reason != 0 ? std::strerror(reason) : "output stream failed";
}

constexpr char line_end[] = "\n";
void write_error_line(const char* line, std::size_t size) {
    // Nothing is left to report a failure of the report itself to; the status still tells.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
}
#endif

// Builds the line in a fixed buffer and sends it in one write: no heap and none of stdio's
// formatting, which for unbuffered stderr takes an 8 KiB buffer on the stack, more than the
// success path needs; and a single write arrives whole even where other writers share stderr.
void report(const char* program_name, const char* reason) {
    char line[256];
    std::size_t size = 0;
    const std::size_t room = sizeof line - (sizeof line_end - 1);
    for (const char* part : {program_name, ": write error: ", reason}) {
        const std::size_t length = std::min(std::strlen(part), room - size);
        std::memcpy(line + size, part, length);
        size += length;
    }
    std::memcpy(line + size, line_end, sizeof line_end - 1);
    write_error_line(line, size + sizeof line_end - 1);
}

} // namespace

int finish(const char* program_name) {
    // Without this flush the bytes would leave at exit, too late for the status to say whether
    // they arrived: a closed or full standard output would still end in success. The error is
    // cleared only when the insertion went well, so that a reason it left is kept.
    if (std::cout) {
        clear_write_error();
        std::cout.flush();
    }
    if (std::cout) {
        return 0;
    }
    report(program_name, reason_text(write_error_reason()));
    return 1;
}

} // namespace fixed_output
