// SPDX-License-Identifier: MIT
// When the text cannot be written, a program says so in one line on standard error that starts
// with its own name, and exits with status 1; it never reports success.

#include "scenario.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
const std::string line_end = "\r\n"; // standard error is in text mode
bool full_device_available() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}
#else
const std::string line_end = "\n";
bool full_device_available() {
    return true;
}
#endif

struct WriteFailure {
    Scenario scenario;
    std::optional<int> exit_status;
    std::optional<int> signal;
    std::optional<int> reported_errno; // nullopt: standard error stays empty
};

std::ostream& operator<<(std::ostream& os, const WriteFailure& failure) {
    return os << failure.scenario;
}

const std::string& label_of(const WriteFailure& failure) {
    return failure.scenario.label;
}

// Exit status 1 and one line on standard error that gives the reason.
WriteFailure reported(const std::string& label, std::function<void(spawn::Options&)> setup,
                      int reason) {
    return {{label, std::move(setup)}, 1, std::nullopt, reason};
}

const std::vector<WriteFailure> write_failures = {
    reported(
        "stdout_full_device", [](spawn::Options& o) { o.output = spawn::Output::full_device; },
        ENOSPC),
    reported(
        "stdout_full_device_empty_argv0",
        [](spawn::Options& o) {
            o.output = spawn::Output::full_device;
            o.argv[0] = "";
        },
        ENOSPC),
    reported(
        "stdout_full_device_misleading_argv0",
        [](spawn::Options& o) {
            o.output = spawn::Output::full_device;
            o.argv[0] = "other-name";
        },
        ENOSPC),
#ifndef _WIN32
    reported(
        "stdout_closed", [](spawn::Options& o) { o.output = spawn::Output::closed; }, EBADF),
    reported(
        "stdout_reader_gone_sigpipe_ignored",
        [](spawn::Options& o) {
            o.output = spawn::Output::broken_pipe;
            o.ignored_signals = {SIGPIPE};
        },
        EPIPE),
    // As with any filter, the default action of SIGPIPE ends the process quietly.
    {{"stdout_reader_gone_sigpipe_default",
      [](spawn::Options& o) { o.output = spawn::Output::broken_pipe; }},
     std::nullopt,
     SIGPIPE,
     std::nullopt},
#endif
};

using ProgramAndFailure = std::tuple<Program, WriteFailure>;

class WriteFailureTest : public testing::TestWithParam<ProgramAndFailure> {};

TEST_P(WriteFailureTest, IsReportedAndFails) {
    if (!full_device_available()) {
        // CI runs under wine, where this must never be skipped.
        if (std::getenv("CI") != nullptr) {
            FAIL() << "no full device";
        }
        GTEST_SKIP() << "no full device: Windows has one only under wine";
    }
    const auto& [program, failure] = GetParam();
    spawn::Options options = plain_options(program);
    failure.scenario.setup(options);

    const spawn::Result result = spawn::run(program.path, options);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, failure.exit_status);
    EXPECT_EQ(result.signal, failure.signal);
    const std::string expected_err =
        failure.reported_errno
            ? program.name + ": write error: " + std::strerror(*failure.reported_errno) + line_end
            : "";
    EXPECT_EQ(result.err, expected_err);
}

INSTANTIATE_TEST_SUITE_P(Stdout, WriteFailureTest,
                         testing::Combine(testing::ValuesIn(programs()),
                                          testing::ValuesIn(write_failures)),
                         case_name<WriteFailure>);

#ifndef _WIN32
// With nowhere to report the failure either, the status alone must still tell.
TEST(WriteFailure, WithStderrAlsoClosedStillFails) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        spawn::Options options = plain_options(program);
        options.output = spawn::Output::closed;
        options.error = spawn::Output::closed;

        const spawn::Result result = spawn::run(program.path, options);

        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.signal, std::nullopt);
    }
}
#endif

} // namespace
