#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ticker/TickerEntry.h"
#include "ticker/TickerSession.h"
#include "ticker/TickerStatus.h"

namespace ticker {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// Everything the strip needs, handed over once by the ticker thread.
struct TickerPresentation {
    int anchorControlId = 0;
    std::vector<TickerEntry> entries;
    std::vector<std::string> tags;
    Rgb textColour;
    Rgb backgroundColour;
    NowFunction now;
    /// Where the strip reports Showing, Idle, Ended and its own failures.
    std::shared_ptr<TickerStatus> status;
};

/// The parent window as the ticker sees it. The window toolkit implements it (the Qt strip);
/// the core never sees a widget.
class TickerWindowHost {
public:
    virtual ~TickerWindowHost() = default;
    /// Called once, on the ticker thread, with the parsed entries. Returns at once: the strip
    /// is built on the window's own thread, which reports through `presentation.status`.
    virtual void Present(TickerPresentation presentation) = 0;
};

}  // namespace ticker
