// When the text cannot be written, a program says so in one line on standard error that starts
// with its own name, and exits with status 1; it never reports success.

#include "scenario.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>

namespace {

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

const std::vector<WriteFailure> write_failures = {
    {{"stdout_closed", [](spawn::Options& o) { o.output = spawn::Output::closed; }},
     1,
     std::nullopt,
     EBADF},
    {{"stdout_full_device", [](spawn::Options& o) { o.output = spawn::Output::full_device; }},
     1,
     std::nullopt,
     ENOSPC},
    {{"stdout_reader_gone_sigpipe_ignored",
      [](spawn::Options& o) {
          o.output = spawn::Output::broken_pipe;
          o.sigpipe_ignored = true;
      }},
     1,
     std::nullopt,
     EPIPE},
    // As with any filter, the default action of SIGPIPE ends the process quietly.
    {{"stdout_reader_gone_sigpipe_default",
      [](spawn::Options& o) { o.output = spawn::Output::broken_pipe; }},
     std::nullopt,
     SIGPIPE,
     std::nullopt},
    {{"stdout_full_device_empty_argv0",
      [](spawn::Options& o) {
          o.output = spawn::Output::full_device;
          o.argv[0] = "";
      }},
     1,
     std::nullopt,
     ENOSPC},
    {{"stdout_full_device_misleading_argv0",
      [](spawn::Options& o) {
          o.output = spawn::Output::full_device;
          o.argv[0] = "other-name";
      }},
     1,
     std::nullopt,
     ENOSPC},
};

using ProgramAndFailure = std::tuple<Program, WriteFailure>;

class WriteFailureTest : public testing::TestWithParam<ProgramAndFailure> {};

TEST_P(WriteFailureTest, IsReportedAndFails) {
    const auto& [program, failure] = GetParam();
    spawn::Options options = plain_options(program);
    failure.scenario.setup(options);

    const spawn::Result result = spawn::run(program.path, options);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, failure.exit_status);
    EXPECT_EQ(result.signal, failure.signal);
    const std::string expected_err =
        failure.reported_errno
            ? program.name + ": write error: " + std::strerror(*failure.reported_errno) + "\n"
            : "";
    EXPECT_EQ(result.err, expected_err);
}

INSTANTIATE_TEST_SUITE_P(Stdout, WriteFailureTest,
                         testing::Combine(testing::ValuesIn(programs()),
                                          testing::ValuesIn(write_failures)),
                         case_name<WriteFailure>);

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

} // namespace
