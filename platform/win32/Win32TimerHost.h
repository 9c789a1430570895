#pragma once

#include <set>

#include "platform/TimerHost.h"

// The window handle type, declared here so that including this header does not bring in the
// system's header and its macros.
struct HWND__;

namespace platform::win32 {

/// Window timers by id on a message-only window of the creating thread: SetTimer with the
/// timer's id, WM_TIMER to the handler. Ticks arrive only while that thread dispatches its
/// messages (the program's message loop). SetTimer on an armed id replaces the timer and
/// restarts its period, as Arm promises. Used from the creating thread only.
class Win32TimerHost final : public TimerHost {
public:
    Win32TimerHost();
    ~Win32TimerHost() override;
    Win32TimerHost(const Win32TimerHost&) = delete;
    Win32TimerHost& operator=(const Win32TimerHost&) = delete;

    /// Whether the timer window could be made; without it no timer is armed.
    bool IsReady() const { return window_ != nullptr; }

    void Arm(unsigned timerId, unsigned periodMs) override;
    void Kill(unsigned timerId) override;
    bool IsArmed(unsigned timerId) const override;
    void SetHandler(Handler handler) override;

    /// Delivers one tick; the window procedure's WM_TIMER calls it.
    void Deliver(unsigned timerId);

private:
    HWND__* window_ = nullptr;
    std::set<unsigned> armed_;
    Handler handler_;
};

}  // namespace platform::win32
