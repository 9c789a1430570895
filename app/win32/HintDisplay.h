#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "app/SkinGeometry.h"
#include "app/win32/GdiPicture.h"
#include "config/Settings.h"
#include "platform/Geometry.h"

namespace screen {
class GameScreen;
}

namespace app::win32 {

/// The picture area at the top of the main window, drawn with GDI into an off-screen buffer:
/// over the skin's display panel it shows a snapshot of the element the engine presses at
/// once, or a thumbnail of the game, and a red mark at the hinted click, blinking while
/// "Always hint" is on. It draws no text. A child window of its own, so each of its repaints
/// is one step of the blink.
class HintDisplay {
public:
    static constexpr int kHintPoints = 5;
    static constexpr platform::Point kThumbnailOrigin{1, 6};
    static constexpr platform::Point kBackgroundOrigin{8, 11};
    static constexpr int kMarkOffset = 12;
    static constexpr int kBlinkLimit = 5;
    static constexpr platform::Point kNoPoint = skin::kNoPoint;

    /// `settings` (AlwaysHint, read at every paint) and `screen` (the pictures) must outlive
    /// the display.
    HintDisplay(const config::Settings& settings, const screen::GameScreen& screen);
    ~HintDisplay();
    HintDisplay(const HintDisplay&) = delete;
    HintDisplay& operator=(const HintDisplay&) = delete;

    /// Makes the child window at `place` in `parent`'s client pixels; false when it could
    /// not be made.
    bool Create(HWND parent, int controlId, const RECT& place);
    /// The engine click point (element id 22), read by SetMoves.
    void SetClickPointSource(std::function<platform::Point()> source) {
        clickPoint_ = std::move(source);
    }

    /// Stores the game state string and repaints.
    void SetState(const std::string& state);
    /// Turns the move's first id into hint point 0 (an empty move clears it) and repaints.
    void SetMoves(const std::vector<int>& moves);

    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, int width, int height);
    void Repaint();
    const GdiPicture& GameThumbnail();

    const config::Settings& settings_;
    const screen::GameScreen& screen_;
    HWND window_ = nullptr;
    std::function<platform::Point()> clickPoint_;
    std::string state_;
    GdiPicture background_;
    GdiPicture mark_;
    std::array<platform::Point, kHintPoints> hintPoints_;
    // The game picture is converted again only for a new snapshot.
    GdiPicture gamePicture_;
    std::uint64_t gamePictureSerial_ = 0;

    // The blink state: the next repaint draws the mark when false.
    bool blinkPhase_ = false;
    int paintCount_ = 0;
    std::array<platform::Point, kHintPoints> previousHintPoints_{};
};

}  // namespace app::win32
