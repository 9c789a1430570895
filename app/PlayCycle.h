#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "app/PlayPorts.h"
#include "screen/PlayState.h"
#include "app/Statistics.h"
#include "config/Settings.h"
#include "input/Mouse.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/TimerHost.h"

namespace app {

/// The status texts of line 0.
namespace status {
inline constexpr const char* kGameNotFound = "Game Not Found";
inline constexpr const char* kSearching = "Searching for game area";
inline constexpr const char* kSearchingZoomPending = "searching for game area";
inline constexpr const char* kThinking = "Thinking...";
inline constexpr const char* kPlaying = "Playing...";
inline constexpr const char* kMonitoring = "Monitoring game...";
}  // namespace status

/// The timer-driven heart of the main window: watching the game, playing it, waiting for the
/// engine, keeping the game in front, the elapsed-time line and the play-time limit, plus the
/// four commands that start and stop it. Every method runs on the main thread.
///
/// Each handler kills its own timer first and re-arms it last, so a slow read never lets
/// ticks queue up behind it.
class PlayCycle {
public:
    struct Ports {
        ScreenReaderPort& screen;
        EnginePort& engine;
        DisplayPort& display;
        MainWindowPort& window;
    };
    struct Platform {
        platform::Desktop& desktop;
        platform::TimerHost& timers;
        platform::Clock& clock;
        input::Mouse& mouse;
    };

    PlayCycle(Ports ports, Platform platform, config::Settings& settings, screen::PlayState& playState);

    /// The end of start-up: status lines 2-4, stepReady, clockEnabled, the monitor and
    /// clock-enable timers. No play code runs before this.
    void Start();

    /// The main window's timer handler; ids it does not know are ignored.
    void OnTimer(unsigned timerId);

    // The commands.
    void ShowHint();
    void PlayHint();
    void ToggleAutoPlay();
    void ToggleCollapse();

    /// Arms the play-time timer for the PlayTime setting, or kills it for "Never Stop".
    void SetPlayTimeLimit();

    Statistics& statistics() { return statistics_; }
    const Statistics& statistics() const { return statistics_; }
    bool stepReady() const { return stepReady_; }
    bool clockEnabled() const { return clockEnabled_; }
    bool expanded() const { return expanded_; }
    bool foregroundGrace() const { return foregroundGrace_; }

    /// Helper-library dialog whose presence pauses screen reading.
    static constexpr const char* kBugReportClass = "libBRDlg";
    static constexpr const char* kBugReportTitle = "Send Bug Report";
    /// How far the Collapse/Expand command moves the buttons and the window's bottom edge.
    static constexpr int kCollapseOffsetPx = 232;
    /// Mouse-hold stop: held this long without moving more than kHoldRadiusPx.
    static constexpr std::uint32_t kHoldStopMs = 3000;
    static constexpr float kHoldRadiusPx = 15.0f;
    /// Play Hint gives up this long after it was pressed.
    static constexpr std::uint32_t kSingleMoveGiveUpMs = 3000;
    /// Switching AutoPlay on moves the cursor this far up, off the button just pressed.
    static constexpr int kCursorLiftPx = 25;

    /// Called with every game state the cycle reads, by the monitor and the AutoPlay ticks
    /// alike, and whether AutoPlay was on; for watchers that keep their own account of the
    /// hands played. It must not act on the game.
    using StateObserver = std::function<void(const screen::GameStateString& state, bool autoPlay)>;
    void SetStateObserver(StateObserver observer) { stateObserver_ = std::move(observer); }

private:
    void OnMonitorTimer();
    void OnAutoPlayTimer();
    void OnStepWaitTimer();
    void OnHintWaitTimer();
    void OnForegroundTimer();
    void OnClockTimer();
    void OnClockEnableTimer();
    void OnPlayTimeTimer();
    void OnTrayTimer();

    void MonitorStep();
    void AutoPlayStep();
    void CheckMouseHold();

    bool BugReportDialogOpen() const;
    unsigned AutoPlayPeriodMs() const;
    std::uint32_t Now() const { return clock_.TickCountMs(); }
    bool HasClickPoint() const;

    ScreenReaderPort& screen_;
    EnginePort& engine_;
    DisplayPort& display_;
    MainWindowPort& window_;
    platform::Desktop& desktop_;
    platform::TimerHost& timers_;
    platform::Clock& clock_;
    input::Mouse& mouse_;
    config::Settings& settings_;
    screen::PlayState& playState_;
    Statistics statistics_;

    bool stepReady_ = true;
    bool clockEnabled_ = false;
    bool expanded_ = true;
    platform::LocalDateTime autoPlayStart_{};

    // Mouse-hold detector of the AutoPlay timer.
    bool holdStarted_ = false;
    platform::Point holdAnchor_{};
    std::uint32_t holdSince_ = 0;

    bool foregroundGrace_ = false;
    StateObserver stateObserver_;
};

/// "%H:%M:%S" of an elapsed time; the hours wrap to 00 after a day.
std::string FormatElapsed(std::int64_t seconds);

/// PlayTime index of "Never Stop".
inline constexpr std::int32_t kNeverStop = 6;
/// The play-time timer's period for a PlayTime index 0..5; 0 for any other value.
unsigned PlayTimeLimitMs(std::int32_t playTime);

}  // namespace app
