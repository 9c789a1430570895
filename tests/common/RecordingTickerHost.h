#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include "ticker/TickerWindowHost.h"

namespace tickertest {

/// A window host that records what the ticker thread hands over, and plays the strip's part
/// by marking the ticker as showing.
class RecordingHost : public ticker::TickerWindowHost {
public:
    void Present(ticker::TickerPresentation presentation) override {
        std::lock_guard lock(mutex);
        presented = std::move(presentation);
        presented->status->SetState(ticker::TickerState::Showing);
    }
    std::mutex mutex;
    std::optional<ticker::TickerPresentation> presented;
};

}  // namespace tickertest
