#pragma once

#include <QIcon>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/EngineAdapter.h"
#include "app/GameScreenAdapter.h"
#include "app/PlayCycle.h"
#include "app/PlayPorts.h"
#include "screen/PlayState.h"
#include "app/qt/GameScreenPictures.h"
#include "app/qt/QtTimerHost.h"
#include "coach/GameReturns.h"
#include "coach/HandHistory.h"
#include "coach/HandRecorder.h"
#include "coach/HistoryWorker.h"
#include "config/Settings.h"
#include "engine/Engine.h"
#include "engine/ScreenReadings.h"
#include "input/Mouse.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "screen/GameScreen.h"
#include "ui/CSkinDialog.h"
#include "ui/ZindleDisplay.h"

class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QSoundEffect;

namespace ticker {
class StatusBarTicker;
class QtTickerWindowHost;
}  // namespace ticker

namespace app {

class CCoachDlg;
class CCalibrationDlg;

/// Control ids of the main dialog that code refers to.
enum MainControlId : int {
    kAutoPlayControl = 1003,
    kShowHintControl = 1004,
    kPlayHintControl = 1005,
    kCollapseControl = 1006,
    kDisplayControl = 1009,
    kTickerControl = 1010,
};

/// The main window: the skinned dialog with the hint display, the four commands, the menus,
/// the notification-area icon and the play cycle behind them. It owns the engine, the screen
/// reader and the display for its whole life.
class CBaseTemplateDlg : public ui::CSkinDialog, private MainWindowPort, private DisplayPort {
public:
    static constexpr const char* kTitle = "Runevault Zindle 3.0 - Vexa version";
    static constexpr const char* kTrayTip = "Runevault Zindle";
    static constexpr int kSkinBitmap = 156;
    static constexpr int kMainIcon = 128;
    static constexpr int kPlayIcon = 133;
    static constexpr int kBrowseIcon = 134;

    /// What the window runs on; everything must outlive it.
    struct Services {
        platform::Desktop& desktop;
        platform::Clock& clock;
        config::Settings& settings;
        screen::PlayState& playState;
        /// Where the ticker starts (the real program); empty leaves the ticker out.
        bool startTicker = true;
        /// The ticker file's address; the maker's endpoint unless a test names a loopback one.
        std::string tickerUrl;
        /// The settings file; empty: its usual place (config::SettingsFilePath).
        std::filesystem::path settingsFile;
        /// The hand history's database; empty keeps no history (tests). The program passes
        /// `hands.db` in the user's data folder.
        std::filesystem::path handHistory;
        /// The calibration folder the companion loaded at start-up, where the calibration
        /// dialog saves; empty: the dialog says there is no data folder.
        std::filesystem::path calibrationFolder;
        /// The calibration dialog's layout file for a program that drives it; empty: none.
        std::filesystem::path calibrationLayout;
    };

    explicit CBaseTemplateDlg(Services services, QWidget* parent = nullptr);
    ~CBaseTemplateDlg() override;

    /// The dialog initialisation, in its fixed order; call once before exec(). True.
    bool OnInitDialog();

    // The commands.
    void OnOptions();
    void OnRoom(const char* tab);
    void OnAbout();
    /// The Coach window over the hand history, or a message why there is none.
    void OnCoach();
    /// The calibration dialog (AutoPlay stops while the game is being shown to it).
    void OnCalibrate();
    CCalibrationDlg* Calibration() const;
    void OnRestore();

    PlayCycle& Cycle() { return playCycle_; }
    /// Clicks the click gate refused during this run, by reason.
    const input::RefusalTally& RefusedClicks() const { return mouse_.Refusals(); }
    ui::ZindleDisplay& Display() { return display_; }
    QtTimerHost& Timers() { return timers_; }
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    /// The news ticker while it runs; nullptr when start-up left it out (Control held).
    const ticker::StatusBarTicker* Ticker() const { return ticker_.get(); }
    /// Whether this run has told the user how to start the browser under XWayland.
    bool XWaylandNoticeShown() const { return xwaylandNoticeShown_; }
    ui::CBitmapBtn& Button(MainControlId id);
    /// Where the window draws its four buttons, for a program that presses them as a user
    /// would: a line "window WIDTH HEIGHT", then one line "NAME LEFT TOP WIDTH HEIGHT" per
    /// button (show_hint, play_hint, autoplay, collapse), then one per menu title the menu
    /// bar shows (menu_options, menu_rooms, menu_help), in pixels of the top-level window
    /// (menu bar included) at the time of the call.
    std::string ButtonLayout() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// Enter and Return press the default button, Show Hint; the buttons take no focus, so
    /// it is the one a dialog's Enter reaches.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // MainWindowPort
    void SetText(int line, const std::string& text) override;
    void SetAutoPlayLook(bool running) override;
    bool IsAutoPlayButtonAt(platform::Point screen) const override;
    void HideToTray() override;
    void SetDisplayVisible(bool visible) override;
    void ShiftButtonsAndBottom(int dy) override;
    void SetShowHintEnabled(bool enabled) override;
    void SetCollapseText(const std::string& text) override;
    void SetCollapseLook(bool expanded) override;
    // DisplayPort
    void SetState(const screen::GameStateString& state) override;
    void SetMoves(const Move& move) override;

    void BuildMenus();
    void LayOutControls();
    void AdaptToScreenDpi();
    void StartTicker();
    void OpenHandHistory();
    /// Follows the hands played through the states the play cycle reads.
    void ObserveHand(const screen::GameStateString& state, bool autoPlay);
    /// A hand valued on the history's thread, now on this one.
    void OnHandValued(const coach::HandRecord& hand);
    /// Why hands are not being stored (empty: they are again), now on this thread.
    void OnHistoryProblem(const std::string& problem);
    void ApplyAlwaysOnTop();
    void PlayStartSound();
    void RemoveTrayIcon();
    void PumpMessages();
    void ShowXWaylandNoticeIfDue();
    /// One line on stderr and a tray message, for the notices above.
    void ShowNotice(const char* title, const char* text);
    std::filesystem::path SettingsFile() const;

    Services services_;
    engine::ScreenReadings readings_;
    input::Mouse mouse_;
    engine::Engine engine_;
    screen::GameScreen screen_;
    EngineAdapter engineAdapter_;
    GameScreenAdapter screenAdapter_;
    GameScreenPictures pictures_;
    ui::ZindleDisplay display_;
    QtTimerHost timers_;
    PlayCycle playCycle_;

    QIcon mainIcon_;
    QIcon playIcon_;
    QIcon browseIcon_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* tickerAnchor_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QSoundEffect* startSound_ = nullptr;
    std::unique_ptr<ticker::StatusBarTicker> ticker_;
    std::shared_ptr<ticker::QtTickerWindowHost> tickerHost_;
    bool pumping_ = false;
    /// WAYLAND_DISPLAY at start-up; empty outside a Wayland session.
    std::string waylandDisplay_;
    bool xwaylandNoticeShown_ = false;
    bool noInputNoticeShown_ = false;
    /// Values and stores the hands off this thread; none when no history is kept.
    std::unique_ptr<coach::HistoryWorker> historyWorker_;
    /// Why hands are not being stored right now; empty while they are.
    std::string historyProblem_;
    coach::HandRecorder recorder_;
    std::int64_t sessionStart_ = 0;
    /// The pay table the hands are valued with and the best hold is chosen for: the settings
    /// file's [PAYTABLE] section, read at start-up.
    engine::PayTable payTable_;
    /// Works out what each strategy returns over the whole game, off this thread, once the
    /// Coach window first asks; none before.
    std::unique_ptr<coach::GameReturnsWorker> gameReturns_;
    QPointer<CCoachDlg> coach_;
    QPointer<CCalibrationDlg> calibration_;
    coach::Observation::Phase lastPhase_ = coach::Observation::Phase::Other;
    std::optional<int> phaseTokens_;
};

}  // namespace app
