#pragma once

#include "platform/Clock.h"

namespace platform::win32 {

/// The system's clock on Windows: the 32-bit tick count (wraps about every 49.7 days), the
/// local date and time, and real sleeps. Safe to use from several threads.
class Win32Clock final : public Clock {
public:
    std::uint32_t TickCountMs() const override;
    LocalDateTime LocalNow() const override;
    void SleepMs(unsigned ms) override;
};

}  // namespace platform::win32
