#pragma once

#include "screen/GameScreen.h"
#include "ui/ZindleDisplay.h"

namespace app {

/// The screen reader's pictures of the game as the hint display draws them.
class GameScreenPictures : public ui::DisplayPictures {
public:
    explicit GameScreenPictures(const screen::GameScreen& screen) : screen_(screen) {}

    platform::Rect GameSnapshotRect() const override {
        const auto& snapshot = screen_.GameSnapshot();
        return snapshot ? snapshot->rect : platform::Rect{};
    }
    ui::CTransBmp GameSnapshot() const override {
        ui::CTransBmp picture;
        if (const auto& snapshot = screen_.GameSnapshot()) {
            picture.Attach(snapshot->image);
        }
        return picture;
    }
    ui::CTransBmp ElementSnapshot(int id) const override {
        ui::CTransBmp picture;
        if (id >= 0 && id < screen::GameScreen::kElementCount) {
            if (const auto& snapshot = screen_.ElementSnapshot(id)) {
                picture.Attach(*snapshot);
            }
        }
        return picture;
    }

private:
    const screen::GameScreen& screen_;
};

}  // namespace app
