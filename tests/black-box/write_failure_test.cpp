// SPDX-License-Identifier: MIT
// When the text cannot be written, a program says so in one line on standard error that starts
// with its own name, and exits with status 1; it never reports success.

#include "scenario.hpp"

#include <algorithm>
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
#else
extern char** environ;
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
    // A full pipe that may not block: a failed write, as careful tools take it, not a wait.
    reported(
        "stdout_full_nonblocking_pipe",
        [](spawn::Options& o) { o.output = spawn::Output::full_nonblocking_pipe; }, EAGAIN),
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
std::string strace_refusal(const std::string& strace, const Program& program,
                           const spawn::Options& run_options) {
    spawn::Options options = plain_options(program);
    options.env = run_options.env;
    options.wrapper = {strace, "-qq", "-o", "/dev/null", "-e", "trace=none", "--"};
    const spawn::Result result = spawn::run(program.path, options);
    if (result.exit_status == 0 && result.err.empty() && result.out == program.text) {
        return "";
    }
    return "strace cannot trace the program here: " + result.err;
}

// strace answering write(2) as INJECTED says (strace's -e inject=write:...), on the writes to
// only_path where one is given; the trace goes to trace_path.
std::vector<std::string> strace_wrapper(const std::string& strace, const std::string& injected,
                                        const std::string& only_path = "",
                                        const std::string& trace_path = "/dev/null") {
    std::vector<std::string> wrapper = {strace, "-f", "-qq", "-o", trace_path};
    if (!only_path.empty()) {
        wrapper.insert(wrapper.end(), {"-P", only_path});
    }
    wrapper.insert(wrapper.end(), {"-e", "trace=write"});
    if (!injected.empty()) {
        wrapper.insert(wrapper.end(), {"-e", "inject=write:" + injected});
    }
    wrapper.emplace_back("--");
    return wrapper;
}

// Why a run under strace cannot be made here; empty where it can. The sanitizers' leak check
// at exit needs ptrace, which strace holds: it is turned off for such runs.
std::string strace_unavailable(const Program& program, spawn::Options& options) {
    if (programs_sanitized) {
        std::vector<std::string> env;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            env.emplace_back(*variable);
        }
        env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
        options.env = env;
    }
    const std::string strace = STRACE_PROGRAM;
    return strace.empty() ? "needs strace (package strace)"
                          : strace_refusal(strace, program, options);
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
    } else if (unavailable = strace_unavailable(program, options); unavailable.empty()) {
        // Only writes to the output file, so that the report on standard error gets out.
        const char* when = zero.answers == ZeroAnswers::every_write ? "1+" : "1";
        options.wrapper = strace_wrapper(STRACE_PROGRAM, std::string("retval=0:when=") + when,
                                         options.stdout_path);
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

// Runs the program under strace as options say, or tells why it cannot be (under CI, which has
// every tool, a failure instead).
void run_under_strace(const Program& program, spawn::Options& options, const std::string& injected,
                      const std::string& only_path, const std::string& trace_path,
                      std::optional<spawn::Result>& result) {
    std::string unavailable = strace_unavailable(program, options);
    if (unavailable.empty()) {
        options.wrapper = strace_wrapper(STRACE_PROGRAM, injected, only_path, trace_path);
        try {
            result = spawn::run(program.path, options);
        } catch (const std::system_error& error) {
            unavailable = std::string("cannot start it so: ") + error.what();
        }
    }
    if (!unavailable.empty()) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << unavailable;
        }
        GTEST_SKIP() << unavailable;
    }
}

// The answers a write(2) may give besides taking all: interrupted, cut short, nothing taken,
// a count beyond what was asked; to the text on standard output, or to the report on standard
// error (standard output is then the full device, whose failure is the first write). strace
// answers from the WHEN-th write on (writes to standard output alone, in the first case) and
// writes nothing for a count it answers, so what the program claims was taken never arrives:
// what does arrive is what it sent after.
enum class Answered { stdout_writes, stderr_report };

struct WriteAnswers {
    std::string label;
    Answered answered;
    // strace's answer, for the program's text of that many bytes: "retval=...:when=..."
    std::function<std::string(std::size_t)> injected;
    // Beneath strace, a seccomp filter answers every write to standard output with 0.
    bool zero_beneath = false;
    // The outcome: the bytes of the stream's text that were claimed taken and so are missing
    // from its start, the status, and what the report names.
    std::function<std::size_t(std::size_t)> claimed;
    int exit_status = 0;
    std::optional<int> reported_errno;
    bool beyond_the_buffer = false; // the count passes the end of the program's buffer
};

std::ostream& operator<<(std::ostream& os, const WriteAnswers& answers) {
    return os << answers.label;
}

const std::string& label_of(const WriteAnswers& answers) {
    return answers.label;
}

std::function<std::string(std::size_t)> answer(const std::string& injected) {
    return [injected](std::size_t) { return injected; };
}

std::function<std::size_t(std::size_t)> claims(std::size_t bytes) {
    return [bytes](std::size_t) { return bytes; };
}

const auto all_of_it = [](std::size_t size) { return size; };
const auto nothing = claims(0);

// The errno value whose reason the C library spells longest: the longest report line.
int errno_of_longest_reason() {
    int longest = EIO;
    for (int error = 1; error < 134; ++error) {
        if (std::strlen(std::strerror(error)) > std::strlen(std::strerror(longest))) {
            longest = error;
        }
    }
    return longest;
}

const std::vector<WriteAnswers> write_answers = {
    // Interrupted before taking anything: tried again, as often as it comes, never counted as
    // a write that took nothing.
    {"interrupted_once", Answered::stdout_writes, answer("error=EINTR:when=1"), false, nothing, 0,
     std::nullopt},
    {"interrupted_ten_times", Answered::stdout_writes, answer("error=EINTR:when=1..10"), false,
     nothing, 0, std::nullopt},
    // Cut short: the rest follows, from where the system stopped.
    {"cut_short_by_one_byte", Answered::stdout_writes,
     [](std::size_t size) { return "retval=" + std::to_string(size - 1) + ":when=1"; }, false,
     [](std::size_t size) { return size - 1; }, 0, std::nullopt},
    {"cut_short_to_one_byte", Answered::stdout_writes, answer("retval=1:when=1"), false, claims(1),
     0, std::nullopt},
    // The count at its bound: all of it taken, and one byte more than was asked, which no
    // write can take and which must not send what lies past the text.
    {"count_of_all_asked", Answered::stdout_writes,
     [](std::size_t size) { return "retval=" + std::to_string(size) + ":when=1"; }, false,
     all_of_it, 0, std::nullopt},
    {"count_beyond_asked", Answered::stdout_writes,
     [](std::size_t size) { return "retval=" + std::to_string(size + 1) + ":when=1"; }, false,
     nothing, 1, EIO},
    {"count_far_beyond_asked", Answered::stdout_writes, answer("retval=65536:when=1"), false,
     nothing, 1, EIO, true},
    // Four answers of 0 in a row fail the write; three are tried past.
    {"zero_three_times_then_taken", Answered::stdout_writes, answer("retval=0:when=1..3"), false,
     nothing, 0, std::nullopt},
    {"zero_four_times_then_taken", Answered::stdout_writes, answer("retval=0:when=1..4"), false,
     nothing, 1, ENOSPC},
    // Every write answered 0 by the filter but those strace answers with progress of one
    // byte: a run of zeros ends at each, so three between them never fail, four do.
    {"zero_three_times_between_each_byte", Answered::stdout_writes, answer("retval=1:when=4+4"),
     true, all_of_it, 0, std::nullopt},
    {"zero_four_times_between_each_byte", Answered::stdout_writes, answer("retval=1:when=5+5"),
     true, nothing, 1, ENOSPC},
    // The reason the C library spells longest still makes one whole line. Named, not numbered:
    // strace answers for the host's kernel, and under qemu-user the numbers of the host and of
    // the program's architecture differ (MIPS).
    {"failed_with_the_longest_reason", Answered::stdout_writes,
     answer(std::string("error=") + strerrorname_np(errno_of_longest_reason()) + ":when=1"), false,
     nothing, 1, errno_of_longest_reason()},
    // The report goes out as the text does.
    {"report_interrupted", Answered::stderr_report, answer("error=EINTR:when=2..4"), false, nothing,
     1, ENOSPC},
    {"report_cut_short", Answered::stderr_report, answer("retval=5:when=2"), false, claims(5), 1,
     ENOSPC},
    {"report_zero_three_times", Answered::stderr_report, answer("retval=0:when=2..4"), false,
     nothing, 1, ENOSPC},
    {"report_count_beyond_asked", Answered::stderr_report, answer("retval=4096:when=2"), false,
     all_of_it, 1, ENOSPC, true},
};

class WriteAnswer : public testing::TestWithParam<std::tuple<Program, WriteAnswers>> {};

TEST_P(WriteAnswer, IsFollowedToTheEnd) {
    const auto& [program, answers] = GetParam();
    spawn::Options options = plain_options(program);
    std::string only_path;
    if (answers.answered == Answered::stdout_writes) {
        options.output = spawn::Output::file;
        options.stdout_path = scratch_path("stdout");
        only_path = options.stdout_path;
    } else {
        options.output = spawn::Output::full_device;
    }
    if (programs_sanitized && answers.answered == Answered::stderr_report) {
        GTEST_SKIP() << "the sanitizers' runtime writes to a pipe of its own to probe memory, "
                        "and strace counts those writes among the ones it answers";
    }
    if (programs_sanitized && answers.beyond_the_buffer) {
        GTEST_SKIP() << "the sanitizers' write interceptor reads as many bytes as the count says";
    }
    if (answers.zero_beneath) {
#ifdef PROGRAM_EMULATOR
        GTEST_SKIP() << "qemu-user refuses to install a seccomp filter";
#endif
        options.stdout_writes_answered_zero = true;
    }
    std::optional<spawn::Result> result;
    run_under_strace(program, options, answers.injected(program.text.size()), only_path,
                     "/dev/null", result);
    if (!options.stdout_path.empty()) {
        std::remove(options.stdout_path.c_str());
    }
    if (!result) {
        return;
    }

    ASSERT_FALSE(result->timed_out);
    EXPECT_EQ(result->signal, std::nullopt);
    EXPECT_EQ(result->exit_status, answers.exit_status);
    const std::string line =
        answers.reported_errno
            ? program.name + ": write error: " + std::strerror(*answers.reported_errno) + line_end
            : "";
    if (answers.answered == Answered::stdout_writes) {
        const std::string sent = answers.exit_status == 0 ? program.text : "";
        EXPECT_EQ(result->out, sent.substr(std::min(answers.claimed(sent.size()), sent.size())));
        EXPECT_EQ(result->err, line);
    } else {
        EXPECT_EQ(result->out, "");
        EXPECT_EQ(result->err, line.substr(std::min(answers.claimed(line.size()), line.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(Stdout, WriteAnswer,
                         testing::Combine(testing::ValuesIn(programs()),
                                          testing::ValuesIn(write_answers)),
                         case_name<WriteAnswers>);

// The text leaves in one write, whole: a pipe that other writers share then never mixes it
// with theirs (Linux takes up to 4096 bytes into a pipe at once).
TEST(OneWrite, OfTheWholeTextPerRun) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        spawn::Options options = plain_options(program);
        const std::string trace_path = scratch_path(program.name + ".trace");
        std::optional<spawn::Result> result;
        run_under_strace(program, options, "", "", trace_path, result);
        if (!result) {
            return;
        }
        std::string trace;
        if (std::FILE* file = std::fopen(trace_path.c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                trace.append(buffer, n);
            }
            std::fclose(file);
        }
        std::remove(trace_path.c_str());

        ASSERT_FALSE(result->timed_out);
        EXPECT_EQ(result->exit_status, 0);
        EXPECT_EQ(result->out, program.text);
        // strace shows each write as write(FD, "BYTES", COUNT) = TAKEN; nothing else may write
        // to descriptor 1 or 2 (the sanitizers' runtime writes to a pipe of its own).
        std::vector<std::string> writes;
        for (std::size_t at = 0; (at = trace.find("write(", at)) != std::string::npos; ++at) {
            if (trace.compare(at, 8, "write(1,") == 0 || trace.compare(at, 8, "write(2,") == 0) {
                writes.push_back(trace.substr(at, trace.find('\n', at) - at));
            }
        }
        const std::string size = std::to_string(program.text.size());
        ASSERT_EQ(writes.size(), 1U) << trace;
        EXPECT_EQ(writes[0].substr(0, writes[0].find(')') + 1),
                  "write(1, \"" + program.text + "\", " + size + ")")
            << trace;
        EXPECT_EQ(writes[0].substr(writes[0].rfind('=')), "= " + size) << trace;
    }
}
#endif

} // namespace
