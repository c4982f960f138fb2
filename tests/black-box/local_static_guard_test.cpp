// SPDX-License-Identifier: MIT
// The guards of function-local statics that the static libc++ programs link in place of the C++
// ABI library's, linked into this test too: called as the ABI calls them, and through statics of
// this file, for which the compiler calls them, with threads racing for one initialisation.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include <cxxabi.h>
#include <gtest/gtest.h>

namespace {

// The guard type of this platform's ABI, as its own header declares the functions.
template <typename Function> struct FirstParameter;
template <typename Result, typename Parameter> struct FirstParameter<Result (*)(Parameter)> {
    using type = std::remove_pointer_t<Parameter>;
};
using Guard = FirstParameter<decltype(&__cxxabiv1::__cxa_guard_acquire)>::type;

// The ABI's part of a guard: its first byte, non-zero once the object is initialised.
bool marked_initialised(const Guard& guard) {
    return *reinterpret_cast<const unsigned char*>(&guard) != 0;
}

// Ours: the second 32-bit word, 1 while a thread initialises the object. Neither libc++abi's
// guard (a thread id there) nor libstdc++'s (its first word only) has that, so this tells that
// the guard under test is the one linked in.
std::uint32_t taken_state(const Guard& guard) {
    std::uint32_t words[2];
    static_assert(sizeof words == sizeof(Guard));
    std::memcpy(words, &guard, sizeof words);
    return words[1];
}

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

// Starts the threads together, each calling what it is given, and waits for them all.
template <typename Call> void race(int threads, Call call) {
    std::atomic<bool> go{false};
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&go, &call] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            call();
        });
    }
    go.store(true);
    for (std::thread& thread : running) {
        thread.join();
    }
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
    race(racing_threads, [&saw_the_value] {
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
    race(racing_threads, [&] {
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
