#include "app/qt/CCalibrationDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/FileIo.h"

namespace app {

namespace {

struct Step {
    const char* entry;
    screen::ScreenKind kind;
    const char* phase;
    const char* ask;
};

/// The states asked for, in the order a game shows them; the combo's entries.
constexpr Step kSteps[] = {
    {"Button screen", screen::ScreenKind::ButtonScreen, "",
     "1 of 5: show the button screen (the box with the yellow button) in the game window and "
     "press Capture; then click the box's top-left corner in the picture."},
    {"Bet phase", screen::ScreenKind::Table, "bet",
     "2 of 5: show the table before a deal (the bet phase). Type the token count, the bet "
     "and the five cards shown, then press Capture."},
    {"Draw phase", screen::ScreenKind::Table, "draw",
     "3 of 5: deal and hold at least one card (the draw phase). Type the cards with * after "
     "each held one, then press Capture."},
    {"Pick board", screen::ScreenKind::Table, "pick",
     "4 of 5: show a pick board. Type the token count and the bet, leave the cards empty, "
     "and press Capture."},
    {"Prompt", screen::ScreenKind::Table, "prompt",
     "5 of 5: show the prompt after a win, type what it shows and press Capture."},
};
constexpr int kStepCount = static_cast<int>(std::size(kSteps));
constexpr const char* kMoreAsk =
    "Show more tables, in any phase, until the list below is empty (every rank, suit and "
    "digit seen), capturing each; then press Save.";

/// A capture is taken once two grabs of the game window in a row are equal (the browser has
/// painted what the companion's hidden windows covered), at most this many grabs.
constexpr int kCaptureGrabInterval = 60;  // ms
constexpr int kMaxGrabs = 80;

constexpr int kPictureWidth = 600;
constexpr int kPictureHeight = 380;

bool SameImage(const platform::Image24& a, const platform::Image24& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

QImage ToQImage(const platform::Image24& picture) {
    QImage image(picture.width, picture.height, QImage::Format_BGR888);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(image.scanLine(y),
                    picture.bits.data() + static_cast<std::size_t>(picture.height - 1 - y) *
                                              static_cast<std::size_t>(picture.stride),
                    static_cast<std::size_t>(picture.width) * 3);
    }
    return image;
}

QString OneLine(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral(" | ")); }

}  // namespace

CCalibrationDlg::CCalibrationDlg(Services services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    // Never smaller than what it holds: the picture keeps its size and nothing overlaps it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    instruction_ = new QLabel(this);
    instruction_->setWordWrap(true);
    layout->addWidget(instruction_);

    auto* form = new QFormLayout();
    shows_ = new QComboBox(this);
    for (const Step& step : kSteps) {
        shows_->addItem(QString::fromLatin1(step.entry));
    }
    tokens_ = new QLineEdit(this);
    tokens_->setPlaceholderText(QStringLiteral("e.g. 1090 (empty when none is shown)"));
    bet_ = new QLineEdit(this);
    bet_->setPlaceholderText(QStringLiteral("1, 2 or 3 (empty when none is shown)"));
    cards_ = new QLineEdit(this);
    cards_->setPlaceholderText(QStringLiteral("e.g. QC 10D 6H* QS W  (* held, W wild card)"));
    const auto addRow = [&](const char* label, QWidget* field) {
        auto* text = new QLabel(QString::fromLatin1(label), this);
        text->setBuddy(field);
        form->addRow(text, field);
    };
    shows_->setObjectName(QStringLiteral("shows"));
    tokens_->setObjectName(QStringLiteral("tokens"));
    bet_->setObjectName(QStringLiteral("bet"));
    cards_->setObjectName(QStringLiteral("cards"));
    addRow("&Shows:", shows_);
    addRow("&Tokens:", tokens_);
    addRow("&Bet:", bet_);
    addRow("C&ards:", cards_);
    layout->addLayout(form);

    auto* actions = new QHBoxLayout();
    capture_ = new QPushButton(QStringLiteral("&Capture"), this);
    undo_ = new QPushButton(QStringLiteral("&Undo last"), this);
    actions->addWidget(capture_);
    actions->addWidget(undo_);
    actions->addStretch(1);
    layout->addLayout(actions);

    picture_ = new QLabel(this);
    picture_->setFixedSize(kPictureWidth, kPictureHeight);
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->installEventFilter(this);
    layout->addWidget(picture_);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    // Room for a few lines, written from the top: a long message never spills over the
    // picture above it.
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);
    layout->addWidget(new QLabel(QStringLiteral("Not seen yet:"), this));
    missing_ = new QPlainTextEdit(this);
    missing_->setReadOnly(true);
    missing_->setFixedHeight(72);
    layout->addWidget(missing_);

    auto* bottom = new QHBoxLayout();
    save_ = new QPushButton(QStringLiteral("Sa&ve"), this);
    reset_ = new QPushButton(QStringLiteral("&Reset to the built-ins"), this);
    restore_ = new QPushButton(QStringLiteral("Restore the &previous calibration"), this);
    restore_->setToolTip(
        QStringLiteral("Puts back the calibration as it was before the last save or reset"));
    restore_->setEnabled(screen::HasPreviousCalibration(services_.folder));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    bottom->addWidget(save_);
    bottom->addWidget(reset_);
    bottom->addWidget(restore_);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    capture_->setObjectName(QStringLiteral("capture"));
    undo_->setObjectName(QStringLiteral("undo"));
    save_->setObjectName(QStringLiteral("save"));
    restore_->setObjectName(QStringLiteral("restore"));
    for (QPushButton* button : {capture_, undo_, save_, reset_, restore_, close}) {
        button->setAutoDefault(false);
    }

    captureTimer_ = new QTimer(this);
    captureTimer_->setSingleShot(true);
    connect(captureTimer_, &QTimer::timeout, this, [this] { OnCaptureTick(); });
    connect(capture_, &QPushButton::clicked, this, [this] { OnCapture(); });
    connect(undo_, &QPushButton::clicked, this, [this] { OnUndo(); });
    connect(save_, &QPushButton::clicked, this, [this] { SaveCalibration(); });
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(restore_, &QPushButton::clicked, this, [this] { RestorePrevious(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(shows_, &QComboBox::currentIndexChanged, this, [this] { ScheduleLayout(); });
    installEventFilter(this);

    // The word-wrapped texts get room for their longest form up front, so the window's
    // minimum height holds everything at once and no text is ever laid over the picture.
    instruction_->setMinimumHeight(2 * instruction_->fontMetrics().lineSpacing());
    instruction_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    status_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    status_->setFixedHeight(3 * status_->fontMetrics().lineSpacing());

    shows_->setCurrentIndex(0);
    instruction_->setText(QString::fromLatin1(kSteps[0].ask));
    SetStatus(QStringLiteral("The calibration is saved in %1.")
                  .arg(QString::fromStdString(services_.folder.string())),
              false);
    UpdateMissing();
}

CCalibrationDlg::~CCalibrationDlg() {
    // A capture cut short by closing must not leave the companion's windows hidden.
    for (QWidget* window : hidden_) {
        window->show();
    }
}

QString CCalibrationDlg::StatusText() const { return status_->text(); }

TypedValues CCalibrationDlg::Typed() const {
    const Step& step = kSteps[std::clamp(shows_->currentIndex(), 0, kStepCount - 1)];
    TypedValues typed;
    typed.kind = step.kind;
    typed.phase = step.phase;
    typed.tokens = tokens_->text().trimmed().toStdString();
    typed.bet = bet_->text().trimmed().toStdString();
    typed.cards = cards_->text().trimmed().toStdString();
    return typed;
}

void CCalibrationDlg::SetStatus(const QString& text, bool problem) {
    status_->setText(text);
    status_->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
    ScheduleLayout();
}

void CCalibrationDlg::OnCapture() {
    if (state_ == "capturing") {
        return;
    }
    // The typed values first: a mistake there needs no capture.
    TypedValues typed = Typed();
    if (typed.kind == screen::ScreenKind::ButtonScreen) {
        typed.corner = platform::Point{0, 0};
    }
    screen::CaptureTruth truth;
    std::string error;
    if (!TruthFromTyped(typed, truth, error)) {
        SetStatus(QString::fromStdString(error), true);
        return;
    }
    captureWindow_ = services_.gameWindow ? services_.gameWindow() : platform::kNoWindow;
    const auto outer = captureWindow_ != platform::kNoWindow
                           ? services_.desktop.OuterRect(captureWindow_)
                           : std::nullopt;
    if (!outer) {
        SetStatus(QStringLiteral("The game window is not found: open the game in the browser "
                                 "(at 100 % zoom) and press Capture again."),
                  true);
        return;
    }
    pendingCorner_.reset();
    // The companion's own windows must not cover the game in the picture.
    const QRect game(outer->left, outer->top, outer->right - outer->left,
                     outer->bottom - outer->top);
    beforeHiding_.reset();
    if (ShowsOwnWindow(*outer)) {
        // What the screen shows with them, to see when the browser has painted over them.
        platform::Image24 before;
        if (services_.desktop.CaptureWindow(captureWindow_, {outer->left, outer->top},
                                            outer->right - outer->left + 1,
                                            outer->bottom - outer->top + 1, before)) {
            beforeHiding_ = std::move(before);
        }
        std::vector<QWidget*> own = services_.ownWindows;
        own.push_back(this);
        for (QWidget* window : own) {
            if (window != nullptr && window->isVisible() &&
                window->frameGeometry().intersects(game)) {
                window->hide();
                hidden_.push_back(window);
            }
        }
    }
    state_ = "capturing";
    lastGrab_.reset();
    grabs_ = 0;
    SetStatus(QStringLiteral("Capturing the game window..."), false);
    captureTimer_->start(hidden_.empty() ? 0 : kCaptureGrabInterval);
}

bool CCalibrationDlg::ShowsOwnWindow(const platform::Rect& game) const {
    // A grid of points over the game window, every 32 pixels: a window of the companion that
    // shows anywhere over it shows at one of them (each is far larger).
    constexpr int kStep = 32;
    for (int y = game.top; y < game.bottom; y += kStep) {
        for (int x = game.left; x < game.right; x += kStep) {
            const platform::WindowId at = services_.desktop.WindowAt({x, y});
            if (at != platform::kNoWindow && services_.desktop.IsOwnWindow(at)) {
                return true;
            }
        }
    }
    return false;
}

void CCalibrationDlg::OnCaptureTick() {
    const auto outer = services_.desktop.OuterRect(captureWindow_);
    platform::Image24 grab;
    // The window's outer rectangle taken inclusive, as the reader captures it.
    if (!outer || !services_.desktop.CaptureWindow(captureWindow_, {outer->left, outer->top},
                                                   outer->right - outer->left + 1,
                                                   outer->bottom - outer->top + 1, grab)) {
        lastGrab_.reset();
        FinishCapture();
        return;
    }
    ++grabs_;
    // Settled: two grabs in a row alike and, when windows of the companion were hidden, the
    // browser has painted where they were (the screen no longer shows what it showed with
    // them).
    const bool repainted = hidden_.empty() || !beforeHiding_ || !SameImage(*beforeHiding_, grab);
    const bool settled = repainted && lastGrab_ && SameImage(*lastGrab_, grab);
    lastGrab_ = std::move(grab);
    if (settled) {
        FinishCapture();
        return;
    }
    if (grabs_ >= kMaxGrabs) {
        // A game that never rests is taken as it is last (the read-back checks it); a screen
        // that still shows the companion's windows is not.
        if (!repainted) {
            lastGrab_.reset();
            coveredFailure_ = true;
        }
        FinishCapture();
        return;
    }
    captureTimer_->start(kCaptureGrabInterval);
}

void CCalibrationDlg::FinishCapture() {
    for (QWidget* window : hidden_) {
        window->show();
    }
    hidden_.clear();
    beforeHiding_.reset();
    raise();
    activateWindow();
    state_ = "ready";
    if (!lastGrab_) {
        SetStatus(coveredFailure_
                      ? QStringLiteral("The game window was not shown again where this window "
                                       "covered it; move this window off the game and press "
                                       "Capture again.")
                      : QStringLiteral("The game window could not be captured (it was closed "
                                       "or moved off the screen)."),
                  true);
        coveredFailure_ = false;
        return;
    }
    platform::Image24 picture = std::move(*lastGrab_);
    lastGrab_.reset();
    TakePicture(picture);
}

void CCalibrationDlg::TakePicture(const platform::Image24& picture) {
    TypedValues typed = Typed();
    if (typed.kind == screen::ScreenKind::ButtonScreen) {
        ShowPicture(picture);
        pendingCorner_ = picture;
        state_ = "corner";
        SetStatus(QStringLiteral("Click the top-left corner of the box in the picture above."),
                  false);
        return;
    }
    std::string error;
    if (!session_.Add(picture, typed, error)) {
        SetStatus(QStringLiteral("Not kept: %1").arg(QString::fromStdString(error)), true);
        return;
    }
    ShowPicture(picture);
    AddWithTyped(typed);
}

void CCalibrationDlg::ClickPictureAt(QPoint shown) {
    if (!pendingCorner_) {
        return;
    }
    TypedValues typed = Typed();
    typed.kind = screen::ScreenKind::ButtonScreen;
    typed.corner =
        platform::Point{static_cast<int>(shown.x() / scale_), static_cast<int>(shown.y() / scale_)};
    std::string error;
    const bool added = session_.Add(*pendingCorner_, typed, error);
    pendingCorner_.reset();
    state_ = "ready";
    if (!added) {
        SetStatus(QStringLiteral("Not kept: %1 Capture the button screen again and click "
                                 "nearer the box's corner.")
                      .arg(QString::fromStdString(error)),
                  true);
        return;
    }
    AddWithTyped(typed);
}

void CCalibrationDlg::AddWithTyped(const TypedValues& typed) {
    SetStatus(QStringLiteral("Capture %1 kept: %2")
                  .arg(session_.Count())
                  .arg(QString::fromStdString(session_.LastSummary())),
              false);
    if (asked_ < kStepCount && typed.kind == kSteps[asked_].kind &&
        typed.phase == kSteps[asked_].phase) {
        AskNext();
    }
    UpdateMissing();
}

void CCalibrationDlg::AskNext() {
    ++asked_;
    if (asked_ < kStepCount) {
        shows_->setCurrentIndex(asked_);
        instruction_->setText(QString::fromLatin1(kSteps[asked_].ask));
    } else {
        instruction_->setText(QString::fromLatin1(kMoreAsk));
    }
}

void CCalibrationDlg::OnUndo() {
    if (pendingCorner_) {
        pendingCorner_.reset();
        state_ = "ready";
        SetStatus(QStringLiteral("The button screen's capture was dropped."), false);
        return;
    }
    if (session_.Count() == 0) {
        return;
    }
    session_.RemoveLast();
    SetStatus(QStringLiteral("The last capture was dropped; %1 kept.").arg(session_.Count()),
              false);
    UpdateMissing();
}

void CCalibrationDlg::UpdateMissing() {
    const std::vector<std::string> missing = session_.Missing();
    QString text;
    for (const std::string& line : missing) {
        text += QString::fromStdString(line) + QLatin1Char('\n');
    }
    if (missing.empty()) {
        text = QStringLiteral("Nothing: every picture, rank and digit was seen. Press Save.");
    }
    missing_->setPlainText(text.trimmed());
    ScheduleLayout();
}

void CCalibrationDlg::ShowPicture(const platform::Image24& picture) {
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    scale_ = std::min({1.0, static_cast<double>(kPictureWidth) / picture.width,
                       static_cast<double>(kPictureHeight) / picture.height});
    const QImage image = ToQImage(picture);
    picture_->setPixmap(QPixmap::fromImage(
        scale_ < 1.0 ? image.scaled(static_cast<int>(picture.width * scale_),
                                    static_cast<int>(picture.height * scale_),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     : image));
    ScheduleLayout();
}

bool CCalibrationDlg::SaveCalibration() {
    if (session_.Count() == 0) {
        SetStatus(QStringLiteral("Nothing to save: capture the game first."), true);
        return false;
    }
    // What the folder holds stays unless these captures teach it anew (Reset starts afresh).
    screen::CalibrationSet saved;
    screen::ReadCalibration(services_.folder, saved);
    screen::CalibrationSet set;
    std::vector<std::string> disagreements;
    const bool readBack = session_.Finish(saved, set, disagreements);
    if (!readBack) {
        QString text = QStringLiteral(
            "Nothing saved: the new pictures and fonts do not read every capture back as "
            "typed:");
        for (const std::string& line : disagreements) {
            text += QLatin1Char('\n') + QString::fromStdString(line);
        }
        SetStatus(text, true);
        return false;
    }
    std::string error;
    if (!screen::SaveCalibration(services_.folder, set, error)) {
        SetStatus(QStringLiteral("Nothing saved: %1").arg(QString::fromStdString(error)), true);
        return false;
    }
    // What is in force is what the folder gives, checked as at start-up.
    const screen::CalibrationLoad load = screen::LoadCalibration(services_.folder);
    if (services_.inForce) {
        services_.inForce(load);
    }
    state_ = "saved";
    QString text = QStringLiteral("Saved to %1 and in force: %2.")
                       .arg(QString::fromStdString(services_.folder.string()),
                            QString::fromStdString(load.Summary()));
    for (const std::string& problem : load.problems) {
        text += QLatin1Char('\n') + QString::fromStdString(problem);
    }
    SetStatus(text, !load.problems.empty());
    restore_->setEnabled(screen::HasPreviousCalibration(services_.folder));
    return load.problems.empty();
}

bool CCalibrationDlg::RestorePrevious() {
    int restored = 0;
    std::string error;
    const bool ok = screen::RestorePreviousCalibration(services_.folder, restored, error);
    const screen::CalibrationLoad load = screen::LoadCalibration(services_.folder);
    if (services_.inForce) {
        services_.inForce(load);
    }
    state_ = "ready";
    SetStatus(ok ? QStringLiteral("The previous calibration is back in force: %1. Restore again "
                                  "to undo this.")
                       .arg(QString::fromStdString(load.Summary()))
                 : QStringLiteral("Nothing restored: %1").arg(QString::fromStdString(error)),
              !ok);
    restore_->setEnabled(screen::HasPreviousCalibration(services_.folder));
    return ok;
}

void CCalibrationDlg::OnReset() {
    const auto answer = QMessageBox::question(
        this, QString::fromLatin1(kTitle),
        QStringLiteral("Remove the calibration in %1 and go back to the built-in pictures and "
                       "fonts?")
            .arg(QString::fromStdString(services_.folder.string())));
    if (answer != QMessageBox::Yes) {
        return;
    }
    int removed = 0;
    std::string error;
    const bool ok = screen::RemoveCalibration(services_.folder, removed, error);
    const screen::CalibrationLoad load = screen::LoadCalibration(services_.folder);
    if (services_.inForce) {
        services_.inForce(load);
    }
    state_ = "ready";
    restore_->setEnabled(screen::HasPreviousCalibration(services_.folder));
    SetStatus(ok ? QStringLiteral("%1 calibration files removed; the built-in pictures and fonts "
                                  "are in force (Restore puts them back).")
                       .arg(removed)
                 : QStringLiteral("The calibration could not be removed: %1")
                       .arg(QString::fromStdString(error)),
              !ok);
}

bool CCalibrationDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            ClickPictureAt(mouse->position().toPoint());
            return true;
        }
    }
    if (watched == this && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                            event->type() == QEvent::Resize)) {
        ScheduleLayout();
    }
    return QDialog::eventFilter(watched, event);
}

std::string CCalibrationDlg::Layout() const {
    const QPoint at = picture_->mapTo(this, QPoint(0, 0));
    std::string layout =
        "window " + std::to_string(width()) + ' ' + std::to_string(height()) + '\n';
    layout += "picture " + std::to_string(at.x()) + ' ' + std::to_string(at.y()) + ' ' +
              std::to_string(picture_->width()) + ' ' + std::to_string(picture_->height()) + ' ' +
              std::to_string(static_cast<int>(scale_ * 1000 + 0.5)) + '\n';
    layout += "captures " + std::to_string(session_.Count()) + '\n';
    layout += "asked " + std::to_string(asked_) + '\n';
    layout += "state " + state_ + '\n';
    layout += "status " + OneLine(status_->text()).toStdString() + '\n';
    return layout;
}

void CCalibrationDlg::ScheduleLayout() {
    if (services_.layoutFile.empty() || layoutPending_) {
        return;
    }
    layoutPending_ = true;
    QTimer::singleShot(0, this, [this] { WriteLayout(); });
}

void CCalibrationDlg::WriteLayout() {
    layoutPending_ = false;
    const config::FileWriteResult written = config::WriteFileWhole(services_.layoutFile, Layout());
    if (!written.Ok()) {
        std::fprintf(stderr, "zindle: cannot write the calibration layout to %s: %s\n",
                     services_.layoutFile.string().c_str(), written.error.c_str());
    }
}

}  // namespace app
