#include "app/Companion.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "app/ProgramOptions.h"
#include "app/TimerIds.h"
#include "app/XWaylandNotice.h"
#include "coach/PayTableSetting.h"
#include "config/ExternalAddresses.h"
#include "config/ProgramPaths.h"
#include "config/SettingsFile.h"
#include "ticker/StatusBarTicker.h"
#include "ticker/TickerFetch.h"

namespace app {

namespace {

/// The ticker entries the companion shows, by tag, and its colours.
constexpr const char* kTickerTags[] = {"ALL", "RUNEVAULT", "CARD", "VEXA"};
constexpr ticker::Rgb kTickerText{255, 255, 255};
constexpr ticker::Rgb kTickerBackground{255, 0, 0};

std::int64_t UnixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

Companion::Companion(Services services)
    : services_(std::move(services)),
      mouse_(services_.desktop, services_.clock, [this] { services_.view.PumpMessages(); },
             [this] { return Random(); }),
      engine_(readings_, services_.settings, services_.clock),
      screen_(screen::GameScreen::Dependencies{
          services_.desktop, services_.clock, mouse_, services_.settings, services_.playState,
          readings_, [this] { return engine_.ClickPoint(); }, [this] { return Random(); }}),
      engineAdapter_(engine_),
      screenAdapter_(screen_),
      playCycle_(PlayCycle::Ports{screenAdapter_, engineAdapter_, services_.view, services_.view},
                 PlayCycle::Platform{services_.desktop, services_.timers, services_.clock, mouse_},
                 services_.settings, services_.playState) {
    // The debug log of refused clicks: one line each on stderr.
    mouse_.SetLog(
        [](const std::string& line) { std::fprintf(stderr, "zindle: %s\n", line.c_str()); });
    // The window's timers are the companion's: each tick comes here, whichever toolkit runs it.
    services_.timers.SetHandler([this](unsigned timerId) { OnTimer(timerId); });
}

Companion::~Companion() {
    // A tick after this would reach a companion that is gone.
    services_.timers.SetHandler({});
    // The ticker's thread is not waited for; it goes on alone with its own state.
    ticker_.reset();
    gameReturns_.reset();
    historyWorker_.reset();
}

int Companion::Random() const {
    return services_.random ? services_.random() : std::rand();
}

std::filesystem::path Companion::SettingsFile() const {
    return services_.settingsFile.empty() ? config::SettingsFilePath() : services_.settingsFile;
}

void Companion::LoadSettings() {
    // The engine's random choices depend on this seed.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    config::LoadSettings(services_.settings, SettingsFile());
    std::string problems;
    payTable_ = coach::LoadPayTable(SettingsFile(), problems);
    if (!problems.empty()) {
        std::fprintf(stderr, "zindle: the pay table keeps its defaults for: %s",
                     problems.c_str());
    }
    engine_.SetPayTable(payTable_);
    ApplySettings();
    const config::Settings& settings = services_.settings;
    if (settings.PlaySoundOnStart2) {
        // A missing file plays nothing and says nothing.
        if (const auto sound = SoundFilePath(settings.SoundFile)) {
            services_.view.PlaySound(*sound);
        }
    }
}

void Companion::ApplySettings() { services_.view.SetAlwaysOnTop(services_.settings.AlwaysOnTop); }

void Companion::Start() {
    sessionStart_ = UnixNow();
    if (services_.startTicker) {
        StartTicker();
    }
    OpenHandHistory();
    playCycle_.Start();
}

void Companion::OnCommand(Command command) {
    switch (command) {
        case Command::ShowHint: playCycle_.ShowHint(); return;
        case Command::PlayHint: playCycle_.PlayHint(); return;
        case Command::AutoPlay: playCycle_.ToggleAutoPlay(); return;
        case Command::Collapse: playCycle_.ToggleCollapse(); return;
        case Command::ProgramOptions:
            // The dialog's values reach the settings only through the file.
            if (services_.view.RunProgramOptions(services_.settings, SettingsFile())) {
                config::LoadSettings(services_.settings, SettingsFile());
                ApplySettings();
            }
            return;
        case Command::RequestFeature: services_.help.RequestAFeature(); return;
        case Command::Coach: OpenCoach(); return;
        case Command::Calibrate: OpenCalibration(); return;
        case Command::RoomTopics:
        case Command::RoomTeens:
        case Command::Room20s:
        case Command::Room30s:
        case Command::Room40s:
        case Command::Room50Plus:
            services_.view.OpenUrl(config::GameRoomUrl(RoomTab(command)));
            return;
        case Command::About: services_.view.RunAbout(); return;
        case Command::Website: services_.help.Forum(); return;
        case Command::Instructions: services_.help.HelpFile(); return;
        case Command::BugReport: services_.help.BugReport("hlpmenu", screen_.GameWindow()); return;
        case Command::Restore: services_.view.Restore(); return;
        case Command::Exit: services_.view.Exit(); return;
    }
}

CommandState Companion::State(Command command) const {
    const bool autoPlay = services_.playState.autoPlay;
    switch (command) {
        // Show Hint needs the display it draws on; neither hint runs beside AutoPlay.
        case Command::ShowHint: return {!autoPlay && playCycle_.expanded(), false};
        case Command::PlayHint: return {!autoPlay, false};
        case Command::AutoPlay: return {true, autoPlay};
        case Command::Collapse: return {true, !playCycle_.expanded()};
        default: return {true, false};
    }
}

void Companion::OnTimer(unsigned timerId) {
    playCycle_.OnTimer(timerId);
    if (timerId == kMonitorTimer) {
        ShowNoticesIfDue();
    }
}

void Companion::OnMinimized() {
    if (services_.settings.MinimizeToTray) {
        services_.timers.Arm(kTrayTimer, kTrayDelayMs);
    }
}

void Companion::ShowNoticesIfDue() {
    if (xwayland::ShouldShowNotice(services_.waylandDisplay, screen_.HasGameWindow(),
                                   xwaylandNoticeShown_)) {
        xwaylandNoticeShown_ = true;
        services_.view.ShowNotice(xwayland::kNoticeTitle, xwayland::kNoticeText);
    }
    // Asked only once a game window is found: it costs a round trip to the X server.
    if (screen_.HasGameWindow() && !noInputNoticeShown_ && !services_.desktop.CanSendInput()) {
        noInputNoticeShown_ = true;
        services_.view.ShowNotice(xwayland::kNoInputTitle, xwayland::kNoInputText);
    }
}

void Companion::StartTicker() {
    CompanionView& view = services_.view;
    if (view.IsControlHeld()) {
        return;
    }
    std::shared_ptr<ticker::TickerWindowHost> host = view.TickerHost();
    if (!host) {
        return;
    }
    ticker_ = std::make_unique<ticker::StatusBarTicker>(&ticker::FetchTickerFile);
    const std::string url =
        services_.tickerUrl.empty() ? std::string(config::kTickerUrl) : services_.tickerUrl;
    ticker_->Configure(std::move(host), kTickerControl, url,
                       std::vector<std::string>(std::begin(kTickerTags), std::end(kTickerTags)),
                       kTickerText, kTickerBackground);
    // Asked again: a Control press between the two calls also keeps the ticker stopped.
    if (view.IsControlHeld()) {
        return;
    }
    ticker_->Start();
}

// --- Hand history and the Coach ----------------------------------------------------------

void Companion::OpenHandHistory() {
    if (services_.handHistory.empty()) {
        return;
    }
    // The worker reports from its own thread; each report is handed to the main one to act on.
    coach::HistoryWorker::Events events;
    events.handValued = [this](const coach::HandRecord& hand, bool) {
        services_.view.Post([this, hand] {
            if (CoachWindowPort* coach = services_.view.CoachWindow()) {
                coach->AddHand(hand);
            }
        });
    };
    events.problem = [this](const std::string& problem) {
        if (problem.empty()) {
            std::fprintf(stderr, "zindle: the hand history is stored again\n");
        } else {
            std::fprintf(stderr, "zindle: hands are not being stored: %s\n", problem.c_str());
        }
        services_.view.Post([this, problem] { OnHistoryProblem(problem); });
    };
    events.notice = [](const std::string& notice) {
        std::fprintf(stderr, "zindle: %s\n", notice.c_str());
    };
    historyWorker_ =
        std::make_unique<coach::HistoryWorker>(services_.handHistory, payTable_, std::move(events));
    playCycle_.SetStateObserver([this](const screen::GameStateString& state, bool autoPlay) {
        ObserveHand(state, autoPlay);
    });
}

void Companion::OnHistoryProblem(const std::string& problem) {
    historyProblem_ = problem;
    // The status line is the play cycle's and is soon written over; the Coach window keeps
    // the whole reason in view.
    services_.view.SetText(0, problem.empty() ? "Hand history stored again"
                                              : "Hands not stored: see Coach");
    if (CoachWindowPort* coach = services_.view.CoachWindow()) {
        coach->SetProblem(problem);
    }
}

void Companion::ObserveHand(const screen::GameStateString& state, bool autoPlay) {
    using Phase = coach::Observation::Phase;
    coach::Observation observation;
    observation.phase = state.IsShown(screen::DrawButton)   ? Phase::Draw
                        : state.IsShown(screen::DealButton) ? Phase::Bet
                                                            : Phase::Other;
    // The token counter is read once as each phase begins, not on every tick.
    if (observation.phase != lastPhase_) {
        lastPhase_ = observation.phase;
        phaseTokens_.reset();
        if (observation.phase != Phase::Other) {
            const std::int32_t tokens = screen_.ReadTokens();
            if (tokens >= 0) {
                phaseTokens_ = tokens;
            }
        }
    }
    observation.cards = readings_.screenHand;
    observation.betPerLine = readings_.betPerLine;
    observation.tokens = phaseTokens_;
    observation.autoPlay = autoPlay;
    observation.unixTime = UnixNow();
    // Valuing and storing the hand happen on the history's thread: nothing here waits.
    if (std::optional<coach::HandRecord> hand = recorder_.Observe(observation)) {
        historyWorker_->Record(*hand);
    }
}

void Companion::OpenCoach() {
    CompanionView& view = services_.view;
    if (!historyWorker_) {
        view.ShowMessage(kCoachTitle, kNoHistoryText);
        return;
    }
    CoachWindowPort& coach = view.ShowCoachWindow();
    coach.SetProblem(historyProblem_);
    // The whole game's returns take seconds of CPU: worked out on a thread of their own the
    // first time, kept for the next.
    if (!gameReturns_) {
        gameReturns_ = services_.gameReturns
                           ? std::make_unique<coach::GameReturnsWorker>(1, services_.gameReturns)
                           : std::make_unique<coach::GameReturnsWorker>();
    }
    const std::optional<coach::GameReturns> known = gameReturns_->Request(
        payTable_, [this](const engine::PayTable&, const coach::GameReturns& returns) {
            services_.view.Post([this, text = coach::GameReturnsText(returns)] {
                if (CoachWindowPort* window = services_.view.CoachWindow()) {
                    window->SetGameReturns(text);
                }
            });
        });
    coach.SetGameReturns(known ? coach::GameReturnsText(*known) : std::string());
    // The whole history is read once as the window opens, on the history's thread; the hands
    // valued before this answer arrives come first in the queue, those after it are added.
    historyWorker_->RequestHands([this](std::vector<coach::HandRecord> hands) {
        services_.view.Post([this, hands = std::move(hands)] {
            if (CoachWindowPort* window = services_.view.CoachWindow()) {
                window->SetHands(hands);
            }
        });
    });
}

void Companion::ExportHistory(const std::filesystem::path& file,
                              std::function<void(const std::string& error)> done) {
    if (!historyWorker_) {
        done(kNoHistoryText);
        return;
    }
    historyWorker_->RequestExport(file, [this, done = std::move(done)](std::string error) {
        services_.view.Post([done, error = std::move(error)] { done(error); });
    });
}

// --- Calibration -------------------------------------------------------------------------

void Companion::OpenCalibration() {
    if (services_.calibrationFolder.empty()) {
        services_.view.ShowMessage(kCalibrationTitle, kNoCalibrationFolderText);
        return;
    }
    // The player is about to show the game one state after another; nothing may be played
    // meanwhile.
    if (services_.playState.autoPlay) {
        playCycle_.ToggleAutoPlay();
    }
    services_.view.ShowCalibrationWindow();
}

platform::WindowId Companion::FindGameWindow() {
    if (!screen_.HasGameWindow()) {
        screen_.FindGameWindow();
    }
    return screen_.GameWindow();
}

void Companion::OnCalibrationInForce(const screen::CalibrationLoad& load) {
    services_.view.SetText(0, load.Summary());
    for (const std::string& problem : load.problems) {
        std::fprintf(stderr, "zindle: calibration: %s\n", problem.c_str());
    }
}

}  // namespace app
