#include "input/WindowPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace input {
namespace {

std::optional<platform::Point> ClientToScreen(const platform::Desktop& desktop,
                                              platform::WindowId window,
                                              platform::Point clientPoint) {
    const auto origin = desktop.ClientOrigin(window);
    if (!origin) {
        return std::nullopt;
    }
    return platform::Point{clientPoint.x + origin->x, clientPoint.y + origin->y};
}

bool Overlap(const platform::Rect& a, const platform::Rect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

platform::Point WindowToClient(const platform::Desktop& desktop, platform::WindowId window,
                               platform::Point windowPoint) {
    const auto outer = desktop.OuterRect(window);
    const auto client = desktop.ClientOrigin(window);
    if (!outer || !client) {
        return windowPoint;
    }
    return {windowPoint.x + outer->left - client->x, windowPoint.y + outer->top - client->y};
}

bool KeepWindowOff(platform::Desktop& desktop, platform::WindowId window,
                   platform::WindowId reference, const platform::Rect& referenceRect,
                   int placementMode) {
    const auto moved = desktop.OuterRect(window);
    if (!moved || !desktop.IsWindow(reference)) {
        return false;
    }
    // Window coordinates to client coordinates and back out to the screen: the net effect is
    // adding the reference window's outer left and top.
    const auto topLeft = ClientToScreen(
        desktop, reference,
        WindowToClient(desktop, reference, {referenceRect.left, referenceRect.top}));
    const auto bottomRight = ClientToScreen(
        desktop, reference,
        WindowToClient(desktop, reference, {referenceRect.right, referenceRect.bottom}));
    if (!topLeft || !bottomRight) {
        return false;
    }
    const platform::Rect avoid{topLeft->x, topLeft->y, bottomRight->x, bottomRight->y};
    if (!Overlap(avoid, *moved)) {
        return false;
    }
    const int width = moved->Width();
    const int height = moved->Height();
    platform::Point to;
    switch (placementMode) {
    case PlaceLeft:
        to = {avoid.left - width, moved->top};
        break;
    case PlaceAbove:
        to = {moved->left, avoid.top - height};
        break;
    case PlaceRight:
        to = {avoid.right, moved->top};
        break;
    case PlaceBelow:
        to = {moved->left, avoid.bottom};
        break;
    default:
        return false;
    }
    return desktop.MoveWindow(window, {to.x, to.y, to.x + width, to.y + height});
}

bool KeepWindowOffTargets(platform::Desktop& desktop, platform::WindowId window,
                          platform::WindowId reference,
                          const std::vector<platform::Rect>& referenceRects) {
    const auto moved = desktop.OuterRect(window);
    const auto origin = desktop.OuterRect(reference);
    if (!moved || !origin || referenceRects.empty()) {
        return false;
    }
    bool overlaps = false;
    platform::Rect box{};
    for (std::size_t i = 0; i < referenceRects.size(); ++i) {
        const platform::Rect& r = referenceRects[i];
        // Inclusive window rectangle to an exclusive screen rectangle.
        const platform::Rect onScreen{origin->left + r.left, origin->top + r.top,
                                      origin->left + r.right + 1, origin->top + r.bottom + 1};
        overlaps = overlaps || Overlap(onScreen, *moved);
        if (i == 0) {
            box = onScreen;
        } else {
            box = {std::min(box.left, onScreen.left), std::min(box.top, onScreen.top),
                   std::max(box.right, onScreen.right), std::max(box.bottom, onScreen.bottom)};
        }
    }
    if (!overlaps) {
        return false;
    }
    const int width = moved->Width();
    const int height = moved->Height();
    const platform::Size screen = desktop.ScreenSize();
    // Beside the browser first: right, below, left, above; the shortest move wins.
    const platform::Point candidates[] = {
        {box.right, moved->top},
        {moved->left, box.bottom},
        {box.left - width, moved->top},
        {moved->left, box.top - height},
    };
    const platform::Point* best = nullptr;
    long bestDistance = 0;
    for (const platform::Point& to : candidates) {
        if (to.x < 0 || to.y < 0 || to.x + width > screen.width || to.y + height > screen.height) {
            continue;
        }
        const long distance = std::labs(static_cast<long>(to.x) - moved->left) +
                              std::labs(static_cast<long>(to.y) - moved->top);
        if (best == nullptr || distance < bestDistance) {
            best = &to;
            bestDistance = distance;
        }
    }
    if (best == nullptr) {
        return false;
    }
    return desktop.MoveWindow(window, {best->x, best->y, best->x + width, best->y + height});
}

}  // namespace input
