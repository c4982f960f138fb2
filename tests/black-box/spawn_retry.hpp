// SPDX-License-Identifier: MIT
#pragma once

// What both backends of the spawn helper do when the system refuses to start a program: a
// refusal with an error known to pass is tried again, after a pause that doubles each time,
// up to start_tries in all; any other error ends the tries at once.

#include "spawn.hpp"

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace spawn::detail {

// Enough to outlast a burst of load (1.5 s of pauses in all), short enough that a start
// refused for good still fails soon.
inline constexpr int start_tries = 5;
inline constexpr std::chrono::milliseconds first_pause{100};

struct StartOutcome {
    int error = 0;          // 0: it started; else the error of the last try
    bool transient = false; // that error is known to pass: the tries ran out on it
    int refused = 0;        // refusals that were tried again
    int tries = 0;
};

// try_once() starts the program and returns 0, or returns the system's error code; it must
// leave nothing behind when it fails. is_transient(error) says whether that error passes;
// describe(error) names the call and the error for a person.
template <typename Try, typename IsTransient, typename Describe>
StartOutcome start_retrying(const std::string& path, const Options& options, Try try_once,
                            IsTransient is_transient, Describe describe) {
    StartOutcome outcome;
    for (auto pause = first_pause;; pause *= 2) {
        ++outcome.tries;
        outcome.error =
            outcome.tries <= options.refused_starts ? options.refused_start_error : try_once();
        outcome.transient = outcome.error != 0 && is_transient(outcome.error);
        if (!outcome.transient || outcome.tries == start_tries) {
            return outcome;
        }
        ++outcome.refused;
        // On standard error, which the test's log keeps: it shows how often this happens.
        std::cerr << "spawn: the system refused to start " << path << " ("
                  << describe(outcome.error) << "), try " << outcome.tries << " of " << start_tries
                  << "; trying again in " << pause.count() << " ms\n";
        std::this_thread::sleep_for(pause);
    }
}

// For a start whose tries ran out, outcome.transient: the caller has already released what it
// opened for the child.
[[noreturn]] inline void throw_refused(const std::string& path, const StartOutcome& outcome,
                                       const std::string& description) {
    throw StartRefused("the system refused to start " + path + " " + std::to_string(outcome.tries) +
                       " times, the last with " + description);
}

} // namespace spawn::detail
