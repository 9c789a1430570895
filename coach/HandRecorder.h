#pragma once

#include <cstdint>
#include <optional>

#include "coach/HandHistory.h"
#include "engine/Card.h"
#include "engine/ExpectedReturn.h"

namespace coach {

/// What one monitor tick read of the game.
struct Observation {
    enum class Phase { Other, Bet, Draw };
    Phase phase = Phase::Other;
    engine::Hand cards;         ///< the five cards as read (rank, suit, wild, held)
    int betPerLine = 0;         ///< 0 when not read
    std::optional<int> tokens;  ///< the token counter, when read
    bool autoPlay = false;
    std::int64_t unixTime = 0;
};

/// Turns the ticks of a hand into one record: the cards of the draw phase (the last complete
/// reading, with the hold markers the game showed), then the first complete reading of the next
/// betting phase as the final hand. A hand whose draw or final cards were never read whole is
/// not recorded; a new deal seen before the betting phase starts the hand again.
///
/// The player's holds come from the cards: a position that shows the same natural card before
/// and after the draw was kept, any other natural card was replaced. A wild card before and
/// after may be the same card kept or the other wild card drawn; the hold marker the game
/// showed at the last look before the draw settles it.
class HandRecorder {
public:
    /// The record of the hand that this observation ends, if any, with holds, cards, bet and
    /// tokens filled in; its returns and the strategy's hold are left to `Evaluate`.
    std::optional<HandRecord> Observe(const Observation& observation);

private:
    bool pending_ = false;
    engine::FiveCards dealt_{};
    std::array<bool, 5> dealtWild_{};
    std::array<bool, 5> heldMarker_{};
    int betPerLine_ = 0;
    int tokensBefore_ = 0;
    bool autoPlay_ = false;
};

/// Fills in the strategy's hold and the expected returns of the player's hold, the strategy's
/// and the best of all 32 under `table` (chosen as the hint's best hold is: ties to the
/// strategy's). A few milliseconds of CPU, once a hand.
void Evaluate(HandRecord& hand, const engine::PayTable& table);

}  // namespace coach
