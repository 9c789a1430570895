#pragma once

#include "platform/Desktop.h"
#include "platform/Geometry.h"

// The small geometry that the screen reader, the play cycle and the display share. Window
// coordinates are pixels from the top-left corner of a window's outer rectangle (its frame
// included); screen coordinates are pixels of the screen.
namespace input {

/// The point plus the window's outer left and top. A window that has gone away adds nothing.
platform::Point WindowToScreen(const platform::Desktop& desktop, platform::WindowId window,
                               platform::Point windowPoint);

/// The centre of a rectangle whose four sides are inside it:
/// (left + (right - left + 1) / 2, top + (bottom - top + 1) / 2), halves truncated toward zero.
platform::Point RectCentre(int left, int top, int right, int bottom);
platform::Point RectCentre(const platform::Rect& rect);

bool SamePoint(int x1, int y1, int x2, int y2);

/// Euclidean distance of two points, in single precision.
float PointDistance(int x1, int y1, int x2, int y2);

/// kNoWindow for kNoWindow; otherwise climbs from the window through its parents while the
/// parent exists and is not the desktop window, and answers the last window reached. A
/// top-level window is its own ancestor.
platform::WindowId TopLevelAncestor(const platform::Desktop& desktop, platform::WindowId window);

/// Whether a point in window coordinates lies on the window: 0 <= x <= width and
/// 0 <= y <= height, so one pixel beyond the width and height still counts. False for a
/// window that has gone away.
bool IsPointInWindow(const platform::Desktop& desktop, platform::WindowId window, int x, int y);

}  // namespace input
