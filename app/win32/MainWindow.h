#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <windows.h>

#include "app/Commands.h"
#include "app/Companion.h"
#include "app/CompanionView.h"
#include "app/RunReport.h"
#include "app/SkinGeometry.h"
#include "app/win32/BitmapButton.h"
#include "app/win32/GdiPicture.h"
#include "app/win32/HintDisplay.h"
#include "app/win32/PostQueue.h"
#include "config/Settings.h"
#include "platform/Clock.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32TimerHost.h"
#include "screen/PlayState.h"

namespace app::win32 {

class CalibrationWindow;
class CoachWindow;
class TickerStripHost;

/// The main window drawn with Win32 and GDI: the skin with its five status lines, the four
/// bitmap buttons, the hint display, the menu bar and accelerators, the notification-area
/// icon. What they do is the Companion's, which it owns for its whole life; this class draws
/// what the companion shows and forwards what the user does (CompanionView).
class MainWindow final : private CompanionView, private HelpPort {
public:
    static constexpr const wchar_t* kTitle = L"Runevault Zindle 3.0 - Vexa version";
    static constexpr const wchar_t* kClassName = L"RunevaultZindleMain";
    static constexpr const wchar_t* kTrayTip = L"Runevault Zindle";
    static constexpr int kSkinBitmap = skin::kSkinBitmap;
    /// The skin's size: the client keeps it at every DPI, the window grows around it.
    static constexpr int kSkinWidth = skin::kWidth;
    static constexpr int kSkinHeight = skin::kHeight;
    /// The notification-area icon's id and callback message.
    static constexpr UINT kTrayIconId = 1;
    static constexpr UINT kTrayMessage = WM_USER + 25;
    /// Posted by a second start: the window restores itself and comes to the front.
    static constexpr UINT kBringToFrontMessage = WM_APP + 3;

    /// What the window runs on; everything must outlive it.
    struct Services {
        platform::win32::Win32Desktop& desktop;
        platform::Clock& clock;
        config::Settings& settings;
        screen::PlayState& playState;
        /// Whether the news ticker starts (the real program).
        bool startTicker = true;
        /// The ticker file's address; empty: the maker's.
        std::string tickerUrl;
        /// The hand history's database; empty keeps no history.
        std::filesystem::path handHistory;
        /// The calibration folder loaded at start-up; empty: there is no data folder.
        std::filesystem::path calibrationFolder;
        /// The calibration window's layout file for a program that drives it; empty: none.
        std::filesystem::path calibrationLayout;
    };

    explicit MainWindow(Services services);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    /// Makes the window and runs the start-up steps in their fixed order (the skin, the icon,
    /// the display, the settings, the tray record, the controls' places, the DPI, then the
    /// companion's start). False, with a line on stderr, when the window cannot be made.
    bool Create();
    /// Shows the window (it is made hidden).
    void Show();

    HWND Handle() const { return window_; }
    /// Offers a message to the window's keyboard handling (accelerators); true when taken.
    bool TakeMessage(MSG& msg);

    Companion& TheCompanion() { return companion_; }
    /// Status line 0..4 as last set.
    const std::string& Text(int line) const;
    /// Replaces status line 0..4 (as the play cycle does).
    void SetStatusLine(int line, const std::string& text) { SetText(line, text); }
    /// Runs `task` on the window's thread once the message loop runs.
    void RunLater(std::function<void()> task) { Post(std::move(task)); }

    /// Rewrites `file` with ButtonLayout whenever the window or a button moves or resizes.
    void KeepLayoutFile(std::filesystem::path file);
    /// Keeps `file` up to date with the run's report while it runs (LiveRunReport).
    void KeepLiveReport(std::filesystem::path file);
    /// Where the window draws its four buttons, as the Qt front end writes it: a line
    /// "window WIDTH HEIGHT", then "NAME LEFT TOP WIDTH HEIGHT" for show_hint, play_hint,
    /// autoplay, collapse and each menu title (menu_options, menu_rooms, menu_help), in
    /// pixels from the top-left of the menu bar (the window without its frame and caption).
    std::string ButtonLayout() const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommandId(int id);
    void Paint();
    void BuildMenus();
    void LayOutControls();
    /// The window around the skin-sized client, the display's place and the fonts for `dpi`.
    void AdaptToDpi(unsigned dpi);
    void FitClient(int width, int height);
    void AddTrayIcon();
    void RemoveTrayIcon();
    void ShowTrayMenu();
    void LayoutChanged();
    void WriteLayoutFile();
    void InvalidateText(int line);
    BitmapButton& Button(MainControlId id);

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

    Services services_;
    platform::win32::Win32TimerHost timers_;
    Companion companion_;
    HintDisplay display_;
    std::shared_ptr<PostQueue> posted_ = std::make_shared<PostQueue>();

    HWND window_ = nullptr;
    HMENU menuBar_ = nullptr;
    HMENU trayMenu_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HICON mainIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    HFONT textFont_ = nullptr;
    unsigned dpi_ = 96;
    GdiPicture skin_;
    BitmapButton autoPlayButton_;
    BitmapButton playHintButton_;
    BitmapButton showHintButton_;
    BitmapButton collapseButton_;
    std::array<std::string, 5> texts_;
    int clientHeight_ = kSkinHeight;
    bool expanded_ = true;
    int collapseOffset_ = 0;
    bool trayIconShown_ = false;
    bool pumping_ = false;

    std::filesystem::path layoutFile_;
    bool layoutPending_ = false;
    bool layoutWarned_ = false;
    std::optional<LiveRunReport> liveReport_;

    std::shared_ptr<TickerStripHost> tickerHost_;
    std::unique_ptr<win32::CoachWindow> coach_;
    std::unique_ptr<CalibrationWindow> calibration_;
};

}  // namespace app::win32
