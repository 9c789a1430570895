#include "input/WindowPlacement.h"

#include <algorithm>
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

}  // namespace input
