#include "coach/HandRecorder.h"

#include <algorithm>

#include "engine/BestHold.h"

namespace coach {

std::optional<HandRecord> HandRecorder::Observe(const Observation& observation) {
    const std::optional<engine::FiveCards> cards = engine::DeckCardsOf(observation.cards);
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

void Evaluate(HandRecord& hand, const engine::PayTable& table) {
    hand.strategyHold = engine::RulesHold(engine::HandOf(hand.dealt));
    const engine::HoldReturns returns = engine::AllHoldReturns(hand.dealt, table);
    const engine::HoldMask best = engine::ChooseBestHold(returns, hand.strategyHold);
    hand.playerReturn = returns.byHold[hand.playerHold];
    hand.strategyReturn = returns.byHold[hand.strategyHold];
    hand.bestHold = best;
    hand.bestReturn = returns.byHold[best];
}

}  // namespace coach
