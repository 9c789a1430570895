#pragma once

#include <QIcon>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Companion.h"
#include "app/CompanionView.h"
#include "app/PlayCycle.h"
#include "app/qt/GameScreenPictures.h"
#include "app/qt/QtTimerHost.h"
#include "config/Settings.h"
#include "input/Mouse.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "screen/PlayState.h"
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

/// The main window drawn with Qt: the skinned dialog with the hint display, the four buttons,
/// the menus and the notification-area icon. What they do is the Companion's, which it owns
/// for its whole life; this class draws what the companion shows and forwards what the user
/// does (CompanionView).
class CBaseTemplateDlg : public ui::CSkinDialog, private CompanionView, private HelpPort {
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

    /// A command as its button or menu item gives it.
    void OnCommand(Command command) { companion_.OnCommand(command); }
    CCalibrationDlg* Calibration() const;

    Companion& TheCompanion() { return companion_; }
    PlayCycle& Cycle() { return companion_.Cycle(); }
    /// Clicks the click gate refused during this run, by reason.
    const input::RefusalTally& RefusedClicks() const { return companion_.RefusedClicks(); }
    ui::ZindleDisplay& Display() { return display_; }
    QtTimerHost& Timers() { return timers_; }
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    /// The news ticker while it runs; nullptr when start-up left it out (Control held).
    const ticker::StatusBarTicker* Ticker() const { return companion_.Ticker(); }
    /// Whether this run has told the user how to start the browser under XWayland.
    bool XWaylandNoticeShown() const { return companion_.XWaylandNoticeShown(); }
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
    /// The Coach window as the companion sees it, while it exists.
    class CoachWindowForwarder : public CoachWindowPort {
    public:
        explicit CoachWindowForwarder(QPointer<CCoachDlg>& coach) : coach_(coach) {}
        void SetHands(const std::vector<coach::HandRecord>& hands) override;
        void AddHand(const coach::HandRecord& hand) override;
        void SetProblem(const std::string& problem) override;
        void SetGameReturns(const std::string& returns) override;

    private:
        QPointer<CCoachDlg>& coach_;
    };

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
    // CompanionView
    void ShowMessage(const char* title, const std::string& text) override;
    void ShowNotice(const char* title, const char* text) override;
    void OpenUrl(const std::string& url) override;
    bool RunProgramOptions(config::Settings& settings,
                           const std::filesystem::path& file) override;
    void RunAbout() override;
    CoachWindowPort& ShowCoachWindow() override;
    CoachWindowPort* CoachWindow() override;
    void ShowCalibrationWindow() override;
    void SetAlwaysOnTop(bool onTop) override;
    void PlaySound(const std::filesystem::path& file) override;
    void Restore() override;
    void Exit() override;
    bool IsControlHeld() const override;
    std::shared_ptr<ticker::TickerWindowHost> TickerHost() override;
    void PumpMessages() override;
    void Post(std::function<void()> task) override;
    // HelpPort
    void RequestAFeature() override;
    void HelpFile() override;
    void Forum() override;
    void BugReport(const char* tag, platform::WindowId gameWindow) override;

    /// A menu of commands, as the platform-free tables list them.
    void AddCommands(QMenu* menu, std::span<const MenuItem> items);
    void BuildMenus();
    void LayOutControls();
    void AdaptToScreenDpi();
    void RemoveTrayIcon();

    Services services_;
    QtTimerHost timers_;
    Companion companion_;
    GameScreenPictures pictures_;
    ui::ZindleDisplay display_;

    QIcon mainIcon_;
    QIcon playIcon_;
    QIcon browseIcon_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* tickerAnchor_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QSoundEffect* startSound_ = nullptr;
    std::shared_ptr<ticker::QtTickerWindowHost> tickerHost_;
    bool pumping_ = false;
    QPointer<CCoachDlg> coach_;
    CoachWindowForwarder coachForwarder_{coach_};
    QPointer<CCalibrationDlg> calibration_;
};

}  // namespace app
