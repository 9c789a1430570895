#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/PlayPorts.h"
#include "coach/HandHistory.h"
#include "config/Settings.h"
#include "platform/Desktop.h"

namespace ticker {
class TickerWindowHost;
}

namespace app {

/// What the Coach window shows, as the companion hands it over; the front end draws it.
class CoachWindowPort {
public:
    virtual ~CoachWindowPort() = default;
    /// These hands, oldest first, in place of what was shown.
    virtual void SetHands(const std::vector<coach::HandRecord>& hands) = 0;
    /// One more hand.
    virtual void AddHand(const coach::HandRecord& hand) = 0;
    /// Why hands are not being stored right now; empty: they are.
    virtual void SetProblem(const std::string& problem) = 0;
    /// The whole game's returns (coach::GameReturnsText); empty while being worked out.
    virtual void SetGameReturns(const std::string& returns) = 0;
};

/// The help library's four entries, as the front end's platform provides them.
class HelpPort {
public:
    virtual ~HelpPort() = default;
    virtual void RequestAFeature() = 0;
    virtual void HelpFile() = 0;
    virtual void Forum() = 0;
    virtual void BugReport(const char* tag, platform::WindowId gameWindow) = 0;
};

/// What a front end does for the companion: it draws (the main window's lines, buttons and
/// hint display through the play cycle's ports), opens the dialogs it is asked to, and runs
/// work handed over from other threads on its own. It decides nothing: every rule is the
/// Companion's.
class CompanionView : public MainWindowPort, public DisplayPort {
public:
    /// A message box over the main window with an OK button.
    virtual void ShowMessage(const char* title, const std::string& text) = 0;
    /// A notice that must not stop the user: a line in the log and a message from the
    /// notification-area icon where there is one.
    virtual void ShowNotice(const char* title, const char* text) = 0;
    /// Opens a web address in the user's browser (never through a shell).
    virtual void OpenUrl(const std::string& url) = 0;
    /// The Program options dialog over `settings`, saving to `file`; true when it closed with
    /// OK, the file written. Modal.
    virtual bool RunProgramOptions(config::Settings& settings,
                                   const std::filesystem::path& file) = 0;
    /// The About box; modal.
    virtual void RunAbout() = 0;
    /// Shows and raises the Coach window, made the first time; the window it shows.
    virtual CoachWindowPort& ShowCoachWindow() = 0;
    /// The Coach window while it exists (it may have been closed); nullptr when none.
    virtual CoachWindowPort* CoachWindow() = 0;
    /// Shows and raises the calibration window, made the first time; closed, it only hides.
    virtual void ShowCalibrationWindow() = 0;
    /// Keeps the main window above the others, or lets it go.
    virtual void SetAlwaysOnTop(bool onTop) = 0;
    /// Plays a sound file once, without waiting; a file it cannot play plays nothing.
    virtual void PlaySound(const std::filesystem::path& file) = 0;
    /// Shows the main window again from the notification area.
    virtual void Restore() = 0;
    /// Closes the main window: the run ends.
    virtual void Exit() = 0;
    /// Whether the user holds Control right now (it keeps the news ticker out at start-up).
    virtual bool IsControlHeld() const = 0;
    /// Where the news ticker draws its strip; nullptr leaves it out.
    virtual std::shared_ptr<ticker::TickerWindowHost> TickerHost() = 0;
    /// Lets the front end handle waiting user input inside a long click run.
    virtual void PumpMessages() = 0;
    /// Runs `task` later on the thread the companion lives on; callable from any thread.
    /// A task posted while the view is going away may be dropped.
    virtual void Post(std::function<void()> task) = 0;
};

}  // namespace app
