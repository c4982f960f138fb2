// SPDX-License-Identifier: MIT
#include "fixed_output.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <new>
#include <streambuf>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <unistd.h>
#endif

namespace fixed_output {

#ifdef _WIN32
// By what the system's error means: a pipe whose reader has gone, a full disk, a handle not open
// for writing (EBADF, as the C runtime's write says too); EIO for any other.
int windows_write_error_reason(unsigned long system_error) {
    switch (system_error) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:
        return EBADF;
    default:
        return EIO;
    }
}
#endif

namespace {

// What one write to standard output did: how many bytes it took, or why it failed (an errno
// value, 0 when it did not).
struct WriteResult {
    std::size_t written;
    int error;
};

// The two streams the programs write to, as the descriptors POSIX gives them.
enum class Stream { output = 1, error = 2 };

#ifdef _WIN32
// Straight to the handle, past the C runtime, whose errno misses the pipe errors and, under
// wine, calls a write that took nothing "Invalid argument"; its text mode would change no byte
// of either text.
WriteResult write_some(Stream stream, const char* data, std::size_t size) {
    DWORD written = 0;
    // size is at most the stream buffer's, or the report line's.
    if (WriteFile(GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE),
                  data, static_cast<DWORD>(size), &written, nullptr)) {
        return {written, 0};
    }
    return {0, windows_write_error_reason(GetLastError())};
}

// msvcrt's strerror copies into a per-thread buffer that it allocates on first use; its table
// holds the same texts without that.
const char* reason_text(int reason) {
    return reason > 0 && reason < _sys_nerr ? _sys_errlist[reason] : "Unknown error";
}

// Past the C runtime's text mode, hence the explicit line end.
constexpr char line_end[] = "\r\n";
#else
WriteResult write_some(Stream stream, const char* data, std::size_t size) {
    ssize_t written = 0;
    do {
        written = write(static_cast<int>(stream), data, size);
    } while (written == -1 && errno == EINTR);
    if (written == -1) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(written), 0};
}

const char* reason_text(int reason) {
    return reason != 0 ? std::strerror(reason) : "output stream failed";
}

constexpr char line_end[] = "\n";
#endif

// A write that takes nothing and reports no error (a file system or a sandbox filter that
// answers 0) may be passing, so it is tried again, but not for ever, as stdio does: that hangs
// the program. Careful tools take such a device for a full one.
constexpr int writes_without_progress = 4;

// Writes all of data; returns 0, or why it could not (an errno value).
int write_all(Stream stream, const char* data, std::size_t size) {
    int fruitless = 0;
    while (size > 0) {
        const WriteResult result = write_some(stream, data, size);
        if (result.error != 0) {
            return result.error;
        }
        // More than was asked is no count a write can give: following it would send what lies
        // past the buffer.
        if (result.written > size) {
            return EIO;
        }
        if (result.written == 0) {
            if (++fruitless == writes_without_progress) {
                return ENOSPC;
            }
            continue;
        }
        fruitless = 0;
        data += result.written;
        size -= result.written;
    }
    return 0;
}

// std::cout's buffer, in place of the C library's stdio, which retries a write that made no
// progress for ever and leaves the reason for a failure to errno. It holds either text whole,
// so that the text leaves in one write; 4096 bytes is what a Linux pipe takes in one piece, even
// where other writers share it.
class StandardOutputBuffer final : public std::streambuf {
  public:
    StandardOutputBuffer() {
        setp(held_, held_ + sizeof held_);
    }

    // Why the first write that failed did, as an errno value; 0 while none has.
    int error() const {
        return error_;
    }

  private:
    int sync() override {
        return send() ? 0 : -1;
    }

    int_type overflow(int_type c) override {
        if (!send()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            sputc(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

    // Writes out what is held. What a failed write leaves is dropped, so that the flush at exit
    // cannot deliver it after the status has said it failed.
    bool send() {
        const int error =
            write_all(Stream::output, pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(held_, held_ + sizeof held_);
        if (error != 0 && error_ == 0) {
            error_ = error;
        }
        return error == 0;
    }

    char held_[4096];
    int error_ = 0;
};

// Put in place before main, so that main's insertion lands in it; std::cout is set up by then,
// by this unit's own include of <iostream> or by the C++ runtime's earlier initialisation. Never
// destroyed: the runtime flushes std::cout once more at exit, after this unit's objects are gone.
alignas(StandardOutputBuffer) unsigned char standard_output_storage[sizeof(StandardOutputBuffer)];
const StandardOutputBuffer& standard_output = []() -> const StandardOutputBuffer& {
    auto* buffer = new (standard_output_storage) StandardOutputBuffer;
    std::cout.rdbuf(buffer);
    return *buffer;
}();

// Builds the line in a fixed buffer and sends it as the text is sent: no heap and none of
// stdio's formatting, which for unbuffered stderr takes an 8 KiB buffer on the stack, more than
// the success path needs; one write, which arrives whole even where other writers share
// stderr, unless the system cuts it short or interrupts it.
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
    // Nothing is left to report a failure of the report itself to; the status still tells.
    write_all(Stream::error, line, size + sizeof line_end - 1);
}

} // namespace

int finish(const char* program_name) {
    // Without this flush the bytes would leave at exit, too late for the status to say whether
    // they arrived: a closed or full standard output would still end in success.
    std::cout.flush();
    if (std::cout) {
        return 0;
    }
    report(program_name, reason_text(standard_output.error()));
    return 1;
}

} // namespace fixed_output
