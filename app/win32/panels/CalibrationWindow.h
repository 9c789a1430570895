#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/Desktop.h"
#include "screen/CalibrationFiles.h"

struct HWND__;

namespace app::win32 {

/// The calibration window drawn with plain Windows controls; what it asks and does is
/// app::CalibrationWorkflow's (the states to capture, the typed values, the corner click in the
/// captured picture, Save, Undo, Reset, Restore). Modeless, owned by the main window; closed,
/// it only hides, so the captures made so far wait for the player's return.
class CalibrationWindow final {
public:
    static constexpr const char* kTitle = "Calibrate for the live game";

    struct Services {
        platform::Desktop& desktop;
        /// The game window as the reader finds it; kNoWindow when there is none.
        std::function<platform::WindowId()> gameWindow;
        /// Where the calibration is saved (the folder the companion loads at start-up).
        std::filesystem::path folder;
        /// Called after a save or a reset with what is in force now (the folder reloaded).
        std::function<void(const screen::CalibrationLoad&)> inForce;
        /// Windows of the companion hidden while a capture is taken when they cover the game.
        std::vector<HWND__*> ownWindows;
        /// Rewritten with the window's places and state for a program that drives it as a
        /// player would (`zindle --layout FILE` gives FILE.calibration); empty: none.
        std::filesystem::path layoutFile;
    };

    CalibrationWindow(HWND__* owner, Services services);
    ~CalibrationWindow();
    CalibrationWindow(const CalibrationWindow&) = delete;
    CalibrationWindow& operator=(const CalibrationWindow&) = delete;

    /// Shows, raises and activates the window, made the first time.
    void Show();
    /// The window; nullptr before the first Show.
    HWND__* Handle() const;

private:
    struct State;
    State* state_;
};

/// Keyboard navigation for the modeless windows above: the main loop offers each message
/// here before translating it; true when one of them took it (IsDialogMessage).
bool TakeDialogMessage(void* msg);

}  // namespace app::win32
