#include "app/qt/CBaseTemplateDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSoundEffect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include "config/ExternalAddresses.h"
#include "app/TimerIds.h"
#include "app/XWaylandNotice.h"
#include "app/qt/CAboutDlg.h"
#include "app/qt/CCalibrationDlg.h"
#include "app/qt/CCoachDlg.h"
#include "coach/PayTableSetting.h"
#include "config/ProgramPaths.h"
#include "config/SettingsFile.h"
#include "config/qt/CProgramOptions.h"
#include "helplib/HelpLibrary.h"
#include "ticker/StatusBarTicker.h"
#include "ticker/download/TickerDownload.h"
#include "ticker/qt/QtTickerWindowHost.h"
#include "ui/BitmapResources.h"

namespace app {

namespace {

// Client pixels of the controls after start-up (the button pictures are 96 x 31).
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 31;
constexpr QPoint kShowHintPlace(13, 238);
constexpr QPoint kPlayHintPlace(13, 269);
constexpr QPoint kAutoPlayPlace(120, 238);
constexpr QPoint kCollapsePlace(120, 269);
// The display's control (141 x 109 dialog units at 5, 7) in pixels: x * 6 / 4, y * 13 / 8.
constexpr QRect kDisplayPlace(5 * 6 / 4, 7 * 13 / 8, 141 * 6 / 4, 109 * 13 / 8);
// Dense screens: the display's place; the client keeps the size of skin bitmap 156.
constexpr QRect kDenseDisplayPlace(8, 11, 220, 180);
constexpr int kSkinWidth = 227;
constexpr int kSkinHeight = 328;
constexpr int kBaseDpi = 96;
// How long the XWayland notice stays in the notification area.
constexpr int kNoticeShownMs = 15000;

int RandomInt() { return std::rand(); }

}  // namespace

CBaseTemplateDlg::CBaseTemplateDlg(Services services, QWidget* parent)
    : ui::CSkinDialog(kSkinBitmap, parent),
      services_(services),
      mouse_(services.desktop, services.clock, [this] { PumpMessages(); }, &RandomInt),
      engine_(readings_, services.settings, services.clock),
      screen_(screen::GameScreen::Dependencies{
          services.desktop, services.clock, mouse_, services.settings, services.playState,
          readings_, [this] { return engine_.ClickPoint(); }, &RandomInt}),
      engineAdapter_(engine_),
      screenAdapter_(screen_),
      pictures_(screen_),
      display_(services.settings, Client()),
      playCycle_(PlayCycle::Ports{screenAdapter_, engineAdapter_, *this, *this},
                 PlayCycle::Platform{services.desktop, timers_, services.clock, mouse_},
                 services.settings, services.playState) {
    setWindowTitle(QString::fromLatin1(kTitle));
    // A top-level window of its own with a title, a system menu and a minimise box; no
    // maximise box and no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The window starts at the top-left corner of the screen, its frame included, rather
    // than where the toolkit would centre a dialog; the placement rules move it off the game.
    move(0, 0);
    setObjectName(QStringLiteral("CBaseTemplateDlg"));
    display_.setObjectName(QString::number(kDisplayControl));
    display_.SetPictures(&pictures_);
    display_.SetClickPointSource([this] { return engine_.ClickPoint(); });
    // The debug log of refused clicks: one line each on stderr.
    mouse_.SetLog([](const std::string& line) { std::fprintf(stderr, "zindle: %s\n", line.c_str()); });
    autoPlayButton_.setText(QStringLiteral("AutoPlay"));
    showHintButton_.setText(QStringLiteral("Show Hint"));
    playHintButton_.setText(QStringLiteral("Play Hint"));
    collapseButton_.setText(QStringLiteral("Collapse"));
    autoPlayButton_.setObjectName(QString::number(kAutoPlayControl));
    showHintButton_.setObjectName(QString::number(kShowHintControl));
    playHintButton_.setObjectName(QString::number(kPlayHintControl));
    collapseButton_.setObjectName(QString::number(kCollapseControl));
    // Show Hint is the dialog's default button: it starts in its hover look.
    showHintButton_.SetDefaultButtonLook();

    tickerAnchor_ = new QWidget(Client());
    tickerAnchor_->setObjectName(QString::number(kTickerControl));
    tickerAnchor_->setProperty("controlId", static_cast<int>(kTickerControl));
    tickerAnchor_->hide();

    connect(&showHintButton_, &QAbstractButton::clicked, this, [this] { playCycle_.ShowHint(); });
    connect(&playHintButton_, &QAbstractButton::clicked, this, [this] { playCycle_.PlayHint(); });
    connect(&autoPlayButton_, &QAbstractButton::clicked, this,
            [this] { playCycle_.ToggleAutoPlay(); });
    connect(&collapseButton_, &QAbstractButton::clicked, this,
            [this] { playCycle_.ToggleCollapse(); });
    timers_.SetHandler([this](unsigned timerId) {
        playCycle_.OnTimer(timerId);
        if (timerId == kMonitorTimer) {
            ShowXWaylandNoticeIfDue();
        }
    });
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY")) {
        waylandDisplay_ = wayland;
    }
    BuildMenus();
}

CBaseTemplateDlg::~CBaseTemplateDlg() {
    RemoveTrayIcon();
    // The ticker's thread is not waited for; it goes on alone with its own state.
    ticker_.reset();
    // The threads that report to this window end before it: a computation of the game's
    // returns is stopped, the history's thread stores what is left.
    gameReturns_.reset();
    historyWorker_.reset();
}

bool CBaseTemplateDlg::OnInitDialog() {
    // 1. The skin: expanded, the client rectangle, the buttons' looks. The default button
    //    keeps its hover look through the first SetBitmaps.
    InitSkinDialog();
    showHintButton_.SetDefaultButtonLook();
    // 2. The main icon.
    mainIcon_ = ui::LoadIconResource(kMainIcon);
    setWindowIcon(mainIcon_);
    // 3. The display on control 1009.
    display_.setGeometry(kDisplayPlace);
    display_.show();
    // 4. The options dialog's two small icons.
    browseIcon_ = ui::LoadIconResource(kBrowseIcon);
    playIcon_ = ui::LoadIconResource(kPlayIcon);
    // 5. The base state text is the screen reader's own (23 dots until the area is found).
    // 6. The engine's random choices depend on this seed.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // 7. The settings, and the pay table the best hold and the hand history are valued with.
    config::LoadSettings(services_.settings, SettingsFile());
    {
        std::string problems;
        payTable_ = coach::LoadPayTable(SettingsFile(), problems);
        if (!problems.empty()) {
            std::fprintf(stderr, "zindle: the pay table keeps its defaults for: %s",
                         problems.c_str());
        }
        engine_.SetPayTable(payTable_);
    }
    // 8. Topmost or explicitly not.
    ApplyAlwaysOnTop();
    // 9. The start-up sound.
    PlayStartSound();
    // 10, 11 and 17 are PlayCycle::Start at the end: no timer fires before this returns.
    // 12. The main window's handle.
    services_.playState.mainWindow = static_cast<platform::WindowId>(winId());
    // 13. The notification-area icon, not shown yet.
    trayIcon_ = new QSystemTrayIcon(mainIcon_, this);
    trayIcon_->setToolTip(QString::fromLatin1(kTrayTip));
    trayMenu_ = new QMenu(this);
    connect(trayMenu_->addAction(QStringLiteral("Restore")), &QAction::triggered, this,
            [this] { OnRestore(); });
    trayMenu_->addSeparator();
    connect(trayMenu_->addAction(QStringLiteral("Options")), &QAction::triggered, this,
            [this] { OnOptions(); });
    trayMenu_->addSeparator();
    // Closing a hidden window sends no close request through the dialog, so Exit ends it
    // directly, as the close button does for a shown one.
    connect(trayMenu_->addAction(QStringLiteral("Exit")), &QAction::triggered, this, [this] {
        RemoveTrayIcon();
        reject();
    });
    trayIcon_->setContextMenu(trayMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) {
                    OnRestore();
                    raise();
                    activateWindow();
                }
            });
    // 14. The controls' places.
    LayOutControls();
    // 15. Dense screens.
    AdaptToScreenDpi();
    // 16. The news ticker, unless Control is held.
    if (services_.startTicker) {
        StartTicker();
    }
    // The hand history, beside the play cycle's own reading.
    OpenHandHistory();
    // 10, 11, 17.
    playCycle_.Start();
    return true;
}

void CBaseTemplateDlg::BuildMenus() {
    menuBar_ = new QMenuBar(this);
    Layout()->setMenuBar(menuBar_);

    QMenu* options = menuBar_->addMenu(QStringLiteral("Options"));
    connect(options->addAction(QStringLiteral("Program options")), &QAction::triggered, this,
            [this] { OnOptions(); });
    options->addSeparator();
    connect(options->addAction(QStringLiteral("Request a feature")), &QAction::triggered, this,
            [] { RequestAFeature(); });
    options->addSeparator();
    connect(options->addAction(QStringLiteral("Coach")), &QAction::triggered, this,
            [this] { OnCoach(); });
    connect(options->addAction(QStringLiteral("Ca&librate for the live game")), &QAction::triggered,
            this, [this] { OnCalibrate(); });

    QMenu* rooms = menuBar_->addMenu(QStringLiteral("Rooms"));
    struct Room {
        const char* text;
        const char* tab;
    };
    // "50+" opens the tab "50".
    static constexpr Room kRooms[] = {{"Topics", "topics"}, {"Teens", "teens"}, {"20s", "20s"},
                                      {"30s", "30s"},       {"40s", "40s"},     {"50+", "50"}};
    for (const Room& room : kRooms) {
        const char* tab = room.tab;
        connect(rooms->addAction(QString::fromLatin1(room.text)), &QAction::triggered, this,
                [this, tab] { OnRoom(tab); });
    }

    QMenu* help = menuBar_->addMenu(QStringLiteral("Help"));
    connect(help->addAction(QStringLiteral("About Runevault Zindle")), &QAction::triggered, this,
            [this] { OnAbout(); });
    help->addSeparator();
    connect(help->addAction(QStringLiteral("Website")), &QAction::triggered, this,
            [] { Forum(); });
    connect(help->addAction(QStringLiteral("Instructions")), &QAction::triggered, this,
            [] { HelpFile(); });
    help->addSeparator();
    connect(help->addAction(QStringLiteral("&Submit a bug report")), &QAction::triggered, this,
            [this] { BugReport("hlpmenu", screen_.GameWindow()); });
}

void CBaseTemplateDlg::LayOutControls() {
    const int w = Client()->width();
    const int h = Client()->height();
    tickerAnchor_->setGeometry(w - 75, h - 17, 71, 14);
    showHintButton_.setGeometry(QRect(kShowHintPlace, QSize(kButtonWidth, kButtonHeight)));
    playHintButton_.setGeometry(QRect(kPlayHintPlace, QSize(kButtonWidth, kButtonHeight)));
    autoPlayButton_.setGeometry(QRect(kAutoPlayPlace, QSize(kButtonWidth, kButtonHeight)));
    collapseButton_.setGeometry(QRect(kCollapsePlace, QSize(kButtonWidth, kButtonHeight)));
    for (ui::CBitmapBtn* button :
         {&showHintButton_, &playHintButton_, &autoPlayButton_, &collapseButton_}) {
        button->show();
        button->update();
    }
}

void CBaseTemplateDlg::AdaptToScreenDpi() {
    // The desktop reports one logical DPI for both directions; their average is that value.
    const int averageDpi = services_.desktop.Dpi();
    if (averageDpi <= kBaseDpi) {
        return;
    }
    display_.setGeometry(kDenseDisplayPlace);
    // The window grows so that the client keeps the skin's room: the menu bar above it grows
    // with the desktop's font size and the frame is the window manager's own, so the window is
    // sized from the client outwards rather than to a fixed outer size, which would cut the
    // skin under a large frame or leave a band below it under a small one.
    ResizeClient(kSkinWidth, kSkinHeight);
}

void CBaseTemplateDlg::OnCoach() {
    if (!historyWorker_) {
        QMessageBox::information(this, QString::fromLatin1(CCoachDlg::kTitle),
                                 QStringLiteral("No hand history is kept: there is no data "
                                                "folder (set HOME or XDG_DATA_HOME)."));
        return;
    }
    if (!coach_) {
        // The export runs on the history's thread; its answer comes back to this one.
        auto exporter = [this](const std::filesystem::path& file,
                               std::function<void(const std::string&)> done) {
            historyWorker_->RequestExport(file, [this, done](std::string error) {
                QMetaObject::invokeMethod(
                    this, [done, error] { done(error); }, Qt::QueuedConnection);
            });
        };
        coach_ = new CCoachDlg(sessionStart_, exporter, this);
    }
    coach_->SetProblem(QString::fromStdString(historyProblem_));
    // The whole game's returns take seconds of CPU: worked out on a thread of their own the
    // first time, kept for the next.
    if (!gameReturns_) {
        gameReturns_ = std::make_unique<coach::GameReturnsWorker>();
    }
    const std::optional<coach::GameReturns> known = gameReturns_->Request(
        payTable_, [this](const engine::PayTable&, const coach::GameReturns& returns) {
            const QString text = QString::fromStdString(coach::GameReturnsText(returns));
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    if (coach_) {
                        coach_->SetGameReturns(text);
                    }
                },
                Qt::QueuedConnection);
        });
    if (known) {
        coach_->SetGameReturns(QString::fromStdString(coach::GameReturnsText(*known)));
    }
    // The whole history is read once as the window opens, on the history's thread; the hands
    // valued before this answer arrives come first in the queue, those after it are added.
    historyWorker_->RequestHands([this](std::vector<coach::HandRecord> hands) {
        QMetaObject::invokeMethod(
            this,
            [this, hands = std::move(hands)] {
                if (coach_) {
                    coach_->SetHands(hands);
                }
            },
            Qt::QueuedConnection);
    });
    coach_->show();
    coach_->raise();
}

CCalibrationDlg* CBaseTemplateDlg::Calibration() const { return calibration_; }

void CBaseTemplateDlg::OnCalibrate() {
    if (services_.calibrationFolder.empty()) {
        QMessageBox::information(this, QString::fromLatin1(CCalibrationDlg::kTitle),
                                 QStringLiteral("There is no data folder to keep a calibration "
                                                "in: set HOME or XDG_DATA_HOME."));
        return;
    }
    // The player is about to show the game one state after another; nothing may be played
    // meanwhile.
    if (services_.playState.autoPlay) {
        playCycle_.ToggleAutoPlay();
    }
    if (!calibration_) {
        calibration_ = new CCalibrationDlg(
            CCalibrationDlg::Services{services_.desktop,
                                      [this] {
                                          if (!screen_.HasGameWindow()) {
                                              screen_.FindGameWindow();
                                          }
                                          return screen_.GameWindow();
                                      },
                                      services_.calibrationFolder,
                                      [this](const screen::CalibrationLoad& load) {
                                          SetText(0, load.Summary());
                                          for (const std::string& problem : load.problems) {
                                              std::fprintf(stderr, "zindle: calibration: %s\n",
                                                           problem.c_str());
                                          }
                                      },
                                      {this},
                                      services_.calibrationLayout},
            this);
        // Closed, it is only hidden: the captures made so far wait for the player's return.
    }
    calibration_->show();
    calibration_->raise();
    calibration_->activateWindow();
}

void CBaseTemplateDlg::OpenHandHistory() {
    sessionStart_ = static_cast<std::int64_t>(std::time(nullptr));
    if (services_.handHistory.empty()) {
        return;
    }
    // The worker reports from its own thread; each report is handed to this one to act on.
    coach::HistoryWorker::Events events;
    events.handValued = [this](const coach::HandRecord& hand, bool) {
        QMetaObject::invokeMethod(
            this, [this, hand] { OnHandValued(hand); }, Qt::QueuedConnection);
    };
    events.problem = [this](const std::string& problem) {
        if (problem.empty()) {
            std::fprintf(stderr, "zindle: the hand history is stored again\n");
        } else {
            std::fprintf(stderr, "zindle: hands are not being stored: %s\n", problem.c_str());
        }
        QMetaObject::invokeMethod(
            this, [this, problem] { OnHistoryProblem(problem); }, Qt::QueuedConnection);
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

void CBaseTemplateDlg::OnHandValued(const coach::HandRecord& hand) {
    if (coach_) {
        coach_->AddHand(hand);
    }
}

void CBaseTemplateDlg::OnHistoryProblem(const std::string& problem) {
    historyProblem_ = problem;
    // The status line is the play cycle's and is soon written over; the Coach window keeps
    // the whole reason in view.
    SetText(0, problem.empty() ? "Hand history stored again" : "Hands not stored: see Coach");
    if (coach_) {
        coach_->SetProblem(QString::fromStdString(problem));
    }
}

void CBaseTemplateDlg::ObserveHand(const screen::GameStateString& state, bool autoPlay) {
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
    observation.unixTime = static_cast<std::int64_t>(std::time(nullptr));
    // Valuing and storing the hand happen on the history's thread: nothing here waits.
    if (std::optional<coach::HandRecord> hand = recorder_.Observe(observation)) {
        historyWorker_->Record(*hand);
    }
}

void CBaseTemplateDlg::StartTicker() {
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) {
        return;
    }
    ticker_ = std::make_unique<ticker::StatusBarTicker>(&ticker::DownloadTickerFile);
    tickerHost_ = std::make_shared<ticker::QtTickerWindowHost>(Client());
    const std::string url =
        services_.tickerUrl.empty() ? std::string(config::kTickerUrl) : services_.tickerUrl;
    ticker_->Configure(tickerHost_, kTickerControl, url,
                       {"ALL", "RUNEVAULT", "CARD", "VEXA"}, ticker::Rgb{255, 255, 255},
                       ticker::Rgb{255, 0, 0});
    // Asked again: a Control press between the two calls also keeps the ticker stopped.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) {
        return;
    }
    ticker_->Start();
}

void CBaseTemplateDlg::ApplyAlwaysOnTop() {
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, services_.settings.AlwaysOnTop);
    // Changing a window flag hides a shown window; show it again where it was.
    if (wasVisible) {
        show();
    }
    if (services_.settings.AlwaysOnTop) {
        raise();
        activateWindow();
    }
}

void CBaseTemplateDlg::PlayStartSound() {
    const config::Settings& settings = services_.settings;
    if (!settings.PlaySoundOnStart2 || settings.SoundFile.empty()) {
        return;
    }
    const std::string path = config::MakeFullPath(config::GetProgramFolder(), settings.SoundFile);
    // A missing file plays nothing and says nothing.
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        return;
    }
    startSound_ = new QSoundEffect(this);
    startSound_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    startSound_->play();
}

void CBaseTemplateDlg::OnOptions() {
    config::CProgramOptions dialog(services_.settings, SettingsFile(), playIcon_, browseIcon_,
                                   this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    config::LoadSettings(services_.settings, SettingsFile());
    ApplyAlwaysOnTop();
}

std::filesystem::path CBaseTemplateDlg::SettingsFile() const {
    return services_.settingsFile.empty() ? config::SettingsFilePath() : services_.settingsFile;
}

void CBaseTemplateDlg::OnRoom(const char* tab) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(config::GameRoomUrl(tab))));
}

void CBaseTemplateDlg::OnAbout() {
    CAboutDlg about(mainIcon_, this);
    about.exec();
}

void CBaseTemplateDlg::OnRestore() {
    showNormal();
    RemoveTrayIcon();
}

ui::CBitmapBtn& CBaseTemplateDlg::Button(MainControlId id) {
    switch (id) {
        case kAutoPlayControl: return autoPlayButton_;
        case kPlayHintControl: return playHintButton_;
        case kCollapseControl: return collapseButton_;
        default: return showHintButton_;
    }
}

std::string CBaseTemplateDlg::ButtonLayout() const {
    std::string layout =
        "window " + std::to_string(width()) + ' ' + std::to_string(height()) + '\n';
    const std::pair<const char*, const ui::CBitmapBtn*> buttons[] = {
        {"show_hint", &showHintButton_},
        {"play_hint", &playHintButton_},
        {"autoplay", &autoPlayButton_},
        {"collapse", &collapseButton_}};
    for (const auto& [name, button] : buttons) {
        const QPoint topLeft = button->mapTo(this, QPoint(0, 0));
        layout += std::string(name) + ' ' + std::to_string(topLeft.x()) + ' ' +
                  std::to_string(topLeft.y()) + ' ' + std::to_string(button->width()) + ' ' +
                  std::to_string(button->height()) + '\n';
    }
    // The menu bar's titles, where it shows them (a narrow bar folds some away).
    for (QAction* action : menuBar_->actions()) {
        const QRect place = menuBar_->actionGeometry(action);
        if (place.isEmpty() || !action->menu()) {
            continue;
        }
        const QPoint topLeft = menuBar_->mapTo(this, place.topLeft());
        layout += "menu_" + action->text().remove(QLatin1Char('&')).toLower().toStdString() + ' ' +
                  std::to_string(topLeft.x()) + ' ' + std::to_string(topLeft.y()) + ' ' +
                  std::to_string(place.width()) + ' ' + std::to_string(place.height()) + '\n';
    }
    return layout;
}

void CBaseTemplateDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (showHintButton_.isEnabled()) {
            showHintButton_.click();
        }
        event->accept();
        return;
    }
    ui::CSkinDialog::keyPressEvent(event);
}

void CBaseTemplateDlg::closeEvent(QCloseEvent* event) {
    RemoveTrayIcon();
    ui::CSkinDialog::closeEvent(event);
}

void CBaseTemplateDlg::changeEvent(QEvent* event) {
    ui::CSkinDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() &&
        services_.settings.MinimizeToTray) {
        timers_.Arm(kTrayTimer, kTrayDelayMs);
    }
}

void CBaseTemplateDlg::RemoveTrayIcon() {
    if (trayIcon_ != nullptr) {
        trayIcon_->hide();
    }
}

void CBaseTemplateDlg::ShowXWaylandNoticeIfDue() {
    if (xwayland::ShouldShowNotice(waylandDisplay_, screen_.HasGameWindow(),
                                   xwaylandNoticeShown_)) {
        xwaylandNoticeShown_ = true;
        ShowNotice(xwayland::kNoticeTitle, xwayland::kNoticeText);
    }
    // Asked only once a game window is found: it costs a round trip to the X server.
    if (screen_.HasGameWindow() && !noInputNoticeShown_ && !services_.desktop.CanSendInput()) {
        noInputNoticeShown_ = true;
        ShowNotice(xwayland::kNoInputTitle, xwayland::kNoInputText);
    }
}

void CBaseTemplateDlg::ShowNotice(const char* title, const char* text) {
    // The status line keeps its own text; the notice goes to the log and the tray.
    std::fprintf(stderr, "zindle: %s\n", text);
    if (trayIcon_ == nullptr || !QSystemTrayIcon::isSystemTrayAvailable() ||
        !QSystemTrayIcon::supportsMessages()) {
        return;
    }
    // A message needs a shown icon; an icon shown only for the message goes with it, unless
    // the window has gone to the tray meanwhile.
    const bool iconWasShown = trayIcon_->isVisible();
    trayIcon_->show();
    trayIcon_->showMessage(QString::fromLatin1(title), QString::fromLatin1(text),
                           QSystemTrayIcon::Information, kNoticeShownMs);
    if (!iconWasShown) {
        QTimer::singleShot(kNoticeShownMs, this, [this] {
            if (isVisible()) {
                RemoveTrayIcon();
            }
        });
    }
}

void CBaseTemplateDlg::PumpMessages() {
    // Pauses inside a click run pump the GUI thread; a pause inside a handler that the
    // pump itself dispatched must not pump again, or handlers would nest without bound.
    if (pumping_) {
        return;
    }
    pumping_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pumping_ = false;
}

// --- MainWindowPort ------------------------------------------------------------------------

void CBaseTemplateDlg::SetText(int line, const std::string& text) {
    if (line >= 0) {
        ui::CSkinDialog::SetText(static_cast<unsigned>(line), text, true);
    }
}

void CBaseTemplateDlg::SetAutoPlayLook(bool running) { ui::CSkinDialog::SetAutoPlayLook(running); }

bool CBaseTemplateDlg::IsAutoPlayButtonAt(platform::Point screen) const {
    if (!autoPlayButton_.isVisible()) {
        return false;
    }
    const QPoint local = autoPlayButton_.mapFromGlobal(QPoint(screen.x, screen.y));
    return autoPlayButton_.rect().contains(local);
}

void CBaseTemplateDlg::HideToTray() {
    // Without a notification area the window stays minimised rather than vanish.
    if (trayIcon_ == nullptr || !QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    hide();
    trayIcon_->show();
}

void CBaseTemplateDlg::SetDisplayVisible(bool visible) {
    display_.setVisible(visible);
    SetExpanded(visible);
    SetCollapseOffset(PlayCycle::kCollapseOffsetPx);
}

void CBaseTemplateDlg::ShiftButtonsAndBottom(int dy) {
    for (ui::CBitmapBtn* button :
         {&showHintButton_, &playHintButton_, &autoPlayButton_, &collapseButton_}) {
        button->move(button->pos() + QPoint(0, dy));
    }
    ResizeClient(Client()->width(), Client()->height() + dy);
}

void CBaseTemplateDlg::SetShowHintEnabled(bool enabled) { showHintButton_.setEnabled(enabled); }

void CBaseTemplateDlg::SetCollapseText(const std::string& text) {
    collapseButton_.setText(QString::fromStdString(text));
}

void CBaseTemplateDlg::SetCollapseLook(bool expanded) { ui::CSkinDialog::SetCollapseLook(expanded); }

// --- DisplayPort ---------------------------------------------------------------------------

void CBaseTemplateDlg::SetState(const screen::GameStateString& state) {
    display_.SetState(state.Text());
}

void CBaseTemplateDlg::SetMoves(const Move& move) { display_.SetMoves(move); }

}  // namespace app
