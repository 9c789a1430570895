#include "app/CalibrationWorkflow.h"

#include <algorithm>
#include <utility>

namespace app {

namespace {

constexpr int kStepCount = static_cast<int>(kCalibrationSteps.size());

bool SameImage(const platform::Image24& a, const platform::Image24& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

}  // namespace

CalibrationWorkflow::CalibrationWorkflow(
    platform::Desktop& desktop, std::filesystem::path folder,
    std::function<void(const screen::CalibrationLoad&)> inForce)
    : desktop_(desktop), folder_(std::move(folder)), inForce_(std::move(inForce)) {
    SetStatus("The calibration is saved in " + folder_.string() + ".", false);
}

const char* CalibrationWorkflow::Instruction() const {
    return asked_ < kStepCount ? kCalibrationSteps[asked_].ask : kMoreAsk;
}

bool CalibrationWorkflow::CanRestore() const { return screen::HasPreviousCalibration(folder_); }

TypedValues CalibrationWorkflow::Typed(const CalibrationForm& form) {
    const CalibrationStep& step = kCalibrationSteps[std::clamp(form.step, 0, kStepCount - 1)];
    TypedValues typed;
    typed.kind = step.kind;
    typed.phase = step.phase;
    typed.tokens = form.tokens;
    typed.bet = form.bet;
    typed.cards = form.cards;
    return typed;
}

std::string CalibrationWorkflow::MissingText() const {
    const std::vector<std::string> missing = session_.Missing();
    if (missing.empty()) {
        return "Nothing: every picture, rank and digit was seen. Press Save.";
    }
    std::string text;
    for (const std::string& line : missing) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

bool CalibrationWorkflow::BeginCapture(const CalibrationForm& form,
                                       platform::WindowId gameWindow) {
    if (state_ == "capturing") {
        return false;
    }
    // The typed values first: a mistake there needs no capture.
    TypedValues typed = Typed(form);
    if (typed.kind == screen::ScreenKind::ButtonScreen) {
        typed.corner = platform::Point{0, 0};
    }
    screen::CaptureTruth truth;
    std::string error;
    if (!TruthFromTyped(typed, truth, error)) {
        SetStatus(error, true);
        return false;
    }
    captureWindow_ = gameWindow;
    const auto outer = captureWindow_ != platform::kNoWindow ? desktop_.OuterRect(captureWindow_)
                                                             : std::nullopt;
    if (!outer) {
        SetStatus("The game window is not found: open the game in the browser (at 100 % zoom) "
                  "and press Capture again.",
                  true);
        return false;
    }
    captureRect_ = *outer;
    pendingCorner_.reset();
    beforeHiding_.reset();
    ownWindowsHidden_ = false;
    state_ = "capturing";
    lastGrab_.reset();
    grabs_ = 0;
    SetStatus("Capturing the game window...", false);
    return true;
}

bool CalibrationWorkflow::GameCovered() {
    // A grid of points over the game window, every 32 pixels: a window of the companion that
    // shows anywhere over it shows at one of them (each is far larger).
    constexpr int kStep = 32;
    const platform::Rect& game = captureRect_;
    for (int y = game.top; y < game.bottom; y += kStep) {
        for (int x = game.left; x < game.right; x += kStep) {
            const platform::WindowId at = desktop_.WindowAt({x, y});
            if (at != platform::kNoWindow && desktop_.IsOwnWindow(at)) {
                // What the screen shows with them, to see when the browser has painted over.
                platform::Image24 before;
                if (GrabWindow(before)) {
                    beforeHiding_ = std::move(before);
                }
                return true;
            }
        }
    }
    return false;
}

bool CalibrationWorkflow::GrabWindow(platform::Image24& grab) const {
    const auto outer = desktop_.OuterRect(captureWindow_);
    // The window's outer rectangle taken inclusive, as the reader captures it.
    return outer && desktop_.CaptureWindow(captureWindow_, {outer->left, outer->top},
                                           outer->right - outer->left + 1,
                                           outer->bottom - outer->top + 1, grab);
}

CalibrationWorkflow::Grab CalibrationWorkflow::OnGrab() {
    platform::Image24 grab;
    if (!GrabWindow(grab)) {
        lastGrab_.reset();
        return Grab::Finished;
    }
    ++grabs_;
    // Settled: two grabs in a row alike and, when windows of the companion were hidden, the
    // browser has painted where they were (the screen no longer shows what it showed with
    // them).
    const bool repainted = !ownWindowsHidden_ || !beforeHiding_ || !SameImage(*beforeHiding_, grab);
    const bool settled = repainted && lastGrab_ && SameImage(*lastGrab_, grab);
    lastGrab_ = std::move(grab);
    if (settled) {
        return Grab::Finished;
    }
    if (grabs_ >= kMaxGrabs) {
        // A game that never rests is taken as it is last (the read-back checks it); a screen
        // that still shows the companion's windows is not.
        if (!repainted) {
            lastGrab_.reset();
            coveredFailure_ = true;
        }
        return Grab::Finished;
    }
    return Grab::Again;
}

std::optional<platform::Image24> CalibrationWorkflow::FinishCapture(const CalibrationForm& form) {
    beforeHiding_.reset();
    ownWindowsHidden_ = false;
    state_ = "ready";
    if (!lastGrab_) {
        SetStatus(coveredFailure_
                      ? "The game window was not shown again where this window covered it; move "
                        "this window off the game and press Capture again."
                      : "The game window could not be captured (it was closed or moved off the "
                        "screen).",
                  true);
        coveredFailure_ = false;
        return std::nullopt;
    }
    platform::Image24 picture = std::move(*lastGrab_);
    lastGrab_.reset();
    if (!TakePicture(picture, form)) {
        return std::nullopt;
    }
    return picture;
}

bool CalibrationWorkflow::TakePicture(const platform::Image24& picture,
                                      const CalibrationForm& form) {
    const TypedValues typed = Typed(form);
    if (typed.kind == screen::ScreenKind::ButtonScreen) {
        pendingCorner_ = picture;
        state_ = "corner";
        SetStatus("Click the top-left corner of the box in the picture above.", false);
        return true;
    }
    std::string error;
    if (!session_.Add(picture, typed, error)) {
        SetStatus("Not kept: " + error, true);
        return false;
    }
    Added(typed);
    return true;
}

void CalibrationWorkflow::ClickCorner(platform::Point inPicture, const CalibrationForm& form) {
    if (!pendingCorner_) {
        return;
    }
    TypedValues typed = Typed(form);
    typed.kind = screen::ScreenKind::ButtonScreen;
    typed.corner = inPicture;
    std::string error;
    const bool added = session_.Add(*pendingCorner_, typed, error);
    pendingCorner_.reset();
    state_ = "ready";
    if (!added) {
        SetStatus("Not kept: " + error +
                      " Capture the button screen again and click nearer the box's corner.",
                  true);
        return;
    }
    Added(typed);
}

void CalibrationWorkflow::Added(const TypedValues& typed) {
    SetStatus("Capture " + std::to_string(session_.Count()) + " kept: " + session_.LastSummary(),
              false);
    // The next state is asked for once the one asked for was shown.
    if (asked_ < kStepCount && typed.kind == kCalibrationSteps[asked_].kind &&
        typed.phase == kCalibrationSteps[asked_].phase) {
        ++asked_;
    }
}

void CalibrationWorkflow::Undo() {
    if (pendingCorner_) {
        pendingCorner_.reset();
        state_ = "ready";
        SetStatus("The button screen's capture was dropped.", false);
        return;
    }
    if (session_.Count() == 0) {
        return;
    }
    session_.RemoveLast();
    SetStatus("The last capture was dropped; " + std::to_string(session_.Count()) + " kept.",
              false);
}

void CalibrationWorkflow::InForce(const screen::CalibrationLoad& load) {
    if (inForce_) {
        inForce_(load);
    }
}

bool CalibrationWorkflow::Save() {
    if (session_.Count() == 0) {
        SetStatus("Nothing to save: capture the game first.", true);
        return false;
    }
    // What the folder holds stays unless these captures teach it anew (Reset starts afresh).
    screen::CalibrationSet saved;
    screen::ReadCalibration(folder_, saved);
    screen::CalibrationSet set;
    std::vector<std::string> disagreements;
    if (!session_.Finish(saved, set, disagreements)) {
        std::string text =
            "Nothing saved: the new pictures and fonts do not read every capture back as typed:";
        for (const std::string& line : disagreements) {
            text += "\n" + line;
        }
        SetStatus(text, true);
        return false;
    }
    std::string error;
    if (!screen::SaveCalibration(folder_, set, error)) {
        SetStatus("Nothing saved: " + error, true);
        return false;
    }
    // What is in force is what the folder gives, checked as at start-up.
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    InForce(load);
    state_ = "saved";
    std::string text = "Saved to " + folder_.string() + " and in force: " + load.Summary() + ".";
    for (const std::string& problem : load.problems) {
        text += "\n" + problem;
    }
    SetStatus(text, !load.problems.empty());
    return load.problems.empty();
}

bool CalibrationWorkflow::RestorePrevious() {
    int restored = 0;
    std::string error;
    const bool ok = screen::RestorePreviousCalibration(folder_, restored, error);
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    InForce(load);
    state_ = "ready";
    SetStatus(ok ? "The previous calibration is back in force: " + load.Summary() +
                       ". Restore again to undo this."
                 : "Nothing restored: " + error,
              !ok);
    return ok;
}

std::string CalibrationWorkflow::ResetQuestion() const {
    return "Remove the calibration in " + folder_.string() +
           " and go back to the built-in pictures and fonts?";
}

void CalibrationWorkflow::Reset() {
    int removed = 0;
    std::string error;
    const bool ok = screen::RemoveCalibration(folder_, removed, error);
    const screen::CalibrationLoad load = screen::LoadCalibration(folder_);
    InForce(load);
    state_ = "ready";
    SetStatus(ok ? std::to_string(removed) +
                       " calibration files removed; the built-in pictures and fonts are in "
                       "force (Restore puts them back)."
                 : "The calibration could not be removed: " + error,
              !ok);
}

}  // namespace app
