#include "engine/HoldStrategy.h"

#include <functional>
#include <optional>

#include "engine/Hand.h"

namespace engine {

RunScan ScanRun(const Hand& hand) {
    std::vector<int> ranks;
    ranks.reserve(hand.size());
    for (const card& each : hand) {
        ranks.push_back(each.rank);
    }
    SortAscending(ranks);

    RunScan scan;
    if (ranks.empty()) {
        return scan;
    }
    scan.lowestRank = ranks.front();
    scan.highestRank = ranks.back();
    for (std::size_t k = 1; k < ranks.size(); ++k) {
        const int previous = ranks[k - 1];
        const int current = ranks[k];
        if (previous + 1 == current) {
            ++scan.steps;
            if (scan.steps == 1) {
                scan.runRanks.push_back(previous);
            }
            scan.runRanks.push_back(current);
        } else if (previous != current && scan.steps < 3) {
            scan.steps = 0;
            scan.runRanks.clear();
        }
        // Equal neighbours, or a gap after three steps: the run stands as it is.
    }
    return scan;
}

namespace {

using Answer = std::optional<platform::Point>;

/// One decision: the hand, the Deal/Draw point and the run scan, which is the same for every
/// rule of one call and so is done once.
class HoldDecision {
public:
    HoldDecision(const Hand& hand, platform::Point dealDrawPoint)
        : hand_(hand), dealDraw_(dealDrawPoint), run_(ScanRun(hand)) {}

    platform::Point Decide() const {
        using Rule = Answer (HoldDecision::*)() const;
        // Tried in this order; the first rule that answers decides.
        static constexpr Rule kRules[] = {
            &HoldDecision::WildCards,
            &HoldDecision::FourOfAKind,
            &HoldDecision::FourToRoyalFlush,
            &HoldDecision::ThreeOfAKindOrFullHouse,
            &HoldDecision::Flush,
            &HoldDecision::Straight,
            &HoldDecision::FourToStraightFlush,
            &HoldDecision::TwoPair,
            &HoldDecision::HighPair,
            &HoldDecision::ThreeToRoyalFlush,
            &HoldDecision::FourToFlush,
            &HoldDecision::LowPair,
            &HoldDecision::FourToStraight,
            &HoldDecision::ThreeToFlushWithTwoHigh,
            &HoldDecision::ReplaceAll,
        };
        for (Rule rule : kRules) {
            if (const Answer answer = (this->*rule)()) {
                return *answer;
            }
        }
        return dealDraw_;  // not reached: rule 15 always answers
    }

private:
    // --- The two ways of answering ---

    /// The first card in table order that `wanted` and not yet held; the Deal/Draw point once
    /// every wanted card is held.
    platform::Point HoldCards(const std::function<bool(const card&)>& wanted) const {
        for (const card& each : hand_) {
            if (wanted(each) && !each.held) {
                return {each.x, each.y};
            }
        }
        return dealDraw_;
    }

    /// One card of each run rank, in run order (of suit `suit` when it is not 0): a rank that
    /// already has a held card is passed over, and of two cards of one rank the leftmost wins.
    platform::Point HoldRunRanks(const std::vector<int>& runRanks, int suit = 0) const {
        for (int rank : runRanks) {
            for (const card& each : hand_) {
                if (each.rank == rank && (suit == 0 || each.suit == suit) && !each.held &&
                    !AnyHeldOfRank(hand_, rank)) {
                    return {each.x, each.y};
                }
            }
        }
        return dealDraw_;
    }

    // --- The rules, in the order they are tried ---

    /// 1. A wild card not yet held is taken first; never answers with the Deal/Draw point.
    Answer WildCards() const {
        for (const card& each : hand_) {
            if (each.wild && !each.held) {
                return platform::Point{each.x, each.y};
            }
        }
        return std::nullopt;
    }

    /// 2. Four of a kind.
    Answer FourOfAKind() const {
        const int quad = GroupRank(hand_, 4);
        if (quad == 0) {
            return std::nullopt;
        }
        return HoldCards([quad](const card& c) { return c.rank == quad; });
    }

    /// 3. Four to a royal flush: four of ten to ace in one suit, the fifth card replaced even
    /// if it makes a flush; a straight flush nine to king is not broken up.
    Answer FourToRoyalFlush() const {
        const int suit = SuitWithAtLeast(hand_, 4);
        if (suit == 0 || CountSuitFrom(hand_, 10, suit) != 4) {
            return std::nullopt;
        }
        if (CountSuitFrom(hand_, 9, suit) == 5 && CountSuitFrom(hand_, kAce, suit) != 1) {
            return std::nullopt;
        }
        return HoldCards([suit](const card& c) { return c.suit == suit && c.rank >= 10; });
    }

    /// 4. Three of a kind, or the full house when a pair of another rank goes with it.
    Answer ThreeOfAKindOrFullHouse() const {
        const int trips = GroupRank(hand_, 3);
        if (trips == 0) {
            return std::nullopt;
        }
        const int pair = GroupRankExcluding(hand_, 2, trips);
        if (pair != 0) {
            return HoldCards(
                [trips, pair](const card& c) { return c.rank == trips || c.rank == pair; });
        }
        return HoldCards([trips](const card& c) { return c.rank == trips; });
    }

    /// 5. Flush: all five cards share a suit.
    Answer Flush() const {
        const int suit = SuitWithAtLeast(hand_, 5);
        if (suit == 0) {
            return std::nullopt;
        }
        return HoldCards([suit](const card& c) { return c.suit == suit; });
    }

    /// 6. Straight, the ace also counting low below a two.
    Answer Straight() const {
        if (run_.steps == 4) {
            return HoldRunRanks(run_.runRanks);
        }
        if (run_.steps == 3 && run_.lowestRank == 2 && run_.highestRank == kAce) {
            std::vector<int> withAce = run_.runRanks;
            withAce.push_back(kAce);
            return HoldRunRanks(withAce);
        }
        return std::nullopt;
    }

    /// 7. Four to a straight flush: the first suit that has a card of four run ranks.
    Answer FourToStraightFlush() const {
        if (run_.steps < 3) {
            return std::nullopt;
        }
        for (int suit = kClubs; suit <= kDiamonds; ++suit) {
            int ranksOfSuit = 0;
            for (int rank : run_.runRanks) {
                if (HasCard(hand_, rank, suit)) {
                    ++ranksOfSuit;
                }
            }
            if (ranksOfSuit == 4) {
                return HoldRunRanks(run_.runRanks, suit);
            }
        }
        return std::nullopt;
    }

    /// 8. Two pair.
    Answer TwoPair() const {
        const int first = GroupRank(hand_, 2);
        const int second = GroupRankExcluding(hand_, 2, first);
        if (first == 0 || second == 0) {
            return std::nullopt;
        }
        return HoldCards(
            [first, second](const card& c) { return c.rank == first || c.rank == second; });
    }

    /// 9. High pair: jacks or better.
    Answer HighPair() const {
        const int high = HighGroupRank(hand_, 2);
        if (high == 0) {
            return std::nullopt;
        }
        return HoldCards([high](const card& c) { return c.rank == high; });
    }

    /// 10. Three to a royal flush.
    Answer ThreeToRoyalFlush() const {
        const int suit = SuitWithAtLeast(hand_, 3);
        if (suit == 0 || CountSuitFrom(hand_, 10, suit) != 3) {
            return std::nullopt;
        }
        return HoldCards([suit](const card& c) { return c.suit == suit && c.rank >= 10; });
    }

    /// 11. Four to a flush.
    Answer FourToFlush() const {
        const int suit = SuitWithAtLeast(hand_, 4);
        if (suit == 0) {
            return std::nullopt;
        }
        return HoldCards([suit](const card& c) { return c.suit == suit; });
    }

    /// 12. Low pair (any pair left at this point).
    Answer LowPair() const {
        const int pair = GroupRank(hand_, 2);
        if (pair == 0) {
            return std::nullopt;
        }
        return HoldCards([pair](const card& c) { return c.rank == pair; });
    }

    /// 13. Four to a straight.
    Answer FourToStraight() const {
        if (run_.steps < 3) {
            return std::nullopt;
        }
        return HoldRunRanks(run_.runRanks);
    }

    /// 14. Three to a flush with two high cards (jack or better) among them.
    Answer ThreeToFlushWithTwoHigh() const {
        const int suit = SuitWithAtLeast(hand_, 3);
        if (suit == 0 || CountSuitFrom(hand_, kJack, suit) != 2) {
            return std::nullopt;
        }
        return HoldCards([suit](const card& c) { return c.suit == suit; });
    }

    /// 15. Nothing worth keeping: draw, replacing all five.
    Answer ReplaceAll() const { return dealDraw_; }

    const Hand& hand_;
    platform::Point dealDraw_;
    RunScan run_;
};

}  // namespace

platform::Point NextHoldClick(const Hand& engineHand, platform::Point dealDrawPoint) {
    return HoldDecision(engineHand, dealDrawPoint).Decide();
}

}  // namespace engine
