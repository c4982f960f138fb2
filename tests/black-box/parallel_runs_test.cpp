// SPDX-License-Identifier: MIT
// Many runs of both programs started at once, before any is waited for, each on pipes of its
// own: every one still writes its text and succeeds. This catches what only concurrency
// breaks (a shared scratch file, a lock, a resource that runs out), not output that mixes,
// since no two runs share a pipe.

#include "scenario.hpp"

#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

#ifdef _WIN32
constexpr int runs_per_program = 40; // process creation under wine is slow
void raise_descriptor_limit(unsigned) {}
#else
constexpr int runs_per_program = 150;

// Each running child holds two pipes here; leave room for them under the descriptor limit.
void raise_descriptor_limit(rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max < wanted ? limit.rlim_max : wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}
#endif

TEST(ParallelRuns, ManyStartedAtOnceAllWriteTheirTextAndSucceed) {
    raise_descriptor_limit(4096);

    std::vector<spawn::Child> children;
    std::vector<const Program*> started;
    for (int i = 0; i < runs_per_program; ++i) {
        for (const Program& program : programs()) {
            children.emplace_back(program.path, plain_options(program));
            started.push_back(&program);
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        const spawn::Result result = children[i].finish();
        SCOPED_TRACE(started[i]->name + " run " + std::to_string(i));
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out, started[i]->text);
        EXPECT_EQ(result.err, "");
    }
}

} // namespace
