// SPDX-License-Identifier: MIT
// When the text cannot be written, a program says so in one line on standard error that starts
// with its own name, and exits with status 1; it never reports success.

#include "scenario.hpp"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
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
    std::size_t delivered = 0;         // bytes of the text that got out before the failure
};

std::ostream& operator<<(std::ostream& os, const WriteFailure& failure) {
    return os << failure.scenario;
}

const std::string& label_of(const WriteFailure& failure) {
    return failure.scenario.label;
}

// Exit status 1 and one line on standard error that gives the reason.
WriteFailure reported(const std::string& label, std::function<void(spawn::Options&)> setup,
                      int reason, std::size_t delivered = 0) {
    return {{label, std::move(setup)}, 1, std::nullopt, reason, delivered};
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
    reported(
        "stdout_read_only_file",
        [](spawn::Options& o) {
            o.output = spawn::Output::read_only_file;
            o.stdout_path = scratch_path("stdout");
        },
        EBADF),
#ifdef _WIN32
    reported(
        "stdout_reader_gone", [](spawn::Options& o) { o.output = spawn::Output::broken_pipe; },
        EPIPE),
    // What Windows has in place of a closed descriptor.
    reported(
        "stdout_null_handle", [](spawn::Options& o) { o.output = spawn::Output::null_handle; },
        EBADF),
    reported(
        "stdout_invalid_handle",
        [](spawn::Options& o) { o.output = spawn::Output::invalid_handle; }, EBADF),
    reported(
        "stdout_named_pipe_server_disconnected",
        [](spawn::Options& o) { o.output = spawn::Output::disconnected_server; }, EPIPE),
    // Every write takes nothing: as a full device, after a few tries, instead of for ever.
    reported(
        "stdout_full_nonblocking_pipe",
        [](spawn::Options& o) { o.output = spawn::Output::full_nonblocking_pipe; }, ENOSPC),
#else
    reported(
        "stdout_closed", [](spawn::Options& o) { o.output = spawn::Output::closed; }, EBADF),
    reported(
        "stdout_reader_gone_sigpipe_ignored",
        [](spawn::Options& o) {
            o.output = spawn::Output::broken_pipe;
            o.ignored_signals = {SIGPIPE};
        },
        EPIPE),
    // The file may not grow past one byte: the first write is cut short, the next one fails.
    reported(
        "stdout_file_size_limit_sigxfsz_ignored",
        [](spawn::Options& o) {
            o.output = spawn::Output::file;
            o.stdout_path = scratch_path("stdout");
            o.file_size_limit = 1;
            o.ignored_signals = {SIGXFSZ};
        },
        EFBIG, 1),
    // With nowhere to report the failure either, the status alone must still tell.
    {{"stdout_and_stderr_closed",
      [](spawn::Options& o) {
          o.output = spawn::Output::closed;
          o.error = spawn::Output::closed;
      }},
     1,
     std::nullopt,
     std::nullopt},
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
    const auto& [program, failure] = GetParam();
    spawn::Options options = plain_options(program);
    failure.scenario.setup(options);
    if (options.output == spawn::Output::full_device && !full_device_available()) {
        // CI runs under wine, where this must never be skipped.
        if (std::getenv("CI") != nullptr) {
            FAIL() << "no full device";
        }
        GTEST_SKIP() << "no full device: Windows has one only under wine";
    }

    const spawn::Result result = spawn::run(program.path, options);
    if (!options.stdout_path.empty()) {
        std::remove(options.stdout_path.c_str());
    }

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, program.text.substr(0, failure.delivered));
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
// Reporting must need no more stack than writing: at a limit that the success path fits in,
// the failure is still reported, whatever the random placement of the stack does.
TEST(WriteFailure, IsReportedUnderATightStackLimit) {
    if (programs_sanitized) {
        GTEST_SKIP() << "the sanitizers' runtime needs far more stack than this limit";
    }
#ifdef PROGRAM_EMULATOR
    GTEST_SKIP() << "qemu-user maps the program's stack itself: the limit never reaches it";
#endif
    constexpr int runs = 100;
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        spawn::Options options = plain_options(program);
        options.output = spawn::Output::full_device;
        options.stack_limit = 16 * 1024;
        options.env = std::vector<std::string>{}; // our environment would take part of the stack
        const std::string expected_err =
            program.name + ": write error: " + std::strerror(ENOSPC) + line_end;

        for (int run = 0; run < runs; ++run) {
            const spawn::Result result = spawn::run(program.path, options);

            ASSERT_FALSE(result.timed_out);
            ASSERT_EQ(result.signal, std::nullopt) << "run " << run;
            ASSERT_EQ(result.exit_status, 1) << "run " << run;
            ASSERT_EQ(result.err, expected_err) << "run " << run;
        }
    }
}

// A write(2) answered 0 took nothing and reported nothing. Answered so every time, the text
// can never get out: a failed write, reported as a full device. Answered so once, a retry
// delivers it. A seccomp filter answers every write alike; strace's fault injection counts.
enum class Answerer { seccomp_filter, strace };
enum class ZeroAnswers { every_write, first_write_only };

struct ZeroProgress {
    std::string label;
    Answerer answerer;
    ZeroAnswers answers;
};

std::ostream& operator<<(std::ostream& os, const ZeroProgress& zero) {
    return os << zero.label;
}

const std::string& label_of(const ZeroProgress& zero) {
    return zero.label;
}

const std::vector<ZeroProgress> zero_progress_writes = {
    {"every_write_by_seccomp_filter", Answerer::seccomp_filter, ZeroAnswers::every_write},
    {"every_write_by_strace", Answerer::strace, ZeroAnswers::every_write},
    {"first_write_only_by_strace", Answerer::strace, ZeroAnswers::first_write_only},
};

// Why strace cannot trace the program here (ptrace refused, as in some containers); empty
// where it can.
std::string strace_refusal(const std::string& strace, const Program& program) {
    spawn::Options options = plain_options(program);
    options.wrapper = {strace, "-qq", "-o", "/dev/null", "-e", "trace=none", "--"};
    const spawn::Result result = spawn::run(program.path, options);
    if (result.exit_status == 0 && result.err.empty() && result.out == program.text) {
        return "";
    }
    return "strace cannot trace the program here: " + result.err;
}

class ZeroProgressWrite : public testing::TestWithParam<std::tuple<Program, ZeroProgress>> {};

TEST_P(ZeroProgressWrite, FailsOnlyIfItNeverEnds) {
    const auto& [program, zero] = GetParam();
    spawn::Options options = plain_options(program);
    options.output = spawn::Output::file;
    options.stdout_path = scratch_path("stdout");
    std::string unavailable; // a reason to skip, or, under CI, which has every tool, to fail
    if (zero.answerer == Answerer::seccomp_filter) {
#ifdef PROGRAM_EMULATOR
        GTEST_SKIP() << "qemu-user refuses to install a seccomp filter";
#endif
        options.stdout_writes_answered_zero = true;
    } else if (programs_sanitized) {
        GTEST_SKIP() << "LeakSanitizer's check at exit needs ptrace, which strace holds";
    } else if (const std::string strace = STRACE_PROGRAM; strace.empty()) {
        unavailable = "needs strace (package strace)";
    } else if (unavailable = strace_refusal(strace, program); unavailable.empty()) {
        // Only writes to the output file, so that the report on standard error gets out.
        const char* when = zero.answers == ZeroAnswers::every_write ? "1+" : "1";
        options.wrapper = {strace,
                           "-f",
                           "-qq",
                           "-o",
                           "/dev/null",
                           "-P",
                           options.stdout_path,
                           "-e",
                           "trace=write",
                           "-e",
                           std::string("inject=write:retval=0:when=") + when,
                           "--"};
    }

    spawn::Result result;
    if (unavailable.empty()) {
        try {
            result = spawn::run(program.path, options);
        } catch (const std::system_error& error) {
            unavailable = std::string("cannot start it so: ") + error.what();
        }
    }
    std::remove(options.stdout_path.c_str());
    if (!unavailable.empty()) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << unavailable;
        }
        GTEST_SKIP() << unavailable;
    }

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, std::nullopt);
    if (zero.answers == ZeroAnswers::every_write) {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, program.name + ": write error: " + std::strerror(ENOSPC) + line_end);
    } else {
        EXPECT_EQ(result.out, program.text);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Stdout, ZeroProgressWrite,
                         testing::Combine(testing::ValuesIn(programs()),
                                          testing::ValuesIn(zero_progress_writes)),
                         case_name<ZeroProgress>);
#endif

} // namespace
