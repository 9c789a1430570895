#include "app/PlayCycle.h"

#include <array>
#include <cstdio>

#include "app/TimerIds.h"
#include "input/WindowPoints.h"

namespace app {

namespace {

constexpr std::array<unsigned, 6> kPlayTimeLimitsMs = {
    3600000u, 7200000u, 14400000u, 28800000u, 57600000u, 86400000u};

}  // namespace

std::string FormatElapsed(std::int64_t seconds) {
    // A clock set back must not print a negative time of day.
    std::int64_t ofDay = seconds % 86400;
    if (ofDay < 0) {
        ofDay += 86400;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(ofDay / 3600),
                  static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60));
    return text;
}

unsigned PlayTimeLimitMs(std::int32_t playTime) {
    if (playTime < 0 || playTime >= static_cast<std::int32_t>(kPlayTimeLimitsMs.size())) {
        return 0;
    }
    return kPlayTimeLimitsMs[static_cast<std::size_t>(playTime)];
}

PlayCycle::PlayCycle(Ports ports, Platform platform, config::Settings& settings,
                     screen::PlayState& playState)
    : screen_(ports.screen),
      engine_(ports.engine),
      display_(ports.display),
      window_(ports.window),
      desktop_(platform.desktop),
      timers_(platform.timers),
      clock_(platform.clock),
      mouse_(platform.mouse),
      settings_(settings),
      playState_(playState),
      statistics_(ports.screen, playState, ports.window) {}

void PlayCycle::Start() {
    clockEnabled_ = false;
    stepReady_ = true;
    window_.SetText(2, "Games: 0");
    window_.SetText(3, "Best: 0");
    window_.SetText(4, "Tokens: 0");
    timers_.Arm(kMonitorTimer, kMonitorPeriodMs);
    timers_.Arm(kClockEnableTimer, kClockEnableDelayMs);
}

void PlayCycle::OnTimer(unsigned timerId) {
    switch (timerId) {
        case kTrayTimer: OnTrayTimer(); break;
        case kMonitorTimer: OnMonitorTimer(); break;
        case kAutoPlayTimer: OnAutoPlayTimer(); break;
        case kPlayTimeTimer: OnPlayTimeTimer(); break;
        case kClockTimer: OnClockTimer(); break;
        case kClockEnableTimer: OnClockEnableTimer(); break;
        case kForegroundTimer: OnForegroundTimer(); break;
        case kHintWaitTimer: OnHintWaitTimer(); break;
        case kStepWaitTimer: OnStepWaitTimer(); break;
        default: break;
    }
}

// --- monitor timer (104) -------------------------------------------------------------------

void PlayCycle::OnMonitorTimer() {
    timers_.Kill(kMonitorTimer);
    // While the user reports a bug, reading pauses and the status text stays as it was.
    if (!BugReportDialogOpen()) {
        if (screen_.IsAreaLocated() || screen_.LocateGameArea()) {
            MonitorStep();
        } else if (!screen_.HasGameWindow()) {
            window_.SetText(0, status::kGameNotFound);
            playState_.gameLostSeen = true;
        } else if (!screen_.IsAreaLocated()) {
            window_.SetText(0, screen_.IsZoomResetPending() ? status::kSearchingZoomPending
                                                            : status::kSearching);
        }
    }
    timers_.Arm(kMonitorTimer, kMonitorPeriodMs);
}

void PlayCycle::MonitorStep() {
    if (!playState_.autoPlay) {
        const screen::GameStateString state = screen_.ReadGameState();
        statistics_.UpdateStatistics(state);
        display_.SetState(state);
        if (stateObserver_) {
            stateObserver_(state, false);
        }
        if (settings_.AlwaysHint) {
            display_.SetMoves(engine_.NextMove(state));
        }
    }
    // With AutoPlay on, the AutoPlay timer does the reading.
    if (engine_.IsThinking()) {
        window_.SetText(0, status::kThinking);
    } else {
        window_.SetText(0, playState_.autoPlay ? status::kPlaying : status::kMonitoring);
    }
}

// --- AutoPlay timer (105) ------------------------------------------------------------------

void PlayCycle::OnAutoPlayTimer() {
    timers_.Kill(kAutoPlayTimer);
    if (stepReady_) {
        AutoPlayStep();
    }
    if (!screen_.HasGameWindow()) {
        // The only caller that may find AutoPlay already off; toggling then would switch it
        // back on, so only a running AutoPlay is switched.
        if (playState_.autoPlay) {
            ToggleAutoPlay();
        }
    }
    CheckMouseHold();
    if (playState_.autoPlay) {
        timers_.Arm(kAutoPlayTimer, AutoPlayPeriodMs());
    }
}

void PlayCycle::CheckMouseHold() {
    if (!holdStarted_) {
        holdStarted_ = true;
        holdSince_ = Now();
    }
    if (mouse_.IsMouseButtonDown(false) && playState_.autoPlay) {
        const platform::Point cursor = desktop_.CursorPos();
        if (input::PointDistance(holdAnchor_.x, holdAnchor_.y, cursor.x, cursor.y) > kHoldRadiusPx) {
            holdAnchor_ = cursor;
            holdSince_ = Now();
        }
        if (Now() - holdSince_ >= kHoldStopMs && !window_.IsAutoPlayButtonAt(cursor)) {
            ToggleAutoPlay();
        }
    } else {
        holdSince_ = Now();
    }
}

void PlayCycle::AutoPlayStep() {
    const screen::GameStateString state = screen_.ReadGameState();
    statistics_.UpdateStatistics(state);
    display_.SetState(state);
    if (stateObserver_) {
        stateObserver_(state, true);
    }
    if (!settings_.AlwaysPlayAgain && state.IsShown(screen::PlayAgain)) {
        ToggleAutoPlay();
        return;
    }
    stepReady_ = false;
    const Move move = engine_.NextMove(state);
    if (engine_.IsThinking()) {
        // stepReady stays false, so AutoPlay ticks skip their step until the wait is over.
        timers_.Arm(kStepWaitTimer, kSolverPollMs);
        return;
    }
    stepReady_ = screen_.PlayClickTargets(move);
    if (playState_.singleMove &&
        (!move.empty() || Now() - playState_.singleMoveStart >= kSingleMoveGiveUpMs)) {
        ToggleAutoPlay();
    }
}

// --- step-wait (112) and hint-wait (110) timers --------------------------------------------

void PlayCycle::OnStepWaitTimer() {
    if (engine_.IsThinking()) {
        return;  // stays armed: polled again in 20 ms
    }
    timers_.Kill(kStepWaitTimer);
    const Move move{screen::kEngineClickPoint};
    (void)screen_.ReadGameState();  // re-locates the game area before the click
    if (HasClickPoint()) {
        if (playState_.autoPlay) {
            (void)screen_.PlayClickTargets(move);
        }
        if (playState_.singleMove) {
            ToggleAutoPlay();
        }
    }
    stepReady_ = true;
    if (playState_.autoPlay) {
        timers_.Arm(kAutoPlayTimer, AutoPlayPeriodMs());
    }
}

void PlayCycle::OnHintWaitTimer() {
    if (engine_.IsThinking()) {
        return;
    }
    timers_.Kill(kHintWaitTimer);
    const Move move{screen::kEngineClickPoint};
    const screen::GameStateString state = screen_.ReadGameState();
    if (HasClickPoint()) {
        display_.SetState(state);
        display_.SetMoves(move);
    }
}

// --- foreground (109), clock (107, 108), play-time (106), tray (103) -----------------------

void PlayCycle::OnForegroundTimer() {
    timers_.Kill(kForegroundTimer);
    if (screen_.IsGameForeground() || mouse_.IsMouseButtonDown(false)) {
        timers_.Arm(kForegroundTimer, kForegroundPeriodMs);
    } else if (!foregroundGrace_) {
        // The game window gets three seconds to come back by itself.
        foregroundGrace_ = true;
        timers_.Arm(kForegroundTimer, kForegroundGraceMs);
    } else {
        screen_.BringGameToFront();
        foregroundGrace_ = false;
        timers_.Arm(kForegroundTimer, kForegroundPeriodMs);
    }
}

void PlayCycle::OnClockTimer() {
    // Periodic: stays armed while AutoPlay runs.
    if (!clockEnabled_) {
        return;
    }
    const std::int64_t elapsed = platform::ToSecondsSinceEpoch(clock_.LocalNow()) -
                                 platform::ToSecondsSinceEpoch(autoPlayStart_);
    window_.SetText(1, FormatElapsed(elapsed));
}

void PlayCycle::OnClockEnableTimer() {
    timers_.Kill(kClockEnableTimer);
    clockEnabled_ = true;
}

void PlayCycle::OnPlayTimeTimer() {
    timers_.Kill(kPlayTimeTimer);
    // In memory only: AutoPlay stops at the end of the hand now being played.
    settings_.AlwaysPlayAgain = false;
}

void PlayCycle::OnTrayTimer() {
    timers_.Kill(kTrayTimer);
    window_.HideToTray();
}

// --- commands ------------------------------------------------------------------------------

void PlayCycle::ShowHint() {
    if (!screen_.IsAreaLocated() || playState_.autoPlay || !stepReady_) {
        return;
    }
    const screen::GameStateString state = screen_.ReadGameState();
    display_.SetState(state);
    statistics_.UpdateStatistics(state);
    const Move move = engine_.NextMove(state);
    if (engine_.IsThinking()) {
        timers_.Arm(kHintWaitTimer, kSolverPollMs);
    } else {
        display_.SetMoves(move);
    }
}

void PlayCycle::PlayHint() {
    if (!screen_.IsAreaLocated() || playState_.autoPlay || !stepReady_) {
        return;
    }
    playState_.singleMoveStart = Now();
    playState_.singleMove = true;
    ToggleAutoPlay();
}

void PlayCycle::ToggleAutoPlay() {
    if (!playState_.autoPlay && !screen_.LocateGameArea()) {
        return;
    }
    playState_.autoPlay = !playState_.autoPlay;
    const bool on = playState_.autoPlay;

    if (on && !playState_.singleMove) {
        // Off the button just pressed, so the pointer does not cover the game.
        const platform::Point cursor = desktop_.CursorPos();
        mouse_.MoveMouseTo(cursor.x, cursor.y - kCursorLiftPx);
    }
    if (!on) {
        playState_.singleMove = false;
    }
    if (on) {
        timers_.Arm(kAutoPlayTimer, kAutoPlayFirstStepMs);
        SetPlayTimeLimit();
        autoPlayStart_ = clock_.LocalNow();
        timers_.Arm(kClockTimer, kClockPeriodMs);
    } else {
        timers_.Kill(kAutoPlayTimer);
        timers_.Kill(kPlayTimeTimer);
        timers_.Kill(kClockTimer);
    }
    // A play-time limit always comes with automatic replay; this restores what the limit's
    // expiry cleared.
    if (settings_.PlayTime < kNeverStop && !settings_.AlwaysPlayAgain) {
        settings_.AlwaysPlayAgain = true;
    }
    if (on) {
        if (!screen_.IsGameForeground()) {
            screen_.BringGameToFront();
        }
        timers_.Arm(kForegroundTimer, kForegroundPeriodMs);
    } else {
        timers_.Kill(kForegroundTimer);
    }
    window_.SetAutoPlayLook(on);
}

void PlayCycle::ToggleCollapse() {
    if (expanded_) {
        window_.SetDisplayVisible(false);
        window_.ShiftButtonsAndBottom(-kCollapseOffsetPx);
        window_.SetShowHintEnabled(false);
        window_.SetCollapseText("Expand");
        expanded_ = false;
    } else {
        window_.SetDisplayVisible(true);
        window_.ShiftButtonsAndBottom(kCollapseOffsetPx);
        window_.SetShowHintEnabled(!playState_.autoPlay);
        window_.SetCollapseText("Collapse");
        expanded_ = true;
    }
    window_.SetCollapseLook(expanded_);
}

void PlayCycle::SetPlayTimeLimit() {
    if (settings_.PlayTime == kNeverStop) {
        timers_.Kill(kPlayTimeTimer);
        return;
    }
    const unsigned periodMs = PlayTimeLimitMs(settings_.PlayTime);
    if (periodMs != 0) {
        timers_.Arm(kPlayTimeTimer, periodMs);
    }
}

// --- helpers -------------------------------------------------------------------------------

bool PlayCycle::BugReportDialogOpen() const {
    for (platform::WindowId window : desktop_.TopLevelWindows()) {
        if (desktop_.ClassName(window) == kBugReportClass &&
            desktop_.Title(window) == kBugReportTitle) {
            return true;
        }
    }
    return false;
}

unsigned PlayCycle::AutoPlayPeriodMs() const {
    return static_cast<unsigned>(settings_.PlaySpeed) * kPlaySpeedUnitMs;
}

bool PlayCycle::HasClickPoint() const {
    const platform::Point point = engine_.ClickPoint();
    return point.x >= 0 && point.y >= 0;
}

}  // namespace app
