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

}  // namespace

HandCategory Categorise(const FiveCards& hand, int lowestPayingPair) {
    int wilds = 0;
    int naturals = 0;
    std::array<std::uint8_t, 15> counts{};
    unsigned rankBits = 0;
    int suit = -1;
    bool oneSuit = true;
    for (const DeckCard code : hand) {
        if (IsWildCode(code)) {
            ++wilds;
            continue;
        }
        const int rank = RankOfCode(code);
        ++counts[rank];
        rankBits |= 1u << rank;
        ++naturals;
        const int cardSuit = SuitIndexOfCode(code);
        if (suit < 0) {
            suit = cardSuit;
        } else if (cardSuit != suit) {
            oneSuit = false;
        }
    }
    int most = 0;
    int pairs = 0;
    int highestNatural = 0;
    bool payingPair = false;
    for (int rank = 2; rank <= 14; ++rank) {
        most = std::max<int>(most, counts[rank]);
        if (counts[rank] == 2) {
            ++pairs;
            payingPair = payingPair || rank >= lowestPayingPair;
        }
        if (counts[rank] != 0) {
            highestNatural = rank;
        }
    }
    const bool distinct = std::popcount(rankBits) == naturals;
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

double ExpectedReturn(const FiveCards& dealt, HoldMask hold, const PayTable& table) {
    FiveCards hand{};
    int kept = 0;
    for (int i = 0; i < 5; ++i) {
        if ((hold >> i) & 1u) {
            hand[kept++] = dealt[i];
        }
    }
    std::array<DeckCard, kDeckSize> rest{};
    int restCount = 0;
    for (int code = 0; code < kDeckSize; ++code) {
        if (std::find(dealt.begin(), dealt.end(), code) == dealt.end()) {
            rest[restCount++] = static_cast<DeckCard>(code);
        }
    }
    // Every draw of (5 - kept) of the rest, in increasing index order, counted by category.
    std::array<std::uint64_t, kHandCategoryCount> tally{};
    std::uint64_t draws = 0;
    const int toDraw = 5 - kept;
    std::array<int, 5> index{};
    for (int i = 0; i < toDraw; ++i) {
        index[i] = i;
    }
    while (true) {
        for (int i = 0; i < toDraw; ++i) {
            hand[kept + i] = rest[index[i]];
        }
        ++tally[static_cast<int>(Categorise(hand, table.lowestPayingPair))];
        ++draws;
        int i = toDraw - 1;
        while (i >= 0 && index[i] == restCount - toDraw + i) {
            --i;
        }
        if (i < 0) {
            break;
        }
        ++index[i];
        for (int j = i + 1; j < toDraw; ++j) {
            index[j] = index[j - 1] + 1;
        }
    }
    double total = 0;
    for (int category = 0; category < kHandCategoryCount; ++category) {
        total += static_cast<double>(tally[category]) * table.multipliers[category];
    }
    return total / static_cast<double>(draws);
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
