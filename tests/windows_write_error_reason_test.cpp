// SPDX-License-Identifier: MIT
// The reason a Windows program gives for a failed write, for system errors that no case of the
// black-box suite can bring about (wine never reports some of them), as a table of error codes.

#include "fixed_output.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

namespace {

struct ErrorCase {
    std::string label;
    unsigned long system_error; // GetLastError() after the write
    int runtime_error;          // errno after the write
    int reason;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& error) {
    return os << error.label;
}

const std::vector<ErrorCase> error_cases = {
    // msvcrt's errno for these is EINVAL, or nothing under wine: the system's error decides.
    {"no_data", ERROR_NO_DATA, EINVAL, EPIPE},
    {"broken_pipe", ERROR_BROKEN_PIPE, EINVAL, EPIPE},
    {"pipe_not_connected", ERROR_PIPE_NOT_CONNECTED, 0, EPIPE},
    {"disk_full", ERROR_DISK_FULL, EINVAL, ENOSPC},
    {"handle_disk_full", ERROR_HANDLE_DISK_FULL, 0, ENOSPC},
    {"invalid_handle", ERROR_INVALID_HANDLE, 0, EBADF},
    // Other system errors: msvcrt's errno, where it set one.
    {"access_denied_errno_ebadf", ERROR_ACCESS_DENIED, EBADF, EBADF},
    {"no_system_error_errno_ebadf", ERROR_SUCCESS, EBADF, EBADF},
    {"not_ready_errno_eacces", ERROR_NOT_READY, EACCES, EACCES},
    // Neither says why.
    {"no_system_error_no_errno", ERROR_SUCCESS, 0, EIO},
    {"gen_failure_no_errno", ERROR_GEN_FAILURE, 0, EIO},
};

class WindowsWriteErrorReason : public testing::TestWithParam<ErrorCase> {};

TEST_P(WindowsWriteErrorReason, NamesTheCause) {
    const ErrorCase& error = GetParam();
    EXPECT_EQ(fixed_output::windows_write_error_reason(error.system_error, error.runtime_error),
              error.reason);
}

INSTANTIATE_TEST_SUITE_P(Errors, WindowsWriteErrorReason, testing::ValuesIn(error_cases),
                         [](const testing::TestParamInfo<ErrorCase>& error_info) {
                             return error_info.param.label;
                         });

} // namespace
