#pragma once

#include <algorithm>
#include <array>

#include "platform/Geometry.h"

/// The main window's geometry and looks, the same in every front end: where the skin puts its
/// controls and texts, which bitmaps each button shows, and where the hint display draws.
namespace app::skin {

/// Skin bitmap 156's size: the client keeps it at every DPI, the window grows around it.
inline constexpr int kSkinBitmap = 156;
inline constexpr int kWidth = 227;
inline constexpr int kHeight = 328;

// Client pixels of the controls after start-up (the button pictures are 96 x 31).
inline constexpr int kButtonWidth = 96;
inline constexpr int kButtonHeight = 31;
inline constexpr platform::Point kShowHintPlace{13, 238};
inline constexpr platform::Point kPlayHintPlace{13, 269};
inline constexpr platform::Point kAutoPlayPlace{120, 238};
inline constexpr platform::Point kCollapsePlace{120, 269};
/// The display's control (141 x 109 dialog units at 5, 7) in pixels: x * 6 / 4, y * 13 / 8;
/// right and bottom outside.
inline constexpr platform::Rect kDisplayPlace{5 * 6 / 4, 7 * 13 / 8, 5 * 6 / 4 + 141 * 6 / 4,
                                              7 * 13 / 8 + 109 * 13 / 8};
/// Dense screens (above 96 DPI): the display takes the skin's whole panel.
inline constexpr platform::Rect kDenseDisplayPlace{8, 11, 8 + 220, 11 + 180};
inline constexpr int kBaseDpi = 96;

/// A button's four bitmap ids: normal, hover, pressed, disabled.
using LookIds = std::array<int, 4>;
inline constexpr LookIds kAutoPlayIdleLook = {150, 151, 152, 164};
inline constexpr LookIds kAutoPlayRunningLook = {153, 154, 155, 159};
inline constexpr LookIds kPlayHintLook = {144, 145, 146, 162};
inline constexpr LookIds kShowHintLook = {147, 148, 149, 163};
inline constexpr LookIds kCollapseLook = {138, 139, 140, 160};
inline constexpr LookIds kExpandLook = {141, 142, 143, 161};

/// Which of its four pictures a bitmap button shows.
enum class ButtonLook { Normal, Hover, Pressed, Disabled };

/// The look for a button state: pressed first, then hover (which wins over disabled), then
/// disabled, else normal.
constexpr ButtonLook ChooseLook(bool pressed, bool hover, bool disabled) {
    if (pressed) {
        return ButtonLook::Pressed;
    }
    if (hover) {
        return ButtonLook::Hover;
    }
    return disabled ? ButtonLook::Disabled : ButtonLook::Normal;
}

inline constexpr int kTextSlots = 5;

/// The text rectangles (left, top, right, bottom; right and bottom outside) for a client area
/// of width w and height h: the status line, the clock, "Games", "Best", "Tokens".
constexpr std::array<platform::Rect, kTextSlots> TextRects(int w, int h) {
    return {{
        {9, h - 19, w - 75, h - 2},
        {w - 59, h - 19, w, h - 2},
        {w - 218, h - 138, w - 116, h - 125},
        {w - 115, h - 138, w - 5, h - 125},
        {w - 218, h - 120, w - 5, h - 105},
    }};
}

// --- The hint display ------------------------------------------------------------------------

inline constexpr int kMaxThumbnailWidth = 210;
inline constexpr int kMaxThumbnailHeight = 160;
inline constexpr platform::Point kNoPoint{-1, -1};

/// Display position of element `id`'s picture; (-1, -1) outside 0..22.
constexpr platform::Point ElementPosition(int id) {
    if (id >= 0 && id <= 11) {
        return {16 * (id % 4 + 1), 8 + 16 * (id / 4)};
    }
    switch (id) {
        case 12: return {60, 60};
        case 13:
        case 14: return {60, 80};
        // 15 to 19 differ by one pixel, so a hint point tells which of them it belongs to.
        case 15: return {60, 60};
        case 16: return {61, 60};
        case 17: return {62, 60};
        case 18: return {63, 60};
        case 19: return {64, 60};
        case 20:
        case 21:
        case 22: return {60, 80};
        default: return kNoPoint;
    }
}

/// The thumbnail size of a game snapshot rectangle (inclusive): its size, at most 210 x 160.
constexpr platform::Size ThumbnailSize(const platform::Rect& r) {
    return {std::min(r.right - r.left + 1, kMaxThumbnailWidth),
            std::min(r.bottom - r.top + 1, kMaxThumbnailHeight)};
}

/// Where a click point falls on the thumbnail of a snapshot rectangle; (-1, -1) for an empty
/// rectangle.
constexpr platform::Point MapClickPoint(const platform::Rect& r, platform::Point click) {
    const int w = r.right - r.left + 1;
    const int h = r.bottom - r.top + 1;
    if (w <= 0 || h <= 0) {
        return kNoPoint;
    }
    const platform::Size thumb = ThumbnailSize(r);
    const double x = static_cast<double>(thumb.width) / w * (click.x - r.left) + 1;
    const double y = static_cast<double>(thumb.height) / h * (click.y - r.top) + 6;
    return {static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace app::skin
