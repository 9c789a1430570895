#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The game's deck: 52 natural cards and two wild cards. A card is a code 0..53: a natural card
/// is (rank - 2) * 4 + suit index (suit index 0..3 for clubs, spades, hearts, diamonds; rank 2
/// to 14, ace high), and 52 and 53 are the two wild cards.
inline constexpr int kDeckSize = 54;
inline constexpr int kFirstWildCode = 52;
using DeckCard = std::uint8_t;
using FiveCards = std::array<DeckCard, 5>;

constexpr DeckCard NaturalCode(int rank, int suitIndex) {
    return static_cast<DeckCard>((rank - 2) * 4 + suitIndex);
}
constexpr bool IsWildCode(DeckCard code) { return code >= kFirstWildCode; }
constexpr int RankOfCode(DeckCard code) { return code / 4 + 2; }
constexpr int SuitIndexOfCode(DeckCard code) { return code % 4; }

/// The final hand's categories, best first, as the game's pay table lists them.
enum class HandCategory : std::uint8_t {
    NaturalRoyalFlush,
    FiveOfAKind,
    WildRoyalFlush,
    StraightFlush,
    FourOfAKind,
    FullHouse,
    Flush,
    Straight,
    ThreeOfAKind,
    TwoPair,
    HighPair,
    Nothing,
};
inline constexpr int kHandCategoryCount = 12;

/// What each category pays per unit bet, and the lowest rank of a pair that pays.
struct PayTable {
    std::array<int, kHandCategoryCount> multipliers{250, 100, 50, 40, 15, 7, 5, 3, 2, 1, 1, 0};
    int lowestPayingPair = 13;  ///< kings or better

    friend bool operator==(const PayTable&, const PayTable&) = default;
};

/// The category of a final hand. A wild card stands for whatever natural card makes the hand
/// best, a card already in the hand included; a royal flush with a wild card in it is a wild
/// royal flush even where the wild card stands for the missing natural card.
HandCategory Categorise(const FiveCards& hand, int lowestPayingPair);

/// Holds as a mask over the five positions: bit i set keeps card i (left to right).
using HoldMask = std::uint8_t;
inline constexpr int kHoldCount = 32;

/// How many of a hold's draws end in each category, indexed by HandCategory.
using DrawTally = std::array<std::uint64_t, kHandCategoryCount>;

/// Every draw of (5 - kept) cards from the 49 not dealt, each once, counted by the category
/// of the final hand: exact, C(49, 5 - kept) draws in all.
DrawTally CountDraws(const FiveCards& dealt, HoldMask hold, int lowestPayingPair);

/// The mean payout per unit bet over a tally's draws; -1 for a tally of no draw (a hold that
/// a deck too small cannot complete).
double TallyReturn(const DrawTally& tally, const PayTable& table);

/// The expected payout per unit bet of keeping `hold` of `dealt` and drawing the rest from the
/// 49 cards not dealt, each draw equally likely: exact, over every possible draw (1,906,884 of
/// them when nothing is kept).
double ExpectedReturn(const FiveCards& dealt, HoldMask hold, const PayTable& table);

/// The expected return of every hold, indexed by mask, and the best of them (the lowest mask
/// among equals).
struct HoldReturns {
    std::array<double, kHoldCount> byHold{};
    HoldMask best = 0;
};
HoldReturns AllHoldReturns(const FiveCards& dealt, const PayTable& table);

/// Five distinct cards, or nullopt with a reason.
std::optional<std::string> CheckDealtCards(const FiveCards& dealt);

}  // namespace engine
