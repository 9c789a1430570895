#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "ticker/TickerEntry.h"
#include "ticker/TickerScroll.h"

namespace ticker {

/// The current time in local standard time (no daylight saving), as entries are compared.
using NowFunction = std::function<platform::LocalDateTime()>;

/// The strip's logic, free of any window: the entries, the current text, the seconds counter
/// and the scroll. The strip calls Begin once, OnSecondTimer every second and PaintText on
/// every paint, all on one thread.
class TickerSession {
public:
    TickerSession(std::vector<TickerEntry> entries, std::vector<std::string> tags,
                  NowFunction now);
    virtual ~TickerSession() = default;

    /// The first build, with counter 0; whether the strip is to be shown (text not empty).
    bool Begin();
    /// Timer 2: rebuilds the text with the current counter, then adds 1 to the counter.
    /// False when the text became empty: the strip is to be destroyed.
    bool OnSecondTimer();
    /// What a paint draws now; moves the scroll on when the text does not fit.
    std::string PaintText(const FitMeasure& measure);

    const std::string& Text() const { return text; }
    int SecondsCounter() const { return secondsCounter; }
    std::size_t ScrollIndex() const { return scroll.Index(); }

private:
    std::vector<TickerEntry> entries;
    std::vector<std::string> tags;
    NowFunction now;
    std::string text;
    int secondsCounter = 0;
    TickerScroll scroll;
};

}  // namespace ticker
