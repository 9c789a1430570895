#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/CompanionView.h"
#include "app/EngineAdapter.h"
#include "app/GameScreenAdapter.h"
#include "app/PlayCycle.h"
#include "coach/GameReturns.h"
#include "coach/HandRecorder.h"
#include "coach/HistoryWorker.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/ScreenReadings.h"
#include "input/Mouse.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/TimerHost.h"
#include "screen/CalibrationFiles.h"
#include "screen/GameScreen.h"
#include "screen/PlayState.h"

namespace ticker {
class StatusBarTicker;
}

namespace app {

/// What the companion does, whichever front end draws it: it owns the engine, the screen
/// reader and the play cycle with its statistics, records the hands played for the Coach,
/// runs the news ticker, carries out every command and says which are enabled, and tells the
/// user what needs telling. The front end (CompanionView) draws and forwards the user's
/// input: a button press is OnCommand, a timer tick is OnTimer.
///
/// Every method runs on the front end's main thread; reports from the history's and the
/// game returns' threads come back to it through CompanionView::Post.
class Companion {
public:
    /// What the companion runs on; everything must outlive it.
    struct Services {
        platform::Desktop& desktop;
        platform::Clock& clock;
        platform::TimerHost& timers;
        config::Settings& settings;
        screen::PlayState& playState;
        CompanionView& view;
        HelpPort& help;
        /// Whether the news ticker starts (the real program); tests leave it out.
        bool startTicker = true;
        /// The ticker file's address; the maker's endpoint unless a test names a loopback one.
        std::string tickerUrl;
        /// The settings file; empty: its usual place (config::SettingsFilePath).
        std::filesystem::path settingsFile;
        /// The hand history's database; empty keeps no history.
        std::filesystem::path handHistory;
        /// The calibration folder loaded at start-up, where the calibration window saves;
        /// empty: there is no data folder and calibration says so.
        std::filesystem::path calibrationFolder;
        /// WAYLAND_DISPLAY at start-up; empty outside a Wayland session.
        std::string waylandDisplay;
        /// How the whole game's returns are worked out for the Coach; empty: exactly.
        coach::GameReturnsComputation gameReturns;
        /// The engine's and the reader's random numbers; empty: std::rand, seeded by
        /// LoadSettings from the time.
        std::function<int()> random;
    };

    explicit Companion(Services services);
    /// The threads that report to the view end first: a computation of the game's returns is
    /// stopped, the history's thread stores what is left.
    ~Companion();
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    /// Start-up, before the window is laid out: the random seed, the settings and the pay
    /// table, always-on-top, the start-up sound.
    void LoadSettings();
    /// The end of start-up: the news ticker (unless Control is held), the hand history, the
    /// play cycle's first timers. No play code runs before this.
    void Start();

    /// A command from a button or a menu.
    void OnCommand(Command command);
    /// How the command's control is shown now.
    CommandState State(Command command) const;
    /// The main window's timer handler (the companion installs it on the timer host); ids it
    /// does not know are ignored.
    void OnTimer(unsigned timerId);
    /// The main window was minimised: with MinimizeToTray it goes to the tray shortly.
    void OnMinimized();

    // The calibration window's part.
    /// The game window as the reader finds it now, looking for one first if it has none;
    /// platform::kNoWindow when there is none.
    platform::WindowId FindGameWindow();
    /// A calibration was saved or reset: `load` is what is in force now.
    void OnCalibrationInForce(const screen::CalibrationLoad& load);
    const std::filesystem::path& CalibrationFolder() const {
        return services_.calibrationFolder;
    }

    // The Coach window's part.
    /// Writes the history as CSV on the history's thread; `done` gets the error or "" on the
    /// main thread. Without a history it answers at once that none is kept.
    void ExportHistory(const std::filesystem::path& file,
                       std::function<void(const std::string& error)> done);
    /// When this run began: the Coach's "this session" counts the hands from then on.
    std::int64_t SessionStart() const { return sessionStart_; }
    /// Why hands are not being stored right now; empty while they are.
    const std::string& HistoryProblem() const { return historyProblem_; }
    bool KeepsHistory() const { return historyWorker_ != nullptr; }

    PlayCycle& Cycle() { return playCycle_; }
    const PlayCycle& Cycle() const { return playCycle_; }
    const Statistics& Stats() const { return playCycle_.statistics(); }
    /// Clicks the click gate refused during this run, by reason.
    const input::RefusalTally& RefusedClicks() const { return mouse_.Refusals(); }
    engine::Engine& Engine() { return engine_; }
    const screen::GameScreen& Screen() const { return screen_; }
    /// The news ticker while it runs; nullptr when start-up left it out.
    const ticker::StatusBarTicker* Ticker() const { return ticker_.get(); }
    /// Whether this run has told the user how to start the browser under XWayland.
    bool XWaylandNoticeShown() const { return xwaylandNoticeShown_; }
    std::filesystem::path SettingsFile() const;

    static constexpr const char* kCoachTitle = "Coach";
    static constexpr const char* kCalibrationTitle = "Calibrate for the live game";
    static constexpr const char* kNoHistoryText =
        "No hand history is kept: there is no data folder (set HOME or XDG_DATA_HOME).";
    static constexpr const char* kNoCalibrationFolderText =
        "There is no data folder to keep a calibration in: set HOME or XDG_DATA_HOME.";

private:
    void OpenCoach();
    void OpenCalibration();
    void ApplySettings();
    void StartTicker();
    void OpenHandHistory();
    /// Follows the hands played through the states the play cycle reads.
    void ObserveHand(const screen::GameStateString& state, bool autoPlay);
    /// Why hands are not being stored (empty: they are again), on the main thread.
    void OnHistoryProblem(const std::string& problem);
    void ShowNoticesIfDue();
    int Random() const;

    Services services_;
    engine::ScreenReadings readings_;
    input::Mouse mouse_;
    engine::Engine engine_;
    screen::GameScreen screen_;
    EngineAdapter engineAdapter_;
    GameScreenAdapter screenAdapter_;
    PlayCycle playCycle_;

    std::unique_ptr<ticker::StatusBarTicker> ticker_;
    bool xwaylandNoticeShown_ = false;
    bool noInputNoticeShown_ = false;
    /// The pay table the hands are valued with and the best hold is chosen for: the settings
    /// file's [PAYTABLE] section, read at start-up.
    engine::PayTable payTable_;
    /// Values and stores the hands off this thread; none when no history is kept.
    std::unique_ptr<coach::HistoryWorker> historyWorker_;
    std::string historyProblem_;
    coach::HandRecorder recorder_;
    std::int64_t sessionStart_ = 0;
    /// Works out what each strategy returns over the whole game, off this thread, once the
    /// Coach window first asks; none before.
    std::unique_ptr<coach::GameReturnsWorker> gameReturns_;
    coach::Observation::Phase lastPhase_ = coach::Observation::Phase::Other;
    std::optional<int> phaseTokens_;
};

}  // namespace app
