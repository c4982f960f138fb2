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
    int reason;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& error) {
    return os << error.label;
}

const std::vector<ErrorCase> error_cases = {
    {"no_data", ERROR_NO_DATA, EPIPE},
    {"broken_pipe", ERROR_BROKEN_PIPE, EPIPE},
    {"pipe_not_connected", ERROR_PIPE_NOT_CONNECTED, EPIPE},
    {"disk_full", ERROR_DISK_FULL, ENOSPC},
    {"handle_disk_full", ERROR_HANDLE_DISK_FULL, ENOSPC},
    {"invalid_handle", ERROR_INVALID_HANDLE, EBADF},
    {"access_denied", ERROR_ACCESS_DENIED, EBADF},
    // Any other: an input/output error.
    {"gen_failure", ERROR_GEN_FAILURE, EIO},
    {"not_ready", ERROR_NOT_READY, EIO},
    {"no_error_set", ERROR_SUCCESS, EIO},
};

class WindowsWriteErrorReason : public testing::TestWithParam<ErrorCase> {};

TEST_P(WindowsWriteErrorReason, NamesTheCause) {
    const ErrorCase& error = GetParam();
    EXPECT_EQ(fixed_output::windows_write_error_reason(error.system_error), error.reason);
}

INSTANTIATE_TEST_SUITE_P(Errors, WindowsWriteErrorReason, testing::ValuesIn(error_cases),
                         [](const testing::TestParamInfo<ErrorCase>& error_info) {
                             return error_info.param.label;
                         });

} // namespace
