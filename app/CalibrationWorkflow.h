#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/CalibrationSession.h"
#include "platform/Desktop.h"
#include "platform/Geometry.h"
#include "screen/CalibrationFiles.h"

namespace app {

/// A state of the game the calibration asks the player to show.
struct CalibrationStep {
    const char* entry;  ///< the name in the window's list of states
    screen::ScreenKind kind;
    const char* phase;  ///< TypedValues::phase
    const char* ask;    ///< the instruction shown while it is asked for
};

/// The states asked for, in the order a game shows them.
inline constexpr std::array<CalibrationStep, 5> kCalibrationSteps = {{
    {"Button screen", screen::ScreenKind::ButtonScreen, "",
     "1 of 5: show the button screen (the box with the yellow button) in the game window and "
     "press Capture; then click the box's top-left corner in the picture."},
    {"Bet phase", screen::ScreenKind::Table, "bet",
     "2 of 5: show the table before a deal (the bet phase). Type the token count, the bet "
     "and the five cards shown, then press Capture."},
    {"Draw phase", screen::ScreenKind::Table, "draw",
     "3 of 5: deal and hold at least one card (the draw phase). Type the cards with * after "
     "each held one, then press Capture."},
    {"Pick board", screen::ScreenKind::Table, "pick",
     "4 of 5: show a pick board. Type the token count and the bet, leave the cards empty, "
     "and press Capture."},
    {"Prompt", screen::ScreenKind::Table, "prompt",
     "5 of 5: show the prompt after a win, type what it shows and press Capture."},
}};

/// What the calibration window's fields hold: the state chosen in the list (an index into
/// kCalibrationSteps) and the three values as typed.
struct CalibrationForm {
    int step = 0;
    std::string tokens;
    std::string bet;
    std::string cards;
};

/// What the calibration window does, whichever toolkit draws it: which state it asks for, the
/// capture of the game window (settled once the browser has painted what the companion's own
/// windows covered), the click on the button screen's corner, Undo, Save (only a calibration
/// that reads every capture back as typed), Reset and Restore, and the status line and the
/// list of what no capture showed yet. The front end shows the form, the picture and these
/// texts, hides its own windows while a capture is taken, and grabs on a timer.
class CalibrationWorkflow {
public:
    /// A capture is taken once two grabs of the game window in a row are equal, one grab each
    /// kCaptureGrabIntervalMs, at most kMaxGrabs grabs.
    static constexpr int kCaptureGrabIntervalMs = 60;
    static constexpr int kMaxGrabs = 80;
    static constexpr const char* kMoreAsk =
        "Show more tables, in any phase, until the list below is empty (every rank, suit and "
        "digit seen), capturing each; then press Save.";

    struct Status {
        std::string text;
        bool problem = false;
    };
    enum class Grab { Again, Finished };

    /// `folder`: where the calibration is saved; `inForce` is called after a save, a reset or
    /// a restore with what is in force now (the folder reloaded).
    CalibrationWorkflow(platform::Desktop& desktop, std::filesystem::path folder,
                        std::function<void(const screen::CalibrationLoad&)> inForce);

    /// The step asked for next: an index into kCalibrationSteps, or its size once all were seen.
    int Asked() const { return asked_; }
    /// The instruction for the step asked for.
    const char* Instruction() const;
    const Status& CurrentStatus() const { return status_; }
    /// "ready", "capturing", "corner" (waiting for the click on the box's corner), "saved".
    const std::string& StateName() const { return state_; }
    /// One line per thing no capture showed yet, or the sentence that says nothing is missing.
    std::string MissingText() const;
    const CalibrationSession& Session() const { return session_; }
    const std::filesystem::path& Folder() const { return folder_; }
    /// Whether Restore has a calibration to put back.
    bool CanRestore() const;

    // The capture, in the order the front end calls them.
    /// Capture pressed: checks the typed values, then looks for `gameWindow`. True when the
    /// capture starts; false with the status saying why not.
    bool BeginCapture(const CalibrationForm& form, platform::WindowId gameWindow);
    /// The game window's rectangle of the capture in progress.
    const platform::Rect& CaptureRect() const { return captureRect_; }
    /// Whether a window of the companion shows anywhere over the game window. When it does,
    /// what the screen shows with it is kept, to tell when the browser has painted over it.
    bool GameCovered();
    /// Whether the front end hid windows of its own for this capture.
    void SetOwnWindowsHidden(bool hidden) { ownWindowsHidden_ = hidden; }
    /// One grab of the game window: Again (grab again in kCaptureGrabIntervalMs), or Finished
    /// (show the hidden windows again and call FinishCapture).
    Grab OnGrab();
    /// Ends the capture with the values typed now; the picture to show, when there is one.
    std::optional<platform::Image24> FinishCapture(const CalibrationForm& form);
    /// Adds a captured picture with the values typed now, as a finished capture does (the
    /// button screen waits for the click on its corner). Whether to show the picture.
    bool TakePicture(const platform::Image24& picture, const CalibrationForm& form);
    /// The click on the button screen's corner, in the picture's own pixels.
    void ClickCorner(platform::Point inPicture, const CalibrationForm& form);

    /// Undo last: the waiting button screen, else the last capture.
    void Undo();
    /// Save: false with the status saying why nothing was saved. What the captures do not
    /// teach stays as the folder had it.
    bool Save();
    /// The folder as it was before the last save or reset, in force at once. False with the
    /// status saying why nothing changed.
    bool RestorePrevious();
    /// The question the front end asks before Reset.
    std::string ResetQuestion() const;
    /// Reset to the built-ins, once the player said yes.
    void Reset();

private:
    static TypedValues Typed(const CalibrationForm& form);
    void SetStatus(std::string text, bool problem) { status_ = {std::move(text), problem}; }
    void Added(const TypedValues& typed);
    void InForce(const screen::CalibrationLoad& load);
    bool GrabWindow(platform::Image24& grab) const;

    platform::Desktop& desktop_;
    std::filesystem::path folder_;
    std::function<void(const screen::CalibrationLoad&)> inForce_;
    CalibrationSession session_;
    int asked_ = 0;
    std::string state_ = "ready";
    Status status_;

    // The capture in progress.
    platform::WindowId captureWindow_ = platform::kNoWindow;
    platform::Rect captureRect_{};
    bool ownWindowsHidden_ = false;
    std::optional<platform::Image24> beforeHiding_;
    std::optional<platform::Image24> lastGrab_;
    int grabs_ = 0;
    bool coveredFailure_ = false;
    std::optional<platform::Image24> pendingCorner_;
};

}  // namespace app
