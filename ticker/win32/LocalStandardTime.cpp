#include "ticker/LocalStandardTime.h"

#include <windows.h>

#include <cstdint>

namespace ticker {
namespace {

/// 100-nanosecond intervals from 1601-01-01 (the FILETIME origin) to 1970-01-01.
constexpr std::int64_t kFileTimeAtUnixEpoch = 116444736000000000;
constexpr std::int64_t kFileTimeTicksPerSecond = 10000000;

}  // namespace

// Windows keeps the zone's standard offset apart from its saving, so standard time is the
// system clock less the bias and the standard bias, whatever the season.
platform::LocalDateTime LocalStandardTimeNow() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks =
        (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const std::int64_t utcSeconds = (ticks - kFileTimeAtUnixEpoch) / kFileTimeTicksPerSecond;

    TIME_ZONE_INFORMATION zone{};
    std::int64_t biasMinutes = 0;  // UTC = local + bias
    if (::GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID) {
        biasMinutes = static_cast<std::int64_t>(zone.Bias) + zone.StandardBias;
    }
    return platform::FromSecondsSinceEpoch(utcSeconds - biasMinutes * 60);
}

}  // namespace ticker
