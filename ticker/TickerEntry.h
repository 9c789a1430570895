#pragma once

#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace ticker {

/// One news item: one five-line record of the ticker file.
struct TickerEntry {
    /// First moment the item may be shown, local standard time, after the calendar carried
    /// over out-of-range fields (hour 24 becomes 00 of the next day).
    platform::LocalDateTime start;
    /// Last moment the item may be shown, same form.
    platform::LocalDateTime end;
    /// Seconds from the start of the ticker during which the item may be shown.
    std::int32_t duration = 0;
    /// Compared exactly (letter case and blanks included) with the ticker's tags.
    std::string tag;
    std::string text;

    friend bool operator==(const TickerEntry&, const TickerEntry&) = default;
};

}  // namespace ticker
