// SPDX-License-Identifier: MIT
#pragma once

// GoogleTest's Notification, for C++ libraries without std::mutex: the win32 thread model of
// mingw-w64's GCC has none. GoogleTest starts its Windows threads through this class and
// otherwise locks with Win32 calls of its own. Force-included into GoogleTest's build, which
// is told by GTEST_HAS_NOTIFICATION_ that the class exists.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace testing::internal {

class Notification {
  public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    ~Notification() {
        CloseHandle(event_);
    }

    void Notify() {
        SetEvent(event_);
    }
    void WaitForNotification() {
        WaitForSingleObject(event_, INFINITE);
    }

  private:
    HANDLE event_;
};

} // namespace testing::internal
