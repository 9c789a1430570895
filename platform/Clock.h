#pragma once

#include <cstdint>

namespace platform {

/// A local calendar date and time to the second.
struct LocalDateTime {
    int year = 0;  ///< 0 = the zero date ("never")
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

/// Seconds since 1970-01-01 00:00:00 of the same (local) calendar; for differences.
std::int64_t ToSecondsSinceEpoch(const LocalDateTime& when);
/// The inverse of ToSecondsSinceEpoch.
LocalDateTime FromSecondsSinceEpoch(std::int64_t seconds);

/// Time as the program sees it.
class Clock {
public:
    virtual ~Clock() = default;

    /// Milliseconds since some start, unsigned 32-bit, wrapping; take differences modulo 2^32.
    virtual std::uint32_t TickCountMs() const = 0;
    /// The local date and time now.
    virtual LocalDateTime LocalNow() const = 0;
    /// Blocks the calling thread for `ms` milliseconds (a virtual clock just advances).
    virtual void SleepMs(unsigned ms) = 0;
};

}  // namespace platform
