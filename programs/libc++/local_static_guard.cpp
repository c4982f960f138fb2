// SPDX-License-Identifier: MIT
// Stands in for the C++ ABI library's guards of function-local statics in the static libc++
// programs. libc++abi's ask the kernel for the calling thread's id (gettid) on every first
// initialisation, only to diagnose one that re-enters itself; the stream set-up makes four, so
// four system calls on every start-up. These keep the ABI's promise, one initialisation however
// many threads race for it, with atomic operations alone unless a thread has to wait. An
// initialisation that re-enters itself, which the language leaves undefined, waits for ever
// here instead of aborting, as libstdc++'s does where threads are in use.
#include <cstdint>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__arm__)
#error "32-bit ARM's guard is one word; this file lays out the 64-bit guard of the other ABIs"
#endif

namespace {

// The ABI fixes the guard's first byte: non-zero once the object is initialised, read by the
// compiler's inline check. Its second 32-bit word is ours: whether a thread is initialising the
// object, and whether others wait for it.
enum : std::uint32_t { free_to_take = 0, taken = 1, taken_and_waited_for = 2 };

unsigned char* initialised(std::uint64_t* guard) {
    return reinterpret_cast<unsigned char*>(guard);
}

std::uint32_t* state(std::uint64_t* guard) {
    return reinterpret_cast<std::uint32_t*>(guard) + 1;
}

// Gives the guard up; wakes every thread that sleeps on it, to look again.
void give_up(std::uint64_t* guard) {
    if (__atomic_exchange_n(state(guard), free_to_take, __ATOMIC_RELEASE) == taken_and_waited_for) {
        syscall(SYS_futex, state(guard), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
    }
}

} // namespace

// 1: the caller initialises the object and then calls release (or abort, if that throws);
// 0: it is initialised.
extern "C" int __cxa_guard_acquire(std::uint64_t* guard) {
    for (;;) {
        if (__atomic_load_n(initialised(guard), __ATOMIC_ACQUIRE) != 0) {
            return 0;
        }
        std::uint32_t seen = free_to_take;
        if (__atomic_compare_exchange_n(state(guard), &seen, taken, false, __ATOMIC_ACQUIRE,
                                        __ATOMIC_RELAXED)) {
            // Another thread may have finished between the check and the taking.
            if (__atomic_load_n(initialised(guard), __ATOMIC_ACQUIRE) != 0) {
                give_up(guard);
                return 0;
            }
            return 1;
        }
        // Marked first, so that the thread that holds it knows to wake this one.
        if (seen == taken &&
            !__atomic_compare_exchange_n(state(guard), &seen, taken_and_waited_for, false,
                                         __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
            continue;
        }
        // Returns at once if the guard has changed since it was marked.
        syscall(SYS_futex, state(guard), FUTEX_WAIT_PRIVATE, taken_and_waited_for, nullptr, nullptr,
                0);
    }
}

extern "C" void __cxa_guard_release(std::uint64_t* guard) {
    __atomic_store_n(initialised(guard), 1, __ATOMIC_RELEASE);
    give_up(guard);
}

// The initialisation threw: the object stays uninitialised, and the next caller tries again.
extern "C" void __cxa_guard_abort(std::uint64_t* guard) {
    give_up(guard);
}
