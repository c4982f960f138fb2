// SPDX-License-Identifier: MIT
// The guards of function-local statics that the static libc++ programs link in place of the C++
// ABI library's, linked into this test too: called as the ABI calls them, and through statics of
// this file, for which the compiler calls them, with threads racing for one initialisation.

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "local_static_guard.hpp"

namespace {

TEST(LocalStaticGuard, TheFirstCallerInitialisesAndLaterOnesDoNot) {
    Guard guard{};
    ASSERT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 1);
    EXPECT_EQ(taken_state(guard), 1U);
    EXPECT_FALSE(marked_initialised(guard));
    __cxxabiv1::__cxa_guard_release(&guard);
    EXPECT_TRUE(marked_initialised(guard));
    EXPECT_EQ(taken_state(guard), 0U);
    EXPECT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 0);
}

TEST(LocalStaticGuard, AnAbortedInitialisationIsTakenAgain) {
    Guard guard{};
    ASSERT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 1);
    __cxxabiv1::__cxa_guard_abort(&guard);
    EXPECT_FALSE(marked_initialised(guard));
    EXPECT_EQ(taken_state(guard), 0U);
    ASSERT_EQ(__cxxabiv1::__cxa_guard_acquire(&guard), 1);
    __cxxabiv1::__cxa_guard_release(&guard);
    EXPECT_TRUE(marked_initialised(guard));
}

constexpr int racing_threads = 16;
// Long enough that the other threads find the initialisation under way and wait for it.
constexpr auto slow_initialisation = std::chrono::milliseconds(100);

std::atomic<int> slow_initialisations{0};

int slowly_initialised() {
    static const int value = [] {
        std::this_thread::sleep_for(slow_initialisation);
        return 40 + ++slow_initialisations;
    }();
    return value;
}

TEST(LocalStaticGuard, ThreadsRacingForAStaticInitialiseItOnceAndAllSeeIt) {
    std::atomic<int> saw_the_value{0};
    race(racing_threads, [&saw_the_value](int) {
        if (slowly_initialised() == 41) {
            ++saw_the_value;
        }
    });
    EXPECT_EQ(slow_initialisations.load(), 1);
    EXPECT_EQ(saw_the_value.load(), racing_threads);
}

std::atomic<int> attempts{0};

int initialised_on_the_second_attempt() {
    static const int value = [] {
        std::this_thread::sleep_for(slow_initialisation);
        if (++attempts == 1) {
            throw std::runtime_error("first attempt");
        }
        return 42;
    }();
    return value;
}

TEST(LocalStaticGuard, AThrowingInitialisationIsTakenAgainByAThreadThatWaited) {
    std::atomic<int> threw{0};
    std::atomic<int> saw_the_value{0};
    race(racing_threads, [&](int) {
        try {
            if (initialised_on_the_second_attempt() == 42) {
                ++saw_the_value;
            }
        } catch (const std::runtime_error&) {
            ++threw;
        }
    });
    EXPECT_EQ(attempts.load(), 2);
    EXPECT_EQ(threw.load(), 1);
    EXPECT_EQ(saw_the_value.load(), racing_threads - 1);
}

} // namespace
