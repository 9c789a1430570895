#include "input/WindowPoints.h"

#include <cmath>
#include <cstdint>

namespace input {

platform::Point WindowToScreen(const platform::Desktop& desktop, platform::WindowId window,
                               platform::Point windowPoint) {
    const auto outer = desktop.OuterRect(window);
    if (!outer) {
        return windowPoint;
    }
    return {windowPoint.x + outer->left, windowPoint.y + outer->top};
}

platform::Point RectCentre(int left, int top, int right, int bottom) {
    // In 64 bits, so rectangles near the ends of the int range cannot overflow; the centre
    // itself always lies between the two sides and fits an int.
    const auto centre = [](int from, int to) {
        const std::int64_t low = from;
        return static_cast<int>(low + (static_cast<std::int64_t>(to) - low + 1) / 2);
    };
    return {centre(left, right), centre(top, bottom)};
}

platform::Point RectCentre(const platform::Rect& rect) {
    return RectCentre(rect.left, rect.top, rect.right, rect.bottom);
}

bool SamePoint(int x1, int y1, int x2, int y2) {
    return x1 == x2 && y1 == y2;
}

float PointDistance(int x1, int y1, int x2, int y2) {
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

platform::WindowId TopLevelAncestor(const platform::Desktop& desktop, platform::WindowId window) {
    if (window == platform::kNoWindow) {
        return platform::kNoWindow;
    }
    // Window trees are shallow; the limit only guards against a parent cycle in a broken
    // window system.
    constexpr int kMaxDepth = 1000;
    const platform::WindowId root = desktop.DesktopWindow();
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const platform::WindowId parent = desktop.Parent(window);
        if (parent == platform::kNoWindow || parent == root || !desktop.IsWindow(parent)) {
            break;
        }
        window = parent;
    }
    return window;
}

bool IsPointInWindow(const platform::Desktop& desktop, platform::WindowId window, int x, int y) {
    const auto outer = desktop.OuterRect(window);
    if (!outer) {
        return false;
    }
    return x >= 0 && x <= outer->Width() && y >= 0 && y <= outer->Height();
}

}  // namespace input
