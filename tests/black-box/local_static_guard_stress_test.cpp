// SPDX-License-Identifier: MIT
// The guards of function-local statics under load: many threads go through many guards, calling
// the ABI's three functions as compiled code does, with no inline check before them. Each
// guard's object is plain data, written by the thread that initialises it and read by every
// other after the guard says it is done, so that ThreadSanitizer sees a guard that does not
// publish it; each initialisation is counted, so that a second one shows.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "local_static_guard.hpp"

namespace {

constexpr int threads = 16;
constexpr int guards = 10000;
// Every fifth object's initialisation throws the first two times it is tried.
constexpr int throwing_every = 5;
constexpr int throws_before_success = 2;
// Every five hundredth initialisation holds its guard until another thread waits for it, or for
// this long.
constexpr int waited_for_every = 500;
constexpr auto longest_hold = std::chrono::milliseconds(200);

struct Object {
    Guard guard{};
    int value = 0; // plain data: written once, under the guard
    std::array<int, 4> more{};
    std::atomic<int> initialisations{0};
    std::atomic<int> throws{0};
    std::atomic<bool> seen_waited_for{false};
};

bool throws_at_first(int index) {
    return index % throwing_every == 0;
}

int value_of(int index) {
    return index * 7 + 1;
}

void initialise(Object& object, int index) {
    if (throws_at_first(index) && object.throws.load() < throws_before_success) {
        ++object.throws;
        throw std::runtime_error("initialisation failed");
    }
    object.value = value_of(index);
    object.more.fill(index);
    if (index % waited_for_every == 0) {
        const auto until = std::chrono::steady_clock::now() + longest_hold;
        while (taken_state(object.guard) != 2 && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        object.seen_waited_for = taken_state(object.guard) == 2;
    }
    ++object.initialisations;
}

// As compiled code reaches a function-local static: the object, initialised by this call or by
// an earlier one of any thread; an initialisation that threw reaches the caller.
const Object& reach(Object& object, int index) {
    if (__cxxabiv1::__cxa_guard_acquire(&object.guard) != 0) {
        try {
            initialise(object, index);
        } catch (...) {
            __cxxabiv1::__cxa_guard_abort(&object.guard);
            throw;
        }
        __cxxabiv1::__cxa_guard_release(&object.guard);
    }
    return object;
}

TEST(LocalStaticGuardStress, ManyThreadsThroughManyGuardsInitialiseEachOnceAndSeeIt) {
    std::vector<Object> objects(guards);
    std::atomic<int> wrong_values{0};
    std::atomic<int> caught{0};
    race(threads, [&](int thread) {
        // Half the threads go up, half down, so that they meet at every guard.
        for (int step = 0; step < guards; ++step) {
            const int index = thread % 2 == 0 ? step : guards - 1 - step;
            for (;;) {
                try {
                    const Object& object = reach(objects[static_cast<std::size_t>(index)], index);
                    if (object.value != value_of(index) || object.more.back() != index) {
                        ++wrong_values;
                    }
                    break;
                } catch (const std::runtime_error&) {
                    ++caught; // and reached again, as a later call would
                }
            }
        }
    });
    int initialised_once = 0;
    int thrown = 0;
    int waited_for = 0;
    for (Object& object : objects) {
        initialised_once += object.initialisations.load() == 1 ? 1 : 0;
        thrown += object.throws.load();
        waited_for += object.seen_waited_for.load() ? 1 : 0;
        EXPECT_TRUE(marked_initialised(object.guard));
        EXPECT_EQ(taken_state(object.guard), 0U);
    }
    EXPECT_EQ(initialised_once, guards);
    EXPECT_EQ(wrong_values.load(), 0);
    const int throwing = (guards + throwing_every - 1) / throwing_every;
    EXPECT_EQ(thrown, throwing * throws_before_success);
    EXPECT_EQ(caught.load(), thrown);
    // Threads did wait, and were woken: else they would still be waiting.
    EXPECT_GT(waited_for, 0);
}

} // namespace
