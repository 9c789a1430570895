#include "platform/win32/Win32Clock.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform::win32 {

std::uint32_t Win32Clock::TickCountMs() const {
    return static_cast<std::uint32_t>(::GetTickCount());
}

LocalDateTime Win32Clock::LocalNow() const {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void Win32Clock::SleepMs(unsigned ms) { ::Sleep(ms); }

}  // namespace platform::win32
