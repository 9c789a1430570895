#pragma once

#include <cstdint>

#include "app/PlayPorts.h"
#include "screen/PlayState.h"
#include "gamestate/GameStateString.h"

namespace app {

/// Games, best hand and net tokens of this run, derived from the hand-over marker of the game
/// state string and the token count on screen. Never saved or reset.
class Statistics {
public:
    Statistics(ScreenReaderPort& screen, screen::PlayState& playState, MainWindowPort& window);

    /// Looks for a hand end in `state` and counts it; called with every string the monitor,
    /// the AutoPlay step and Show Hint read, before the engine is asked.
    void UpdateStatistics(const screen::GameStateString& state);

    std::int32_t games() const { return games_; }
    std::int32_t best() const { return best_; }
    std::int32_t tokens() const { return tokens_; }
    std::int32_t tokenBaseline() const { return tokenBaseline_; }
    bool inHand() const { return inHand_; }
    bool startupHand() const { return startupHand_; }

    /// A token change outside this range cannot come from one hand: it counts as 0.
    static constexpr std::int32_t kMinHandChange = -63;
    static constexpr std::int32_t kMaxHandChange = 10000;
    /// A hand's result is its token change plus this.
    static constexpr std::int32_t kHandResultOffset = 5;

private:
    void CountHandEnd();

    ScreenReaderPort& screen_;
    screen::PlayState& playState_;
    MainWindowPort& window_;

    std::int32_t games_ = 0;
    std::int32_t best_ = 0;
    std::int32_t tokens_ = 0;
    std::int32_t tokenBaseline_ = 0;
    bool inHand_ = true;
    bool startupHand_ = true;
};

}  // namespace app
