#include "app/qt/CProgramOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSoundEffect>
#include <QUrl>
#include <utility>

#include "config/SettingsTable.h"

namespace app {

using config::kHoldStrategyBest;
using config::kHoldStrategyRules;
using config::Settings;

namespace {

// Dialog units to pixels with the dialog font's base units 6 x 13.
QRect Dlu(int x, int y, int w, int h) {
    return QRect(x * 6 / 4, y * 13 / 8, w * 6 / 4, h * 13 / 8);
}

constexpr int kErrorAreaHeight = 40;

QCheckBox* AddCheck(QWidget* parent, const char* text, const QRect& place) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setGeometry(place);
    return box;
}

QLabel* AddText(QWidget* parent, const char* text, const QRect& place) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(place);
    return label;
}

QGroupBox* AddGroup(QWidget* parent, const QString& title, const QRect& place) {
    auto* group = new QGroupBox(title, parent);
    group->setGeometry(place);
    group->lower();
    return group;
}

}  // namespace

CProgramOptions::CProgramOptions(Settings& settings, std::filesystem::path file, QIcon playIcon,
                                 QIcon browseIcon, QWidget* parent)
    : QDialog(parent), options_(settings, std::move(file)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The original layout, 186 units high, with the hold strategy's group added above the
    // buttons.
    setFixedSize(Dlu(0, 0, 214, 214).size());

    AddGroup(this, QStringLiteral("General"), Dlu(7, 7, 83, 43));
    alwaysOnTop_ = AddCheck(this, "Always on top", Dlu(13, 16, 66, 10));
    alwaysHint_ = AddCheck(this, "Always hint", Dlu(13, 27, 66, 10));
    minimizeToTray_ = AddCheck(this, "Minimize to tray", Dlu(13, 38, 71, 8));

    AddGroup(this, QStringLiteral("Auto play"), Dlu(93, 7, 112, 43));
    alwaysPlayAgain_ = AddCheck(this, "Always play again", Dlu(99, 18, 79, 10));
    AddText(this, "Play Time", Dlu(100, 33, 33, 10));
    playTime_ = new QComboBox(this);
    for (const char* choice : ProgramOptions::kPlayTimeChoices) {
        playTime_->addItem(QString::fromLatin1(choice));
    }
    playTime_->setGeometry(Dlu(139, 31, 57, 12));

    AddGroup(this, QStringLiteral("Sound"), Dlu(7, 52, 198, 39));
    playSoundOnStart_ = AddCheck(this, "Play sound on startup", Dlu(18, 61, 88, 10));
    soundFile_ = new QLineEdit(this);
    soundFile_->setGeometry(Dlu(17, 74, 138, 12));
    play_ = new QPushButton(playIcon, QString(), this);
    play_->setGeometry(Dlu(162, 74, 15, 13));
    play_->setIconSize(QSize(16, 16));
    play_->setToolTip(QStringLiteral("Play"));
    browse_ = new QPushButton(browseIcon, QString(), this);
    browse_->setGeometry(Dlu(182, 74, 15, 13));
    browse_->setIconSize(QSize(16, 16));
    browse_->setToolTip(QStringLiteral("Browse"));

    speedGroup_ = AddGroup(this, QStringLiteral("Play Speed"), Dlu(7, 95, 198, 28));
    speed_ = new QSlider(Qt::Horizontal, this);
    speed_->setGeometry(Dlu(37, 104, 140, 14));
    speed_->setRange(ProgramOptions::kSpeedMin, ProgramOptions::kSpeedMax);
    speed_->setTickInterval(1);
    speed_->setTickPosition(QSlider::TicksBothSides);
    speed_->setPageStep(1);
    AddText(this, "fast", Dlu(21, 108, 14, 8));
    AddText(this, "slow", Dlu(177, 108, 14, 8));

    AddGroup(this, QStringLiteral("Autoplay"), Dlu(7, 128, 198, 31));
    betPerLine_ = new QRadioButton(QStringLiteral("Bet Per Line"), this);
    betPerLine_->setGeometry(Dlu(16, 140, 55, 10));
    bet_ = new QComboBox(this);
    bet_->setEditable(true);
    bet_->setInsertPolicy(QComboBox::NoInsert);
    for (const char* choice : ProgramOptions::kBetChoices) {
        bet_->addItem(QString::fromLatin1(choice));
    }
    bet_->setGeometry(Dlu(74, 139, 48, 12));
    betMax_ = new QRadioButton(QStringLiteral("Bet Max"), this);
    betMax_->setGeometry(Dlu(148, 140, 42, 10));

    AddGroup(this, QStringLiteral("Hold strategy (hint and AutoPlay)"), Dlu(7, 162, 198, 26));
    AddText(this, "Hold", Dlu(16, 173, 20, 10));
    holdStrategy_ = new QComboBox(this);
    // Indexed by the stored value: 0 the rules, 1 the best return for the [PAYTABLE] in force.
    for (const char* choice : ProgramOptions::kHoldStrategyChoices) {
        holdStrategy_->addItem(QString::fromLatin1(choice));
    }
    holdStrategy_->setGeometry(Dlu(40, 171, 120, 12));
    holdStrategy_->setToolTip(QStringLiteral(
        "The best expected return is worked out exactly for the pay table of the settings "
        "file's [PAYTABLE] section (the practice table's when there is none)."));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(Dlu(23, 193, 50, 14));
    ok->setDefault(true);
    auto* defaults = new QPushButton(QStringLiteral("Default"), this);
    defaults->setGeometry(Dlu(83, 193, 50, 14));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(Dlu(143, 193, 50, 14));

    error_ = new QLabel(this);
    error_->setGeometry(8, height(), width() - 16, kErrorAreaHeight - 4);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00000;"));
    error_->hide();

    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(playSoundOnStart_, &QCheckBox::clicked, this, [this] { OnPlaySoundOnStartClicked(); });
    connect(alwaysPlayAgain_, &QCheckBox::clicked, this, [this] { OnAlwaysPlayAgainClicked(); });
    connect(playTime_, &QComboBox::activated, this, [this] { OnPlayTimeChanged(); });
    connect(speed_, &QSlider::valueChanged, this, [this] { OnSpeedChanged(); });
    connect(play_, &QPushButton::clicked, this, [this] { OnPlay(); });
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });

    Show();
}

CProgramOptions::~CProgramOptions() = default;

void CProgramOptions::Show() {
    const Settings& values = options_.Values();
    alwaysHint_->setChecked(values.AlwaysHint);
    minimizeToTray_->setChecked(values.MinimizeToTray);
    alwaysOnTop_->setChecked(values.AlwaysOnTop);
    playSoundOnStart_->setChecked(values.PlaySoundOnStart2);
    soundFile_->setText(QString::fromStdString(values.SoundFile));
    speed_->setValue(values.PlaySpeed);
    betMax_->setChecked(values.BetMax);
    betPerLine_->setChecked(!values.BetMax);
    // A value outside a list leaves the list without a selection.
    bet_->setCurrentIndex(values.EditValue >= 0 && values.EditValue < bet_->count()
                              ? values.EditValue
                              : -1);
    holdStrategy_->setCurrentIndex(values.HoldStrategy == kHoldStrategyBest ? kHoldStrategyBest
                                                                            : kHoldStrategyRules);
    ShowRules();
}

void CProgramOptions::ShowRules() {
    const Settings& values = options_.Values();
    alwaysPlayAgain_->setChecked(values.AlwaysPlayAgain);
    playTime_->setCurrentIndex(values.PlayTime >= 0 && values.PlayTime < playTime_->count()
                                   ? values.PlayTime
                                   : -1);
    playTime_->setEnabled(options_.PlayTimeEnabled());
    const bool sound = options_.SoundControlsEnabled();
    soundFile_->setEnabled(sound);
    play_->setEnabled(sound);
    browse_->setEnabled(sound);
    speedGroup_->setTitle(
        QString::fromStdString(ProgramOptions::SpeedCaption(options_.Values().PlaySpeed)));
}

Settings CProgramOptions::ReadControls() const {
    Settings settings;
    settings.PlaySpeed = speed_->value();
    settings.AlwaysHint = alwaysHint_->isChecked();
    settings.MinimizeToTray = minimizeToTray_->isChecked();
    settings.AlwaysOnTop = alwaysOnTop_->isChecked();
    settings.AlwaysPlayAgain = alwaysPlayAgain_->isChecked();
    settings.PlayTime = playTime_->currentIndex();
    settings.PlaySoundOnStart2 = playSoundOnStart_->isChecked();
    settings.SoundFile = soundFile_->text().toStdString();
    // Typed text that matches no item is no selection: -1, repaired when it is loaded.
    settings.EditValue = ProgramOptions::BetChoice(bet_->currentText().toStdString());
    settings.BetMax = betMax_->isChecked();
    settings.HoldStrategy =
        holdStrategy_->currentIndex() == kHoldStrategyBest ? kHoldStrategyBest : kHoldStrategyRules;
    return settings;
}

void CProgramOptions::OnPlaySoundOnStartClicked() {
    options_.Take(ReadControls());
    ShowRules();
}

void CProgramOptions::OnAlwaysPlayAgainClicked() {
    options_.Take(ReadControls());
    options_.OnAlwaysPlayAgainClicked();
    ShowRules();
}

void CProgramOptions::OnPlayTimeChanged() {
    options_.Take(ReadControls());
    options_.OnPlayTimeChosen();
    ShowRules();
}

void CProgramOptions::OnSpeedChanged() {
    // The slider moves while the values are being shown too: only the caption follows it.
    speedGroup_->setTitle(
        QString::fromStdString(ProgramOptions::SpeedCaption(speed_->value())));
}

void CProgramOptions::OnDefault() {
    options_.OnDefault();
    Show();
}

bool CProgramOptions::OnOk() {
    options_.Take(ReadControls());
    if (const std::string error = options_.Save(); !error.empty()) {
        error_->setText(QString::fromStdString(error));
        if (error_->isHidden()) {
            setFixedSize(width(), height() + kErrorAreaHeight);
            error_->move(8, height() - kErrorAreaHeight + 2);
            error_->show();
        }
        return false;
    }
    accept();
    return true;
}

void CProgramOptions::OnPlay() {
    options_.Take(ReadControls());
    // A missing file plays nothing and says nothing.
    const std::optional<std::filesystem::path> path = options_.SoundToPlay();
    if (!path) {
        return;
    }
    if (sound_ == nullptr) {
        sound_ = new QSoundEffect(this);
    }
    sound_->setSource(QUrl::fromLocalFile(QString::fromStdString(path->string())));
    sound_->play();
}

void CProgramOptions::OnBrowse() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Sound file"), QStringLiteral("*.wav"),
        QStringLiteral("Wave sounds (*.wav)"));
    if (!chosen.isEmpty()) {
        soundFile_->setText(QFileInfo(chosen).absoluteFilePath());
    }
}

}  // namespace app
