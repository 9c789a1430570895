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
#include <functional>
#include <utility>
#include <vector>

#include "app/SkinGeometry.h"
#include "app/TimerIds.h"
#include "app/qt/CAboutDlg.h"
#include "app/qt/CCalibrationDlg.h"
#include "app/qt/CCoachDlg.h"
#include "app/qt/CProgramOptions.h"
#include "helplib/HelpLibrary.h"
#include "ticker/StatusBarTicker.h"
#include "ticker/qt/QtTickerWindowHost.h"
#include "ui/BitmapResources.h"

namespace app {

namespace {

using app::skin::kBaseDpi;
using app::skin::kButtonHeight;
using app::skin::kButtonWidth;
constexpr int kSkinWidth = app::skin::kWidth;
constexpr int kSkinHeight = app::skin::kHeight;

constexpr QPoint ToQPoint(platform::Point point) { return {point.x, point.y}; }
constexpr QRect ToQRect(platform::Rect r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

constexpr QPoint kShowHintPlace = ToQPoint(app::skin::kShowHintPlace);
constexpr QPoint kPlayHintPlace = ToQPoint(app::skin::kPlayHintPlace);
constexpr QPoint kAutoPlayPlace = ToQPoint(app::skin::kAutoPlayPlace);
constexpr QPoint kCollapsePlace = ToQPoint(app::skin::kCollapsePlace);
const QRect kDisplayPlace = ToQRect(app::skin::kDisplayPlace);
// Dense screens: the display's place; the client keeps the size of skin bitmap 156.
const QRect kDenseDisplayPlace = ToQRect(app::skin::kDenseDisplayPlace);
// How long the XWayland notice stays in the notification area.
constexpr int kNoticeShownMs = 15000;

std::string WaylandDisplay() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr ? wayland : "";
}

}  // namespace

CBaseTemplateDlg::CBaseTemplateDlg(Services services, QWidget* parent)
    : ui::CSkinDialog(kSkinBitmap, parent),
      services_(services),
      companion_(Companion::Services{services.desktop,
                                     services.clock,
                                     timers_,
                                     services.settings,
                                     services.playState,
                                     *this,
                                     *this,
                                     services.startTicker,
                                     services.tickerUrl,
                                     services.settingsFile,
                                     services.handHistory,
                                     services.calibrationFolder,
                                     WaylandDisplay(),
                                     {},
                                     {}}),
      pictures_(companion_.Screen()),
      display_(services.settings, Client()) {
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
    display_.SetClickPointSource([this] { return companion_.Engine().ClickPoint(); });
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

    const std::pair<ui::CBitmapBtn*, Command> buttons[] = {
        {&showHintButton_, Command::ShowHint},
        {&playHintButton_, Command::PlayHint},
        {&autoPlayButton_, Command::AutoPlay},
        {&collapseButton_, Command::Collapse}};
    for (const auto& [button, command] : buttons) {
        connect(button, &QAbstractButton::clicked, this,
                [this, command] { companion_.OnCommand(command); });
    }
    BuildMenus();
}

CBaseTemplateDlg::~CBaseTemplateDlg() { RemoveTrayIcon(); }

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
    // 6-9. The random seed, the settings and the pay table, topmost or explicitly not, the
    //      start-up sound.
    companion_.LoadSettings();
    // 10, 11 and 17 are Companion::Start at the end: no timer fires before this returns.
    // 12. The main window's handle.
    services_.playState.mainWindow = static_cast<platform::WindowId>(winId());
    // 13. The notification-area icon, not shown yet.
    trayIcon_ = new QSystemTrayIcon(mainIcon_, this);
    trayIcon_->setToolTip(QString::fromLatin1(kTrayTip));
    trayMenu_ = new QMenu(this);
    AddCommands(trayMenu_, kTrayMenu);
    trayIcon_->setContextMenu(trayMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) {
                    companion_.OnCommand(Command::Restore);
                    raise();
                    activateWindow();
                }
            });
    // 14. The controls' places.
    LayOutControls();
    // 15. Dense screens.
    AdaptToScreenDpi();
    // 16. The news ticker, unless Control is held; the hand history; 10, 11, 17.
    companion_.Start();
    return true;
}

void CBaseTemplateDlg::AddCommands(QMenu* menu, std::span<const MenuItem> items) {
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        const Command command = item.command;
        connect(menu->addAction(QString::fromLatin1(item.text)), &QAction::triggered, this,
                [this, command] { companion_.OnCommand(command); });
    }
}

void CBaseTemplateDlg::BuildMenus() {
    menuBar_ = new QMenuBar(this);
    Layout()->setMenuBar(menuBar_);
    for (const Menu& menu : kMenuBar) {
        AddCommands(menuBar_->addMenu(QString::fromLatin1(menu.title)), menu.items);
    }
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

CCalibrationDlg* CBaseTemplateDlg::Calibration() const { return calibration_; }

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
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        companion_.OnMinimized();
    }
}

void CBaseTemplateDlg::RemoveTrayIcon() {
    if (trayIcon_ != nullptr) {
        trayIcon_->hide();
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

namespace app {

// --- CompanionView -------------------------------------------------------------------------

void CBaseTemplateDlg::ShowMessage(const char* title, const std::string& text) {
    QMessageBox::information(this, QString::fromLatin1(title), QString::fromStdString(text));
}

void CBaseTemplateDlg::OpenUrl(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

bool CBaseTemplateDlg::RunProgramOptions(config::Settings& settings,
                                         const std::filesystem::path& file) {
    CProgramOptions dialog(settings, file, playIcon_, browseIcon_, this);
    return dialog.exec() == QDialog::Accepted;
}

void CBaseTemplateDlg::RunAbout() {
    CAboutDlg about(mainIcon_, this);
    about.exec();
}

CoachWindowPort& CBaseTemplateDlg::ShowCoachWindow() {
    if (!coach_) {
        // The export runs on the history's thread; its answer comes back to this one.
        auto exporter = [this](const std::filesystem::path& file,
                               std::function<void(const std::string&)> done) {
            companion_.ExportHistory(file, std::move(done));
        };
        coach_ = new CCoachDlg(companion_.SessionStart(), exporter, this);
    }
    coach_->show();
    coach_->raise();
    return coachForwarder_;
}

CoachWindowPort* CBaseTemplateDlg::CoachWindow() {
    return coach_ ? &coachForwarder_ : nullptr;
}

void CBaseTemplateDlg::CoachWindowForwarder::SetHands(
    const std::vector<coach::HandRecord>& hands) {
    if (coach_) {
        coach_->SetHands(hands);
    }
}

void CBaseTemplateDlg::CoachWindowForwarder::AddHand(const coach::HandRecord& hand) {
    if (coach_) {
        coach_->AddHand(hand);
    }
}

void CBaseTemplateDlg::CoachWindowForwarder::SetProblem(const std::string& problem) {
    if (coach_) {
        coach_->SetProblem(QString::fromStdString(problem));
    }
}

void CBaseTemplateDlg::CoachWindowForwarder::SetGameReturns(const std::string& returns) {
    if (coach_) {
        coach_->SetGameReturns(QString::fromStdString(returns));
    }
}

void CBaseTemplateDlg::ShowCalibrationWindow() {
    if (!calibration_) {
        calibration_ = new CCalibrationDlg(
            CCalibrationDlg::Services{
                services_.desktop, [this] { return companion_.FindGameWindow(); },
                companion_.CalibrationFolder(),
                [this](const screen::CalibrationLoad& load) {
                    companion_.OnCalibrationInForce(load);
                },
                {this}, services_.calibrationLayout},
            this);
        // Closed, it is only hidden: the captures made so far wait for the player's return.
    }
    calibration_->show();
    calibration_->raise();
    calibration_->activateWindow();
}

void CBaseTemplateDlg::SetAlwaysOnTop(bool onTop) {
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window flag hides a shown window; show it again where it was.
    if (wasVisible) {
        show();
    }
    if (onTop) {
        raise();
        activateWindow();
    }
}

void CBaseTemplateDlg::PlaySound(const std::filesystem::path& file) {
    startSound_ = new QSoundEffect(this);
    startSound_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    startSound_->play();
}

void CBaseTemplateDlg::Restore() {
    showNormal();
    RemoveTrayIcon();
}

void CBaseTemplateDlg::Exit() {
    // Closing a hidden window sends no close request through the dialog, so Exit ends it
    // directly, as the close button does for a shown one.
    RemoveTrayIcon();
    reject();
}

bool CBaseTemplateDlg::IsControlHeld() const {
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

std::shared_ptr<ticker::TickerWindowHost> CBaseTemplateDlg::TickerHost() {
    if (!tickerHost_) {
        tickerHost_ = std::make_shared<ticker::QtTickerWindowHost>(Client());
    }
    return tickerHost_;
}

void CBaseTemplateDlg::Post(std::function<void()> task) {
    // Queued to this window: a task posted while it is going away is dropped with it.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// --- HelpPort ------------------------------------------------------------------------------

void CBaseTemplateDlg::RequestAFeature() { ::RequestAFeature(); }
void CBaseTemplateDlg::HelpFile() { ::HelpFile(); }
void CBaseTemplateDlg::Forum() { ::Forum(); }
void CBaseTemplateDlg::BugReport(const char* tag, platform::WindowId gameWindow) {
    ::BugReport(tag, gameWindow);
}

}  // namespace app
