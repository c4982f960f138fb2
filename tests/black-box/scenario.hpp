// SPDX-License-Identifier: MIT
#pragma once

// A labelled way of starting a program, for tables of cases run against every program.

#include "programs.hpp"
#include "spawn.hpp"

#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

struct Scenario {
    std::string label; // becomes part of the test name: letters, digits and '_' only
    std::function<void(spawn::Options&)> setup;
};

inline std::ostream& operator<<(std::ostream& os, const Scenario& scenario) {
    return os << scenario.label;
}

using ProgramAndScenario = std::tuple<Program, Scenario>;

inline const std::string& label_of(const Scenario& scenario) {
    return scenario.label;
}

// Names a case "<program>_<label>", so that ctest lists every combination by what it tries.
template <typename Case>
std::string case_name(const testing::TestParamInfo<std::tuple<Program, Case>>& info) {
    return std::get<0>(info.param).name + "_" + label_of(std::get<1>(info.param));
}

// Options for a plain run: no arguments beyond argv[0], our environment, stdin /dev/null,
// stdout and stderr captured.
inline spawn::Options plain_options(const Program& program) {
    spawn::Options options;
    options.argv = {program.path};
    return options;
}

// A path for a program's stdout file that no other case or parallel run shares.
inline std::string scratch_path(const std::string& label) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + label;
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return testing::TempDir() + name + ".out";
}
