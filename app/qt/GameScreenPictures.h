#pragma once

#include <cstdint>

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
        // The display paints on every blink; the picture (and what it has scaled of it) is
        // made again only for a new snapshot.
        const auto& snapshot = screen_.GameSnapshot();
        const std::uint64_t serial = snapshot ? snapshot->serial : 0;
        if (serial != pictureSerial_) {
            picture_ = ui::CTransBmp();
            if (snapshot) {
                picture_.Attach(snapshot->image);
            }
            pictureSerial_ = serial;
        }
        return picture_;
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
    mutable ui::CTransBmp picture_;
    mutable std::uint64_t pictureSerial_ = 0;
};

}  // namespace app
