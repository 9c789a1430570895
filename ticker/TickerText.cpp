#include "ticker/TickerText.h"

#include <algorithm>

namespace ticker {

std::vector<std::string> CompanionTags() {
    return {kCompanionTags.begin(), kCompanionTags.end()};
}

bool IsEntryShown(const TickerEntry& entry, const std::vector<std::string>& tags, int counter,
                  const platform::LocalDateTime& now) {
    if (std::find(tags.begin(), tags.end(), entry.tag) == tags.end()) {
        return false;
    }
    const std::int64_t nowSeconds = platform::ToSecondsSinceEpoch(now);
    return platform::ToSecondsSinceEpoch(entry.start) <= nowSeconds &&
           nowSeconds <= platform::ToSecondsSinceEpoch(entry.end) && counter < entry.duration;
}

std::string BuildTickerText(const std::vector<TickerEntry>& entries,
                            const std::vector<std::string>& tags, int counter,
                            const platform::LocalDateTime& now) {
    std::string text;
    bool first = true;
    for (const TickerEntry& entry : entries) {
        if (!IsEntryShown(entry, tags, counter, now)) {
            continue;
        }
        if (!first) {
            text += kTickerSeparator;
        }
        text += entry.text;
        first = false;
    }
    return text;
}

}  // namespace ticker
