#include "platform/win32/Win32TimerHost.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <utility>

namespace platform::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"RunevaultZindleTimers";

LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        auto* host =
            reinterpret_cast<Win32TimerHost*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (host != nullptr) {
            host->Deliver(static_cast<unsigned>(wParam));
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterTimerClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = TimerWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&windowClass) != 0 ||
           ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Win32TimerHost::Win32TimerHost() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!RegisterTimerClass(instance)) {
        return;
    }
    window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr);
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

Win32TimerHost::~Win32TimerHost() {
    if (window_ != nullptr) {
        for (const unsigned id : armed_) {
            ::KillTimer(window_, id);
        }
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void Win32TimerHost::Arm(unsigned timerId, unsigned periodMs) {
    // Id 0 cannot name a timer of a window; the system clamps periods to at least 10 ms.
    if (window_ == nullptr || timerId == 0) {
        return;
    }
    if (::SetTimer(window_, timerId, std::max(periodMs, 1u), nullptr) != 0) {
        armed_.insert(timerId);
    }
}

void Win32TimerHost::Kill(unsigned timerId) {
    if (window_ != nullptr && armed_.erase(timerId) != 0) {
        ::KillTimer(window_, timerId);
    }
}

bool Win32TimerHost::IsArmed(unsigned timerId) const { return armed_.count(timerId) != 0; }

void Win32TimerHost::SetHandler(Handler handler) { handler_ = std::move(handler); }

void Win32TimerHost::Deliver(unsigned timerId) {
    // A tick already queued when its timer was killed is dropped.
    if (handler_ && armed_.count(timerId) != 0) {
        handler_(timerId);
    }
}

}  // namespace platform::win32
