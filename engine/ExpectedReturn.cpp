#include "engine/ExpectedReturn.h"

#include <algorithm>
#include <bit>

namespace engine {

namespace {

/// Whether distinct natural ranks (bit r for rank r, ace at bit 14) fit in five consecutive
/// ranks starting at `low`, the ace counting as 1 for the lowest window.
bool FitsWindow(unsigned rankBits, int low) {
    if (low == 1) {
        const unsigned aceLow = (rankBits & ~(1u << 14)) | ((rankBits >> 14) & 1u) << 1;
        return (aceLow & ~(0x1Fu << 1)) == 0;
    }
    return (rankBits & ~(0x1Fu << low)) == 0;
}

bool FitsAnyStraight(unsigned rankBits) {
    for (int low = 1; low <= 10; ++low) {
        if (FitsWindow(rankBits, low)) {
            return true;
        }
    }
    return false;
}

/// A hand reduced to what its category depends on: how many cards of each natural rank,
/// how many wild cards, and whether its natural cards share one suit.
struct RankCounts {
    std::array<std::uint8_t, 15> counts{};  ///< by rank 2..14
    int naturals = 0;
    int wilds = 0;
};

HandCategory CategoriseCounts(const RankCounts& hand, bool oneSuit, int lowestPayingPair) {
    const int wilds = hand.wilds;
    int most = 0;
    int pairs = 0;
    int highestNatural = 0;
    bool payingPair = false;
    unsigned rankBits = 0;
    for (int rank = 2; rank <= 14; ++rank) {
        const int count = hand.counts[rank];
        if (count == 0) {
            continue;
        }
        rankBits |= 1u << rank;
        most = std::max(most, count);
        if (count == 2) {
            ++pairs;
            payingPair = payingPair || rank >= lowestPayingPair;
        }
        highestNatural = rank;
    }
    const bool distinct = std::popcount(rankBits) == hand.naturals;
    const bool straight = distinct && FitsAnyStraight(rankBits);
    const bool royal = distinct && oneSuit && FitsWindow(rankBits, 10);

    if (royal && wilds == 0) {
        return HandCategory::NaturalRoyalFlush;
    }
    if (most + wilds >= 5) {
        return HandCategory::FiveOfAKind;
    }
    if (royal) {
        return HandCategory::WildRoyalFlush;
    }
    if (straight && oneSuit) {
        return HandCategory::StraightFlush;
    }
    if (most + wilds >= 4) {
        return HandCategory::FourOfAKind;
    }
    if ((wilds == 0 && most == 3 && pairs == 1) || (wilds == 1 && pairs == 2)) {
        return HandCategory::FullHouse;
    }
    if (oneSuit) {
        return HandCategory::Flush;
    }
    if (straight) {
        return HandCategory::Straight;
    }
    if (most + wilds >= 3) {
        return HandCategory::ThreeOfAKind;
    }
    if (wilds == 0 && pairs == 2) {
        return HandCategory::TwoPair;
    }
    // One wild card pairs with the highest natural card.
    if ((wilds == 0 && payingPair) || (wilds == 1 && highestNatural >= lowestPayingPair)) {
        return HandCategory::HighPair;
    }
    return HandCategory::Nothing;
}

constexpr std::uint64_t Choose(int n, int k) {
    if (k < 0 || k > n) {
        return 0;
    }
    std::uint64_t result = 1;
    for (int i = 1; i <= k; ++i) {
        result = result * static_cast<std::uint64_t>(n - k + i) / static_cast<std::uint64_t>(i);
    }
    return result;
}

/// Counts the draws of a hold by category without enumerating the draws one by one. The
/// category of a final hand depends on its rank counts, its wild cards and whether its natural
/// cards share a suit. So the draws are first grouped by the ranks they bring (a rank drawn m
/// times out of the a cards of it left in the deck stands for C(a, m) draws) and each group is
/// categorised as if its suits were mixed; then the few draws that leave every natural card in
/// one suit are enumerated and moved to the category they really have.
class DrawCounter {
public:
    DrawCounter(const FiveCards& dealt, HoldMask hold, int lowestPayingPair)
        : lowestPayingPair_(lowestPayingPair) {
        std::array<bool, kDeckSize> dealtCard{};
        for (const DeckCard code : dealt) {
            dealtCard[code] = true;
        }
        for (int code = 0; code < kDeckSize; ++code) {
            if (dealtCard[code]) {
                continue;
            }
            if (IsWildCode(static_cast<DeckCard>(code))) {
                ++leftWilds_;
            } else {
                ++left_[RankOfCode(static_cast<DeckCard>(code))];
            }
        }
        int kept = 0;
        keptSuits_ = 0;
        for (int i = 0; i < 5; ++i) {
            if (((hold >> i) & 1u) == 0) {
                continue;
            }
            ++kept;
            const DeckCard code = dealt[i];
            if (IsWildCode(code)) {
                ++kept_.wilds;
            } else {
                ++kept_.counts[RankOfCode(code)];
                ++kept_.naturals;
                keptSuits_ |= 1u << SuitIndexOfCode(code);
            }
        }
        toDraw_ = 5 - kept;
        for (int code = 0; code < kDeckSize; ++code) {
            if (!dealtCard[code]) {
                rest_[restCount_++] = static_cast<DeckCard>(code);
            }
        }
    }

    DrawTally Count() {
        tally_ = {};
        hand_ = kept_;
        CountRankGroups(2, toDraw_, 1);
        CorrectOneSuitDraws();
        return tally_;
    }

private:
    /// Ranks from `rank` on (15 stands for the wild cards) bring `remaining` more cards;
    /// `ways` draws share the ranks chosen so far.
    void CountRankGroups(int rank, int remaining, std::uint64_t ways) {
        if (remaining == 0) {
            tally_[static_cast<int>(CategoriseCounts(hand_, false, lowestPayingPair_))] += ways;
            return;
        }
        if (rank == 15) {
            if (remaining <= leftWilds_) {
                hand_.wilds += remaining;
                tally_[static_cast<int>(CategoriseCounts(hand_, false, lowestPayingPair_))] +=
                    ways * Choose(leftWilds_, remaining);
                hand_.wilds -= remaining;
            }
            return;
        }
        const int most = std::min(remaining, left_[rank]);
        for (int m = 0; m <= most; ++m) {
            hand_.counts[rank] = static_cast<std::uint8_t>(kept_.counts[rank] + m);
            hand_.naturals += m;
            CountRankGroups(rank + 1, remaining - m, ways * Choose(left_[rank], m));
            hand_.naturals -= m;
        }
        hand_.counts[rank] = kept_.counts[rank];
    }

    /// The draws after which every natural card of the hand is of one suit were counted above
    /// as mixed; each moves to its one-suit category.
    void CorrectOneSuitDraws() {
        if (std::popcount(keptSuits_) > 1) {
            return;
        }
        for (int suit = 0; suit < 4; ++suit) {
            if (keptSuits_ != 0 && keptSuits_ != (1u << suit)) {
                continue;
            }
            // With no natural card kept, a draw of wild cards only would fit every suit; a
            // hand holds at most two wild cards, so at least three natural cards are drawn
            // and each such draw belongs to exactly one suit.
            std::array<DeckCard, kDeckSize> pool{};
            int poolCount = 0;
            for (int i = 0; i < restCount_; ++i) {
                const DeckCard code = rest_[i];
                if (IsWildCode(code) || SuitIndexOfCode(code) == suit) {
                    pool[poolCount++] = code;
                }
            }
            hand_ = kept_;
            CorrectFrom(pool, poolCount, 0, toDraw_);
        }
    }

    void CorrectFrom(const std::array<DeckCard, kDeckSize>& pool, int poolCount, int from,
                     int remaining) {
        if (remaining == 0) {
            --tally_[static_cast<int>(CategoriseCounts(hand_, false, lowestPayingPair_))];
            ++tally_[static_cast<int>(CategoriseCounts(hand_, true, lowestPayingPair_))];
            return;
        }
        for (int i = from; i <= poolCount - remaining; ++i) {
            const DeckCard code = pool[i];
            if (IsWildCode(code)) {
                ++hand_.wilds;
            } else {
                ++hand_.counts[RankOfCode(code)];
                ++hand_.naturals;
            }
            CorrectFrom(pool, poolCount, i + 1, remaining - 1);
            if (IsWildCode(code)) {
                --hand_.wilds;
            } else {
                --hand_.counts[RankOfCode(code)];
                --hand_.naturals;
            }
        }
    }

    int lowestPayingPair_;
    RankCounts kept_;
    RankCounts hand_;
    unsigned keptSuits_ = 0;
    std::array<int, 15> left_{};  ///< cards of each rank still in the deck
    int leftWilds_ = 0;
    int toDraw_ = 0;
    std::array<DeckCard, kDeckSize> rest_{};
    int restCount_ = 0;
    DrawTally tally_{};
};

}  // namespace

HandCategory Categorise(const FiveCards& hand, int lowestPayingPair) {
    RankCounts counts;
    int suit = -1;
    bool oneSuit = true;
    for (const DeckCard code : hand) {
        if (IsWildCode(code)) {
            ++counts.wilds;
            continue;
        }
        ++counts.counts[RankOfCode(code)];
        ++counts.naturals;
        const int cardSuit = SuitIndexOfCode(code);
        if (suit < 0) {
            suit = cardSuit;
        } else if (cardSuit != suit) {
            oneSuit = false;
        }
    }
    return CategoriseCounts(counts, oneSuit, lowestPayingPair);
}

std::optional<std::string> CheckDealtCards(const FiveCards& dealt) {
    for (std::size_t i = 0; i < dealt.size(); ++i) {
        if (dealt[i] >= kDeckSize) {
            return "card " + std::to_string(i + 1) + " is not a card of the deck";
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (dealt[i] == dealt[j]) {
                return "cards " + std::to_string(j + 1) + " and " + std::to_string(i + 1) +
                       " are the same card";
            }
        }
    }
    return std::nullopt;
}

DrawTally CountDraws(const FiveCards& dealt, HoldMask hold, int lowestPayingPair) {
    return DrawCounter(dealt, hold, lowestPayingPair).Count();
}

double TallyReturn(const DrawTally& tally, const PayTable& table) {
    std::uint64_t draws = 0;
    double total = 0;
    for (int category = 0; category < kHandCategoryCount; ++category) {
        draws += tally[category];
        total += static_cast<double>(tally[category]) * table.multipliers[category];
    }
    return draws == 0 ? -1.0 : total / static_cast<double>(draws);
}

double ExpectedReturn(const FiveCards& dealt, HoldMask hold, const PayTable& table) {
    return TallyReturn(CountDraws(dealt, hold, table.lowestPayingPair), table);
}

HoldReturns AllHoldReturns(const FiveCards& dealt, const PayTable& table) {
    HoldReturns returns;
    for (int hold = 0; hold < kHoldCount; ++hold) {
        returns.byHold[hold] = ExpectedReturn(dealt, static_cast<HoldMask>(hold), table);
        if (returns.byHold[hold] > returns.byHold[returns.best]) {
            returns.best = static_cast<HoldMask>(hold);
        }
    }
    return returns;
}

}  // namespace engine
