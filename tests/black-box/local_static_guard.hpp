// SPDX-License-Identifier: MIT
// What the tests of the guards of function-local statics read of a guard, and how they start
// threads together.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

#include <cxxabi.h>

// The guard type of this platform's ABI, as its own header declares the functions.
template <typename Function> struct FirstParameter;
template <typename Result, typename Parameter> struct FirstParameter<Result (*)(Parameter)> {
    using type = std::remove_pointer_t<Parameter>;
};
using Guard = FirstParameter<decltype(&__cxxabiv1::__cxa_guard_acquire)>::type;

// The ABI's part of a guard: its first byte, non-zero once the object is initialised.
inline bool marked_initialised(const Guard& guard) {
    return *reinterpret_cast<const unsigned char*>(&guard) != 0;
}

// Ours: the second 32-bit word, 1 while a thread initialises the object, 2 once another waits
// for it. Neither libc++abi's guard (a thread id there) nor libstdc++'s (its first word only)
// has that, so this tells that the guard under test is the one linked in.
inline std::uint32_t taken_state(const Guard& guard) {
    std::uint32_t word = 0;
    static_assert(sizeof word * 2 == sizeof(Guard));
    __atomic_load(reinterpret_cast<const std::uint32_t*>(&guard) + 1, &word, __ATOMIC_RELAXED);
    return word;
}

// Starts the threads together, each calling what it is given with its index, and waits for
// them all.
template <typename Call> void race(int threads, Call call) {
    std::atomic<bool> go{false};
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&go, &call, i] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            call(i);
        });
    }
    go.store(true);
    for (std::thread& thread : running) {
        thread.join();
    }
}
