// SPDX-License-Identifier: MIT
// Whatever the command line, environment, standard input or kind of standard output, each
// program writes exactly its text, nothing on standard error, and exits with status 0.

#include "scenario.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Words differ only in their index, so the length is easy to bound: for 2000 of them, "argument0"
// to "argument1999", it is 22,890 characters, or 24,890 with a separator each, which fits a
// Windows command line. 5000 would take 63,890 and not fit.
std::vector<std::string> many_arguments(std::size_t count) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i) {
        words.push_back("argument" + std::to_string(i));
    }
    return words;
}

// Appends to argv rather than replacing it, so argv[0] stays as it was. The lambda holds its own
// copy of the words because it runs only when the test does, long after the temporary passed in
// here is gone.
Scenario with_arguments(const std::string& label, const std::vector<std::string>& arguments) {
    return {label, [arguments](spawn::Options& o) {
                o.argv.insert(o.argv.end(), arguments.begin(), arguments.end());
            }};
}

const std::vector<Scenario> command_lines = {
    with_arguments("no_arguments", {}),
    with_arguments("option_like_words", {"--help", "-v", "--version", "-h", "--", "-"}),
    // Alone too: a program that answers one word alone would still pass all of them at once.
    with_arguments("option_version_alone", {"--version"}),
    with_arguments("option_help_alone", {"--help"}),
    with_arguments("option_h_alone", {"-h"}),
    with_arguments("option_v_alone", {"-v"}),
    with_arguments("option_dash_alone", {"-"}),
    with_arguments("option_end_of_options_alone", {"--"}),
    with_arguments("wildcard_patterns", {"*", "?", "[a-z]*", "~", "$HOME", "*.txt"}),
    with_arguments("empty_strings", {"", "", ""}),
    with_arguments("non_ascii_and_control_bytes",
                   {"\xc3\xa9t\xc3\xa9", "\xff\xfe", "\x01\x02\x1b[31m", "line\nbreak", "\r\t"}),
#ifdef _WIN32
    // Within the 32,767 characters of a Windows command line.
    with_arguments("thousands_of_arguments", many_arguments(2000)),
    with_arguments("one_argument_of_30000_bytes", {std::string(30000, 'x')}),
#else
    with_arguments("thousands_of_arguments", many_arguments(5000)),
    with_arguments("one_argument_of_100000_bytes", {std::string(100000, 'x')}),
#endif
    {"empty_argv0", [](spawn::Options& o) { o.argv[0] = ""; }},
};

// An env that holds an empty vector is not the same as an unset one: the first starts the program
// with no variables at all.
const std::vector<Scenario> environments = {
    {"empty_environment", [](spawn::Options& o) { o.env = std::vector<std::string>{}; }},
    {"missing_locale",
     [](spawn::Options& o) {
         // These three entries are the whole environment, not additions to ours.
         o.env = std::vector<std::string>{"LC_ALL=xx_XX.NOPE", "LANG=xx_XX.NOPE", "PATH=/nowhere"};
     }},
};

// Where the write end is held open, a program that waited for end of file would never finish by
// itself; the time limit ends it and the test fails on timed_out.
const std::vector<Scenario> standard_inputs = {
    {"stdin_null_device", [](spawn::Options& o) { o.input = spawn::Input::null_device; }},
#ifndef _WIN32
    {"stdin_closed", [](spawn::Options& o) { o.input = spawn::Input::closed; }},
    {"stdin_zero_device", [](spawn::Options& o) { o.input = spawn::Input::zero_device; }},
#endif
    {"stdin_pipe_with_data",
     [](spawn::Options& o) {
         o.input = spawn::Input::data;
         o.input_data = "input that must not be read\n";
     }},
    {"stdin_pipe_without_end_of_file",
     [](spawn::Options& o) { o.input = spawn::Input::held_open; }},
};

const std::vector<Scenario> standard_outputs = {
    {"stdout_pipe", [](spawn::Options& o) { o.output = spawn::Output::pipe; }},
    {"stdout_regular_file",
     [](spawn::Options& o) {
         // The helper reads this file back into result.out once the program has ended, so the test
         // can compare it as it does a pipe's text.
         o.output = spawn::Output::file;
         o.stdout_path = scratch_path("stdout");
     }},
    {"stdout_null_device", [](spawn::Options& o) { o.output = spawn::Output::null_device; }},
};

// Adds no state of its own; it ties one test body to the four tables instantiated below.
class UnchangedOutput : public testing::TestWithParam<ProgramAndScenario> {};

TEST_P(UnchangedOutput, WritesExactlyItsTextAndSucceeds) {
    const auto& [program, scenario] = GetParam();
    spawn::Options options = plain_options(program);
    // Runs after plain_options, so that what the scenario sets overrides the defaults.
    scenario.setup(options);

    const spawn::Result result = spawn::run(program.path, options);
    // Only a scenario that writes to a file sets the path. The file goes before the checks, since
    // a failed ASSERT leaves the function at once.
    if (!options.stdout_path.empty()) {
        std::remove(options.stdout_path.c_str());
    }

    // Fatal, because a run that was cut off has no exit status worth comparing.
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.signal, std::nullopt);
    EXPECT_EQ(result.err, "");
    // What goes to the null device cannot be read back, so there the expected text is empty.
    const bool output_kept =
        options.output == spawn::Output::pipe || options.output == spawn::Output::file;
    EXPECT_EQ(result.out, output_kept ? program.text : "");
}

// Each suite varies one aspect and leaves the others plain, so the tables add up instead of
// multiplying: outside Windows a program gets 14 + 2 + 5 + 3 = 24 cases, not 420.
INSTANTIATE_TEST_SUITE_P(CommandLine, UnchangedOutput,
                         testing::Combine(testing::ValuesIn(programs()),
                                          testing::ValuesIn(command_lines)),
                         case_name<Scenario>);
INSTANTIATE_TEST_SUITE_P(Environment, UnchangedOutput,
                         testing::Combine(testing::ValuesIn(programs()),
                                          testing::ValuesIn(environments)),
                         case_name<Scenario>);
INSTANTIATE_TEST_SUITE_P(StandardInput, UnchangedOutput,
                         testing::Combine(testing::ValuesIn(programs()),
                                          testing::ValuesIn(standard_inputs)),
                         case_name<Scenario>);
INSTANTIATE_TEST_SUITE_P(StandardOutput, UnchangedOutput,
                         testing::Combine(testing::ValuesIn(programs()),
                                          testing::ValuesIn(standard_outputs)),
                         case_name<Scenario>);

} // namespace
