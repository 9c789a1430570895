#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "ticker/TickerEntry.h"

namespace ticker {

/// Put between two shown items, and between the end of a scrolling text and its beginning.
inline constexpr std::string_view kTickerSeparator = " ... ";

/// The companion's own tags, in the order the main window hands them to the ticker.
inline constexpr std::array<std::string_view, 4> kCompanionTags = {"ALL", "RUNEVAULT", "CARD",
                                                                   "VEXA"};

/// The companion's tags as the list `StatusBarTicker::Configure` takes.
std::vector<std::string> CompanionTags();

/// Whether an entry is shown at `now` (local standard time) with seconds counter `counter`:
/// its tag is one of `tags`, start <= now <= end to the second, and counter < duration.
bool IsEntryShown(const TickerEntry& entry, const std::vector<std::string>& tags, int counter,
                  const platform::LocalDateTime& now);

/// The ticker text: the shown entries' texts in file order joined by the separator; empty
/// when none is shown.
std::string BuildTickerText(const std::vector<TickerEntry>& entries,
                            const std::vector<std::string>& tags, int counter,
                            const platform::LocalDateTime& now);

}  // namespace ticker
