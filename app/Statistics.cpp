#include "app/Statistics.h"

#include <string>

namespace app {

Statistics::Statistics(ScreenReaderPort& screen, screen::PlayState& playState, MainWindowPort& window)
    : screen_(screen), playState_(playState), window_(window) {}

void Statistics::UpdateStatistics(const screen::GameStateString& state) {
    // A baseline of 0 is never trusted, and tokens won or lost while the game was out of
    // sight are not ours to count.
    if (tokenBaseline_ == 0 || playState_.gameLostSeen) {
        tokenBaseline_ = screen_.ReadTokens();
        playState_.gameLostSeen = false;
    }

    if (state.IsShown(screen::PlayAgain)) {
        if (inHand_) {
            CountHandEnd();
        }
        return;
    }
    // Only a hand seen with the game in front counts; a flickering marker behind another
    // window must not add games.
    if (screen_.IsGameForeground()) {
        inHand_ = true;
        startupHand_ = false;
    }
}

void Statistics::CountHandEnd() {
    inHand_ = false;
    if (!startupHand_ && !screen_.IsLeftThird()) {
        ++games_;
    }
    std::int32_t shown = screen_.ReadTokens();
    if (shown < 0) {
        shown = 0;
    }
    // Differences are taken in 64 bits: a misread near the int range must not overflow.
    const std::int64_t wide = static_cast<std::int64_t>(shown) - tokenBaseline_;
    const std::int32_t change =
        (wide < kMinHandChange || wide > kMaxHandChange) ? 0 : static_cast<std::int32_t>(wide);
    tokenBaseline_ = shown;

    const std::int32_t handResult = startupHand_ ? 0 : change + kHandResultOffset;
    if (handResult > best_) {
        best_ = handResult;
    }
    tokens_ += change;

    window_.SetText(2, "Games: " + std::to_string(games_));
    window_.SetText(3, "Best: " + std::to_string(best_));
    window_.SetText(4, "Tokens: " + std::to_string(tokens_));
    startupHand_ = false;
}

}  // namespace app
