#include "ticker/TickerSession.h"

#include <limits>
#include <utility>

#include "ticker/TickerText.h"

namespace ticker {

TickerSession::TickerSession(std::vector<TickerEntry> entries, std::vector<std::string> tags,
                             NowFunction now)
    : entries(std::move(entries)), tags(std::move(tags)), now(std::move(now)) {}

bool TickerSession::Begin() {
    text = BuildTickerText(entries, tags, secondsCounter, now());
    return !text.empty();
}

bool TickerSession::OnSecondTimer() {
    text = BuildTickerText(entries, tags, secondsCounter, now());
    if (secondsCounter < std::numeric_limits<int>::max()) {
        ++secondsCounter;
    }
    return !text.empty();
}

std::string TickerSession::PaintText(const FitMeasure& measure) {
    const std::string copy = text;
    return scroll.NextFrame(copy, measure(copy));
}

}  // namespace ticker
