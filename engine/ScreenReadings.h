#pragma once

#include <vector>

#include "engine/Card.h"
#include "platform/Geometry.h"

namespace engine {

/// What the screen reader last read, as the engine needs it. One instance is owned by whoever
/// owns the engine and is refilled by the screen reader on the main thread every tick; the
/// engine only reads it, on the main thread, inside NextMove. All points are window
/// coordinates; a negative coordinate means not known yet.
struct ScreenReadings {
    /// The five cards as last read, left to right (empty before the first reading).
    Hand screenHand;
    /// The bet per line last read; 0 when nothing was read.
    int betPerLine = 0;
    /// Pick targets of the pick phase; empty outside it.
    std::vector<platform::Point> pickTargets;
    /// The anchor of the located game area that every point above was worked out from.
    platform::Point anchor{-1, -1};
    /// Button centres of the located game area.
    platform::Point dealDrawPoint{-1, -1};
    platform::Point betMaxPoint{-1, -1};
    platform::Point betPerLinePoint{-1, -1};
};

}  // namespace engine
