#include "coach/HandRecorder.h"

#include <algorithm>

#include "engine/HoldStrategy.h"

namespace coach {

std::optional<engine::FiveCards> ToDeckCards(const engine::Hand& cards) {
    if (cards.size() != 5) {
        return std::nullopt;
    }
    engine::FiveCards codes{};
    int wilds = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const engine::card& c = cards[i];
        if (c.wild) {
            if (wilds == 2) {
                return std::nullopt;
            }
            codes[i] = static_cast<engine::DeckCard>(engine::kFirstWildCode + wilds++);
            continue;
        }
        if (c.rank < 2 || c.rank > engine::kAce || c.suit < engine::kClubs ||
            c.suit > engine::kDiamonds) {
            return std::nullopt;
        }
        codes[i] = engine::NaturalCode(c.rank, c.suit - engine::kClubs);
    }
    if (engine::CheckDealtCards(codes)) {
        return std::nullopt;  // the same card twice: a misreading
    }
    return codes;
}

std::optional<HandRecord> HandRecorder::Observe(const Observation& observation) {
    const std::optional<engine::FiveCards> cards = ToDeckCards(observation.cards);
    if (observation.phase == Observation::Phase::Draw && cards) {
        if (!pending_ || *cards != dealt_) {
            pending_ = true;
            dealt_ = *cards;
            autoPlay_ = false;
            tokensBefore_ = 0;
        }
        for (std::size_t i = 0; i < 5; ++i) {
            dealtWild_[i] = observation.cards[i].wild;
            heldMarker_[i] = observation.cards[i].held;
        }
        if (observation.betPerLine > 0) {
            betPerLine_ = observation.betPerLine;
        }
        if (observation.tokens) {
            tokensBefore_ = *observation.tokens;
        }
        autoPlay_ = autoPlay_ || observation.autoPlay;
        return std::nullopt;
    }
    if (observation.phase != Observation::Phase::Bet || !pending_ || !cards) {
        return std::nullopt;
    }
    pending_ = false;
    HandRecord hand;
    hand.unixTime = observation.unixTime;
    hand.autoPlay = autoPlay_ || observation.autoPlay;
    hand.dealt = dealt_;
    hand.betPerLine = betPerLine_;
    hand.tokensBefore = tokensBefore_;
    hand.tokensAfter = observation.tokens.value_or(tokensBefore_);
    // Wild cards after the draw: the one kept keeps its code, a new one takes the other.
    engine::FiveCards final = *cards;
    bool wildCodeUsed[2] = {false, false};
    for (int i = 0; i < 5; ++i) {
        const bool wildBefore = dealtWild_[i];
        const bool wildAfter = observation.cards[i].wild;
        bool kept = false;
        if (!wildBefore && !wildAfter) {
            kept = final[i] == dealt_[i];
        } else if (wildBefore && wildAfter) {
            kept = heldMarker_[i];
        }
        if (kept) {
            hand.playerHold |= static_cast<engine::HoldMask>(1u << i);
            final[i] = dealt_[i];
            if (wildAfter) {
                wildCodeUsed[dealt_[i] - engine::kFirstWildCode] = true;
            }
        }
    }
    for (int i = 0; i < 5; ++i) {
        if (observation.cards[i].wild && !((hand.playerHold >> i) & 1u)) {
            // A drawn wild card is one not dealt: the other one of the two.
            const bool firstDealt =
                std::find(dealt_.begin(), dealt_.end(), engine::kFirstWildCode) != dealt_.end();
            int code = firstDealt || wildCodeUsed[0] ? 1 : 0;
            if (wildCodeUsed[code]) {
                code = 1 - code;
            }
            wildCodeUsed[code] = true;
            final[i] = static_cast<engine::DeckCard>(engine::kFirstWildCode + code);
        }
    }
    hand.final = final;
    return hand;
}

engine::HoldMask StrategyHold(const engine::Hand& dealt) {
    constexpr platform::Point kDrawPoint{-100, -100};
    engine::Hand hand = dealt;
    for (std::size_t i = 0; i < hand.size(); ++i) {
        hand[i].held = false;
        hand[i].x = static_cast<int>(i) + 1;
        hand[i].y = 1;
    }
    for (int round = 0; round < 5; ++round) {
        const platform::Point point = engine::NextHoldClick(hand, kDrawPoint);
        if (point == kDrawPoint || point.x < 1 || point.x > 5) {
            break;
        }
        hand[static_cast<std::size_t>(point.x - 1)].held = true;
    }
    engine::HoldMask mask = 0;
    for (std::size_t i = 0; i < hand.size() && i < 5; ++i) {
        if (hand[i].held) {
            mask |= static_cast<engine::HoldMask>(1u << i);
        }
    }
    return mask;
}

engine::Hand ToEngineHand(const engine::FiveCards& cards) {
    engine::Hand hand;
    for (const engine::DeckCard code : cards) {
        engine::card c;
        if (engine::IsWildCode(code)) {
            c.wild = true;
        } else {
            c.rank = engine::RankOfCode(code);
            c.suit = engine::SuitIndexOfCode(code) + engine::kClubs;
        }
        hand.push_back(c);
    }
    return hand;
}

void Evaluate(HandRecord& hand, const engine::PayTable& table) {
    hand.strategyHold = StrategyHold(ToEngineHand(hand.dealt));
    const engine::HoldReturns returns = engine::AllHoldReturns(hand.dealt, table);
    hand.playerReturn = returns.byHold[hand.playerHold];
    hand.strategyReturn = returns.byHold[hand.strategyHold];
    hand.bestHold = returns.best;
    hand.bestReturn = returns.byHold[returns.best];
}

}  // namespace coach
