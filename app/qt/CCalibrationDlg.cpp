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

constexpr int kPictureWidth = 600;
constexpr int kPictureHeight = 380;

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
    : QDialog(parent),
      services_(std::move(services)),
      workflow_(services_.desktop, services_.folder, services_.inForce) {
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    // Never smaller than what it holds: the picture keeps its size and nothing overlaps it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    instruction_ = new QLabel(this);
    instruction_->setWordWrap(true);
    layout->addWidget(instruction_);

    auto* form = new QFormLayout();
    shows_ = new QComboBox(this);
    for (const CalibrationStep& step : kCalibrationSteps) {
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
    connect(undo_, &QPushButton::clicked, this, [this] {
        workflow_.Undo();
        ShowWorkflow();
    });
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
    ShowWorkflow();
}

CCalibrationDlg::~CCalibrationDlg() {
    // A capture cut short by closing must not leave the companion's windows hidden.
    for (QWidget* window : hidden_) {
        window->show();
    }
}

QString CCalibrationDlg::StatusText() const { return status_->text(); }

CalibrationForm CCalibrationDlg::Form() const {
    CalibrationForm form;
    form.step = shows_->currentIndex();
    form.tokens = tokens_->text().trimmed().toStdString();
    form.bet = bet_->text().trimmed().toStdString();
    form.cards = cards_->text().trimmed().toStdString();
    return form;
}

void CCalibrationDlg::ShowWorkflow() {
    const CalibrationWorkflow::Status& status = workflow_.CurrentStatus();
    status_->setText(QString::fromStdString(status.text));
    status_->setStyleSheet(status.problem ? QStringLiteral("color: #b00000;") : QString());
    // The list moves on with the state asked for, and is left alone otherwise: the player
    // may have chosen another one.
    if (workflow_.Asked() != shownAsked_) {
        shownAsked_ = workflow_.Asked();
        if (shownAsked_ < static_cast<int>(kCalibrationSteps.size())) {
            shows_->setCurrentIndex(shownAsked_);
        }
    }
    instruction_->setText(QString::fromLatin1(workflow_.Instruction()));
    missing_->setPlainText(QString::fromStdString(workflow_.MissingText()));
    restore_->setEnabled(workflow_.CanRestore());
    ScheduleLayout();
}

void CCalibrationDlg::OnCapture() {
    const platform::WindowId game =
        services_.gameWindow ? services_.gameWindow() : platform::kNoWindow;
    if (!workflow_.BeginCapture(Form(), game)) {
        ShowWorkflow();
        return;
    }
    // The companion's own windows must not cover the game in the picture.
    if (workflow_.GameCovered()) {
        const platform::Rect& outer = workflow_.CaptureRect();
        const QRect rect(outer.left, outer.top, outer.right - outer.left,
                         outer.bottom - outer.top);
        std::vector<QWidget*> own = services_.ownWindows;
        own.push_back(this);
        for (QWidget* window : own) {
            if (window != nullptr && window->isVisible() && window->frameGeometry().intersects(rect)) {
                window->hide();
                hidden_.push_back(window);
            }
        }
    }
    workflow_.SetOwnWindowsHidden(!hidden_.empty());
    ShowWorkflow();
    captureTimer_->start(hidden_.empty() ? 0 : CalibrationWorkflow::kCaptureGrabIntervalMs);
}

void CCalibrationDlg::OnCaptureTick() {
    if (workflow_.OnGrab() == CalibrationWorkflow::Grab::Again) {
        captureTimer_->start(CalibrationWorkflow::kCaptureGrabIntervalMs);
        return;
    }
    FinishCapture();
}

void CCalibrationDlg::FinishCapture() {
    for (QWidget* window : hidden_) {
        window->show();
    }
    hidden_.clear();
    raise();
    activateWindow();
    if (const std::optional<platform::Image24> picture = workflow_.FinishCapture(Form())) {
        ShowPicture(*picture);
    }
    ShowWorkflow();
}

void CCalibrationDlg::TakePicture(const platform::Image24& picture) {
    if (workflow_.TakePicture(picture, Form())) {
        ShowPicture(picture);
    }
    ShowWorkflow();
}

void CCalibrationDlg::ClickPictureAt(QPoint shown) {
    workflow_.ClickCorner(
        platform::Point{static_cast<int>(shown.x() / scale_), static_cast<int>(shown.y() / scale_)},
        Form());
    ShowWorkflow();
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
    const bool saved = workflow_.Save();
    ShowWorkflow();
    return saved;
}

bool CCalibrationDlg::RestorePrevious() {
    const bool restored = workflow_.RestorePrevious();
    ShowWorkflow();
    return restored;
}

void CCalibrationDlg::OnReset() {
    const auto answer =
        QMessageBox::question(this, QString::fromLatin1(kTitle),
                              QString::fromStdString(workflow_.ResetQuestion()));
    if (answer != QMessageBox::Yes) {
        return;
    }
    workflow_.Reset();
    ShowWorkflow();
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
    layout += "captures " + std::to_string(workflow_.Session().Count()) + '\n';
    layout += "asked " + std::to_string(workflow_.Asked()) + '\n';
    layout += "state " + workflow_.StateName() + '\n';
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
