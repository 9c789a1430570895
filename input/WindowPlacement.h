#pragma once

#include <vector>

#include "platform/Desktop.h"
#include "platform/Geometry.h"

namespace input {

/// Where KeepWindowOff puts a window relative to the rectangle it must stay off.
enum PlacementMode : int {
    PlaceLeft = 0,   ///< the window's right edge on the rectangle's left edge
    PlaceAbove = 1,  ///< the window's bottom edge on the rectangle's top edge
    PlaceRight = 2,  ///< the window's left edge on the rectangle's right edge
    PlaceBelow = 3,  ///< the window's top edge on the rectangle's bottom edge
};

/// Turns a point in window coordinates of `window` into its client coordinates. A window that
/// has gone away leaves the point as it is.
platform::Point WindowToClient(const platform::Desktop& desktop, platform::WindowId window,
                               platform::Point windowPoint);

/// Moves `window` off a rectangle given in window coordinates of `reference` (right and
/// bottom outside, so rectangles that only touch do not overlap), keeping its size and, along
/// the other axis, its position. True when the window was moved; false when it does not
/// overlap the rectangle, when either window is gone, or for a mode outside 0 ... 3. The
/// screen's edges are not considered.
bool KeepWindowOff(platform::Desktop& desktop, platform::WindowId window,
                   platform::WindowId reference, const platform::Rect& referenceRect,
                   int placementMode);

/// Moves `window` off every rectangle of `referenceRects` (window coordinates of `reference`,
/// inclusive on all four sides, as element rectangles are): when it overlaps any of them, it
/// goes beside the box that holds them all — to its right, below, to its left or above,
/// keeping its size and its position along the other axis — choosing the shortest move that
/// keeps it wholly on the screen. True when moved. False when it overlaps none, when either
/// window is gone, or when no such place is on the screen (it then stays where it is, and the
/// click gate refuses any click that would land on it).
bool KeepWindowOffTargets(platform::Desktop& desktop, platform::WindowId window,
                          platform::WindowId reference,
                          const std::vector<platform::Rect>& referenceRects);

}  // namespace input
