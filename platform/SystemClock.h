#pragma once

#include "platform/Clock.h"

namespace platform {

/// The real clock: a monotonic millisecond tick count, the local time zone's date and time,
/// and real sleeps. Safe to use from several threads.
class SystemClock : public Clock {
public:
    /// Milliseconds of the monotonic clock, truncated to 32 bits (wraps about every 49.7 days).
    std::uint32_t TickCountMs() const override;
    /// Local date and time to the second; the zero date if the system cannot tell.
    LocalDateTime LocalNow() const override;
    /// Sleeps the calling thread for at least `ms` milliseconds.
    void SleepMs(unsigned ms) override;
};

}  // namespace platform
