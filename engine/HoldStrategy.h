#pragma once

#include <vector>

#include "engine/Card.h"
#include "platform/Geometry.h"

namespace engine {

/// The run scan over the five sorted ranks: how many consecutive steps were made and the
/// consecutive ranks of the run, each once (steps + 1 of them when steps is not 0).
struct RunScan {
    int steps = 0;
    std::vector<int> runRanks;
    int lowestRank = 0;   ///< a0 of the sorted ranks
    int highestRank = 0;  ///< a4 of the sorted ranks
};

/// Sorts the ranks of the hand ascending and scans them for a run. Equal neighbours neither
/// extend nor break a run; once three steps are made a later gap no longer clears it.
RunScan ScanRun(const Hand& hand);

/// The next click of the hold decision for `engineHand`: the click point of the next card to
/// hold, or `dealDrawPoint` when every card the winning rule wants is held (or no rule wants
/// any). Fifteen rules are tried in order; the first that matches answers. It only ever adds
/// holds: a card held by hand that no rule wants stays held. Never fails.
platform::Point NextHoldClick(const Hand& engineHand, platform::Point dealDrawPoint);

}  // namespace engine
