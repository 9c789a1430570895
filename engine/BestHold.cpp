#include "engine/BestHold.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/HoldStrategy.h"

namespace engine {

namespace {

/// Two returns are the same when they differ by no more than the rounding of their sums: a
/// return is a count over at most 1.9 million draws times pays of at most a few thousand, so
/// equal fractions come out equal to far better than this.
bool SameReturn(double a, double b) {
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace

std::optional<FiveCards> DeckCardsOf(const Hand& cards) {
    if (cards.size() != 5) {
        return std::nullopt;
    }
    FiveCards codes{};
    int wilds = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const card& c = cards[i];
        if (c.wild) {
            if (wilds == 2) {
                return std::nullopt;
            }
            codes[i] = static_cast<DeckCard>(kFirstWildCode + wilds++);
            continue;
        }
        if (c.rank < 2 || c.rank > kAce || c.suit < kClubs || c.suit > kDiamonds) {
            return std::nullopt;
        }
        codes[i] = NaturalCode(c.rank, c.suit - kClubs);
    }
    if (CheckDealtCards(codes)) {
        return std::nullopt;  // the same card twice: a misreading
    }
    return codes;
}

Hand HandOf(const FiveCards& cards) {
    Hand hand;
    for (const DeckCard code : cards) {
        card c;
        if (IsWildCode(code)) {
            c.wild = true;
        } else {
            c.rank = RankOfCode(code);
            c.suit = SuitIndexOfCode(code) + kClubs;
        }
        hand.push_back(c);
    }
    return hand;
}

HoldMask HeldMask(const Hand& cards) {
    HoldMask mask = 0;
    for (std::size_t i = 0; i < cards.size() && i < 5; ++i) {
        if (cards[i].held) {
            mask |= static_cast<HoldMask>(1u << i);
        }
    }
    return mask;
}

HoldMask RulesHold(const Hand& dealt) {
    constexpr platform::Point kDrawPoint{-100, -100};
    Hand hand = dealt;
    for (std::size_t i = 0; i < hand.size(); ++i) {
        hand[i].x = static_cast<int>(i) + 1;
        hand[i].y = 1;
    }
    // Each answer holds one more card, so five answers always reach the draw.
    for (int round = 0; round < 5; ++round) {
        const platform::Point point = NextHoldClick(hand, kDrawPoint);
        if (point == kDrawPoint || point.x < 1 || point.x > 5) {
            break;
        }
        hand[static_cast<std::size_t>(point.x - 1)].held = true;
    }
    return HeldMask(hand);
}

HoldMask ChooseBestHold(const HoldReturns& returns, HoldMask rulesHold, HoldMask kept) {
    const auto keeps = [kept](int hold) { return (hold & kept) == kept; };
    double best = returns.byHold[kept];
    for (int hold = 0; hold < kHoldCount; ++hold) {
        if (keeps(hold)) {
            best = std::max(best, returns.byHold[hold]);
        }
    }
    if (rulesHold < kHoldCount && keeps(rulesHold) &&
        SameReturn(returns.byHold[rulesHold], best)) {
        return rulesHold;
    }
    int chosen = -1;
    for (int hold = 0; hold < kHoldCount; ++hold) {
        if (!keeps(hold) || !SameReturn(returns.byHold[hold], best)) {
            continue;
        }
        if (chosen < 0 || std::popcount(static_cast<unsigned>(hold)) <
                              std::popcount(static_cast<unsigned>(chosen))) {
            chosen = hold;
        }
    }
    return static_cast<HoldMask>(chosen);
}

std::optional<BestHoldChoice> EvaluateHolds(const Hand& dealt, const PayTable& table) {
    const std::optional<FiveCards> codes = DeckCardsOf(dealt);
    if (!codes) {
        return std::nullopt;
    }
    BestHoldChoice choice;
    choice.returns = AllHoldReturns(*codes, table);
    choice.rulesHold = RulesHold(dealt);
    choice.bestHold = ChooseBestHold(choice.returns, choice.rulesHold, HeldMask(dealt));
    return choice;
}

}  // namespace engine
