#pragma once

#include "platform/Geometry.h"
#include "image/Colour.h"

// Where the reader looks relative to the anchor, and the colours it looks for: shared by the
// screen reader and by calibration, which cuts its pictures and glyphs at the same places.
// Rectangles are window coordinates, inclusive on all four sides.
namespace screen::geometry {

// Anchor-bar confirmation: the dark panel beside the bar and the orange line above or below.
inline constexpr Colour kPanelDark = MakeColour(33, 33, 33);
inline constexpr Colour kBlack = MakeColour(0, 0, 0);
inline constexpr Colour kBarOrange = MakeColour(255, 150, 0);
inline constexpr int kDarkTolerance = 5;
inline constexpr int kDarkMinPixels = 50;
inline constexpr int kOrangeTolerance = 35;
inline constexpr int kOrangeMinPixels = 10;

inline platform::Rect BarPanelRect(platform::Point p) {
    return {p.x + 35, p.y - 8, p.x + 140, p.y + 10};
}
inline platform::Rect BarOrangeBelowRect(platform::Point p) {
    return {p.x + 20, p.y + 12, p.x + 30, p.y + 28};
}
inline platform::Rect BarOrangeAboveRect(platform::Point p) {
    return {p.x + 20, p.y - 23, p.x + 30, p.y - 7};
}

// Text: ranks on the card, the token counter, the bet per line.
inline constexpr Colour kRankBlack = MakeColour(0, 0, 0);
inline constexpr Colour kRankRed = MakeColour(191, 0, 0);
inline constexpr Colour kCardWhite = MakeColour(255, 255, 255);
inline constexpr int kRankTolerance = 5;
inline constexpr Colour kTokenText = MakeColour(202, 213, 215);
inline constexpr int kTokenTolerance = 5;
inline constexpr Colour kBetText = MakeColour(253, 232, 0);
inline constexpr int kBetTolerance = 25;

inline constexpr int kCardSpacing = 72;
/// The left edge of card k (0-4).
inline int CardLeft(platform::Point anchor, int k) { return anchor.x - 178 + kCardSpacing * k; }
inline platform::Rect RankRect(platform::Point anchor, int k) {
    const int left = CardLeft(anchor, k);
    return {left, anchor.y - 144, left + 22, anchor.y - 119};
}
inline platform::Rect TokenRect(platform::Point a) {
    return {a.x + 344, a.y - 370, a.x + 441, a.y - 354};
}
inline platform::Rect BetRect(platform::Point a) { return {a.x + 8, a.y + 8, a.x + 30, a.y + 33}; }

}  // namespace screen::geometry
