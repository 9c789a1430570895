#pragma once

#include <cstdint>

namespace platform {

/// A point in pixels; window or screen coordinates depending on the caller.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

/// A rectangle as left, top, right, bottom. Whether right and bottom are inside the rectangle
/// is said where a rectangle is used: window rectangles from the desktop exclude them (so
/// Width() is the window's width), captured and compared element rectangles include them.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace platform
