#pragma once

#include <vector>

namespace engine {

/// Suit values of a card as read from the screen; 0 means the suit was not recognised.
inline constexpr int kSuitUnknown = 0;
inline constexpr int kClubs = 1;
inline constexpr int kSpades = 2;
inline constexpr int kHearts = 3;
inline constexpr int kDiamonds = 4;

/// Rank values: 0 means not recognised, 2..10 pip value, then jack to ace.
inline constexpr int kRankUnknown = 0;
inline constexpr int kJack = 11;
inline constexpr int kQueen = 12;
inline constexpr int kKing = 13;
inline constexpr int kAce = 14;

/// One playing card as seen on the screen. x and y are the card's click point in window
/// coordinates; -1 while the card has no known place.
struct card {
    bool wild = false;  ///< shows the wild marker
    int x = -1;
    int y = -1;
    bool held = false;  ///< the game shows the card's hold marker
    int suit = kSuitUnknown;
    int rank = kRankUnknown;

    friend bool operator==(const card&, const card&) = default;
};

/// Cards in table order, left to right. A hand read from the screen holds exactly five.
using Hand = std::vector<card>;

}  // namespace engine
