// SPDX-License-Identifier: MIT
// The spawn helper's own cases: a start that the system refuses for now is tried again and
// counted, one refused every time fails and says so, and what a program does once it has
// started is never tried again. The refusals are a fault injected into the helper; the program
// is a fixture that goes wrong as it is told and counts its runs.

#include "spawn.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Refusal {
    int error;
    std::string text; // how a message names it
};

// Errors of a start that pass, and errors of the same call that do not.
#ifdef _WIN32
const std::vector<Refusal> transient_refusals = {
    {1359, "Windows error 1359"}, // ERROR_INTERNAL_ERROR
    {8, "Windows error 8"},       // ERROR_NOT_ENOUGH_MEMORY
};
const std::vector<Refusal> lasting_refusals = {
    {5, "Windows error 5"}, // ERROR_ACCESS_DENIED
    {2, "Windows error 2"}, // ERROR_FILE_NOT_FOUND
};
#else
const std::vector<Refusal> transient_refusals = {{EAGAIN, std::strerror(EAGAIN)}};
const std::vector<Refusal> lasting_refusals = {{ENOMEM, std::strerror(ENOMEM)}};
#endif

// How many tries a start gets in all: a decision, so a literal.
constexpr int tries = 5;

// A fresh file that the fixture adds a line to on each of its runs.
std::string runs_file(const std::string& label) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string path =
        testing::TempDir() + test->test_suite_name() + "." + test->name() + "." + label + ".runs";
    std::remove(path.c_str());
    return path;
}

int runs_in(const std::string& path) {
    std::ifstream file(path);
    int runs = 0;
    for (std::string line; std::getline(file, line);) {
        ++runs;
    }
    return runs;
}

spawn::Options fixture(const std::string& runs, const std::string& text, int status,
                       int refused_starts, int refused_start_error) {
    spawn::Options options;
    options.argv = {WRONG_OUTPUT_PROGRAM, runs, text, std::to_string(status)};
    options.refused_starts = refused_starts;
    options.refused_start_error = refused_start_error;
    return options;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SpawnStart, RefusedForNowThenAllowedRunsOnceAndIsCounted) {
    for (const Refusal& refusal : transient_refusals) {
        for (int refused : {1, tries - 1}) {
            const std::string label = std::to_string(refusal.error) + "_" + std::to_string(refused);
            SCOPED_TRACE(refusal.text + ", refused " + std::to_string(refused) + " times");
            const std::string runs = runs_file(label);
            const spawn::Result result = spawn::run(
                WRONG_OUTPUT_PROGRAM, fixture(runs, "success", 0, refused, refusal.error));
            EXPECT_FALSE(result.timed_out);
            EXPECT_EQ(result.exit_status, 0);
            EXPECT_EQ(result.out, "success");
            EXPECT_EQ(result.refused_starts, refused);
            EXPECT_EQ(runs_in(runs), 1);
        }
    }
}

TEST(SpawnStart, RefusedEveryTimeFailsSayingSoHowOftenAndWhy) {
    for (const Refusal& refusal : transient_refusals) {
        for (int refused : {tries, std::numeric_limits<int>::max()}) {
            const std::string label = std::to_string(refusal.error) + "_" + std::to_string(refused);
            SCOPED_TRACE(refusal.text + ", refused " + std::to_string(refused) + " times");
            const std::string runs = runs_file(label);
            const auto began = std::chrono::steady_clock::now();
            try {
                spawn::run(WRONG_OUTPUT_PROGRAM,
                           fixture(runs, "success", 0, refused, refusal.error));
                ADD_FAILURE() << "the program started";
            } catch (const spawn::StartRefused& refused_start) {
                const std::string message = refused_start.what();
                EXPECT_TRUE(contains(message, "the system refused to start")) << message;
                EXPECT_TRUE(contains(message, WRONG_OUTPUT_PROGRAM)) << message;
                EXPECT_TRUE(contains(message, " 5 times")) << message;
                EXPECT_TRUE(contains(message, refusal.text)) << message;
            }
            // A pause before each new try (100, 200, 400 and 800 ms), not a burst of tries
            // within the very moment of load that refused the first.
            EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
            EXPECT_EQ(runs_in(runs), 0);
        }
    }
}

TEST(SpawnStart, RefusalNotKnownToPassFailsAtOnce) {
    for (const Refusal& refusal : lasting_refusals) {
        SCOPED_TRACE(refusal.text);
        const std::string runs = runs_file(std::to_string(refusal.error));
        try {
            spawn::run(WRONG_OUTPUT_PROGRAM, fixture(runs, "success", 0, 1, refusal.error));
            ADD_FAILURE() << "tried again, and the program started";
        } catch (const spawn::StartRefused& refused_start) {
            ADD_FAILURE() << "taken for a refusal that passes: " << refused_start.what();
        } catch (const std::exception& failed) {
            EXPECT_TRUE(contains(failed.what(), refusal.text)) << failed.what();
        }
        EXPECT_EQ(runs_in(runs), 0);
    }
}

TEST(SpawnStart, RunThatWentWrongIsReportedAsItIsAndNeverTriedAgain) {
    struct WrongRun {
        std::string label;
        std::string text;
        int status;
    };
    const std::vector<WrongRun> wrong_runs = {
        {"wrong_bytes", "succes", 0},
        {"wrong_status", "success", 1},
        {"nothing_written_and_status_3", "", 3},
    };
    for (const WrongRun& wrong : wrong_runs) {
        // Also after a refusal: the tries end once the program has started.
        for (int refused : {0, 1}) {
            SCOPED_TRACE(wrong.label + ", refused " + std::to_string(refused) + " times");
            const std::string runs = runs_file(wrong.label + "_" + std::to_string(refused));
            const spawn::Result result =
                spawn::run(WRONG_OUTPUT_PROGRAM, fixture(runs, wrong.text, wrong.status, refused,
                                                         transient_refusals[0].error));
            EXPECT_FALSE(result.timed_out);
            EXPECT_EQ(result.exit_status, wrong.status);
            EXPECT_EQ(result.out, wrong.text);
            EXPECT_EQ(result.refused_starts, refused);
            EXPECT_EQ(runs_in(runs), 1);
        }
    }
}

} // namespace
