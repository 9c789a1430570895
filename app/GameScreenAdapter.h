#pragma once

#include "app/PlayPorts.h"
#include "screen/GameScreen.h"

namespace app {

/// The screen reader as the play cycle sees it.
class GameScreenAdapter : public ScreenReaderPort {
public:
    explicit GameScreenAdapter(screen::GameScreen& screen) : screen_(screen) {}

    screen::GameStateString ReadGameState() override { return screen_.ReadGameState(); }
    bool LocateGameArea() override { return screen_.LocateGameArea(); }
    bool HasGameWindow() const override { return screen_.HasGameWindow(); }
    bool IsAreaLocated() const override { return screen_.IsAreaLocated(); }
    bool IsGameForeground() const override { return screen_.IsGameForeground(); }
    void BringGameToFront() override { screen_.BringGameToFront(); }
    bool PlayClickTargets(const Move& move) override { return screen_.PlayClickTargets(move); }
    int ReadTokens() override { return screen_.ReadTokens(); }
    bool IsZoomResetPending() const override { return screen_.IsZoomResetPending(); }
    bool IsLeftThird() const override { return screen_.IsLeftThird(); }

private:
    screen::GameScreen& screen_;
};

}  // namespace app
