#include "config/qt/CProgramOptions.h"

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

#include "config/ProgramPaths.h"
#include "config/SettingsFile.h"
#include "config/SettingsTable.h"

namespace config {

namespace {

// Dialog units to pixels with the dialog font's base units 6 x 13.
QRect Dlu(int x, int y, int w, int h) {
    return QRect(x * 6 / 4, y * 13 / 8, w * 6 / 4, h * 13 / 8);
}

constexpr int kSpeedMin = 1;
constexpr int kSpeedMax = 10;
constexpr int kDefaultSpeed = 4;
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
    : QDialog(parent), file_(std::move(file)) {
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
    playTime_->addItems({QStringLiteral("1 hour"), QStringLiteral("2 hour"),
                         QStringLiteral("4 hour"), QStringLiteral("8 hour"),
                         QStringLiteral("16 hour"), QStringLiteral("24 hour"),
                         QStringLiteral("Never Stop")});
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
    speed_->setRange(kSpeedMin, kSpeedMax);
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
    bet_->addItems({QStringLiteral("Current"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("3"), QStringLiteral("Random")});
    bet_->setGeometry(Dlu(74, 139, 48, 12));
    betMax_ = new QRadioButton(QStringLiteral("Bet Max"), this);
    betMax_->setGeometry(Dlu(148, 140, 42, 10));

    AddGroup(this, QStringLiteral("Hold strategy (hint and AutoPlay)"), Dlu(7, 162, 198, 26));
    AddText(this, "Hold", Dlu(16, 173, 20, 10));
    holdStrategy_ = new QComboBox(this);
    // Indexed by the stored value: 0 the rules, 1 the best return for the [PAYTABLE] in force.
    holdStrategy_->addItems(
        {QString::fromLatin1(kStrategyRules), QString::fromLatin1(kStrategyBest)});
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

    Fill(settings);
}

CProgramOptions::~CProgramOptions() = default;

void CProgramOptions::Fill(Settings& settings) {
    alwaysHint_->setChecked(settings.AlwaysHint);
    minimizeToTray_->setChecked(settings.MinimizeToTray);
    alwaysOnTop_->setChecked(settings.AlwaysOnTop);
    alwaysPlayAgain_->setChecked(settings.AlwaysPlayAgain);
    playSoundOnStart_->setChecked(settings.PlaySoundOnStart2);
    soundFile_->setText(QString::fromStdString(settings.SoundFile));
    // A value outside the list leaves the list without a selection.
    playTime_->setCurrentIndex(settings.PlayTime >= 0 && settings.PlayTime < playTime_->count()
                                   ? settings.PlayTime
                                   : -1);
    if (settings.PlaySpeed < kSpeedMin || settings.PlaySpeed > kSpeedMax) {
        settings.PlaySpeed = kDefaultSpeed;
    }
    speed_->setValue(settings.PlaySpeed);
    UpdateSpeedCaption();
    betMax_->setChecked(settings.BetMax);
    betPerLine_->setChecked(!settings.BetMax);
    bet_->setCurrentIndex(settings.EditValue >= 0 && settings.EditValue < bet_->count()
                              ? settings.EditValue
                              : -1);
    holdStrategy_->setCurrentIndex(settings.HoldStrategy == kHoldStrategyBest ? kHoldStrategyBest
                                                                              : kHoldStrategyRules);
    alwaysPlayAgainBefore_ = alwaysPlayAgain_->isChecked();
    ApplySoundRule();
    ApplyPlayAgainRule();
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
    const int typed = bet_->findText(bet_->currentText(), Qt::MatchFixedString);
    settings.EditValue = typed;
    settings.BetMax = betMax_->isChecked();
    settings.HoldStrategy =
        holdStrategy_->currentIndex() == kHoldStrategyBest ? kHoldStrategyBest : kHoldStrategyRules;
    return settings;
}

void CProgramOptions::ApplySoundRule() {
    const bool on = playSoundOnStart_->isChecked();
    soundFile_->setEnabled(on);
    play_->setEnabled(on);
    browse_->setEnabled(on);
}

void CProgramOptions::ApplyPlayAgainRule() {
    const bool wasChecked = alwaysPlayAgainBefore_;
    const bool checked = alwaysPlayAgain_->isChecked();
    playTime_->setEnabled(checked);
    // A play-time limit cannot be chosen without automatic replay.
    if (wasChecked && !checked) {
        playTime_->setCurrentIndex(kPlayTimeNeverStop);
    }
    alwaysPlayAgainBefore_ = checked;
}

void CProgramOptions::UpdateSpeedCaption() {
    speedGroup_->setTitle(QString::fromLatin1(kSpeedCaption).arg(speed_->value()));
}

void CProgramOptions::OnPlaySoundOnStartClicked() { ApplySoundRule(); }

void CProgramOptions::OnAlwaysPlayAgainClicked() { ApplyPlayAgainRule(); }

void CProgramOptions::OnPlayTimeChanged() {
    alwaysPlayAgain_->setChecked(true);
    alwaysPlayAgainBefore_ = true;
}

void CProgramOptions::OnSpeedChanged() { UpdateSpeedCaption(); }

void CProgramOptions::OnDefault() {
    const Settings defaults = DefaultSettings();
    betMax_->setChecked(defaults.BetMax);
    betPerLine_->setChecked(!defaults.BetMax);
    bet_->setCurrentIndex(defaults.EditValue);
    alwaysHint_->setChecked(defaults.AlwaysHint);
    minimizeToTray_->setChecked(defaults.MinimizeToTray);
    alwaysOnTop_->setChecked(defaults.AlwaysOnTop);
    alwaysPlayAgain_->setChecked(defaults.AlwaysPlayAgain);
    playTime_->setCurrentIndex(defaults.PlayTime);
    playSoundOnStart_->setChecked(defaults.PlaySoundOnStart2);
    soundFile_->setText(QString::fromStdString(defaults.SoundFile));
    speed_->setValue(defaults.PlaySpeed);
    holdStrategy_->setCurrentIndex(defaults.HoldStrategy);
    UpdateSpeedCaption();
    ApplySoundRule();
    ApplyPlayAgainRule();
}

bool CProgramOptions::OnOk() {
    if (const SaveResult saved = SaveSettings(ReadControls(), file_); !saved.Ok()) {
        // Saying nothing here would lose the user's changes silently.
        error_->setText(QStringLiteral("The options could not be saved to %1: %2")
                            .arg(QString::fromStdString(file_.string()),
                                 QString::fromStdString(saved.error)));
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
    const std::string file = soundFile_->text().toStdString();
    if (file.empty()) {
        return;
    }
    const QString path = QString::fromStdString(MakeFullPath(GetProgramFolder(), file));
    // A file that does not exist plays nothing and says nothing.
    if (!QFileInfo(path).isFile()) {
        return;
    }
    if (sound_ == nullptr) {
        sound_ = new QSoundEffect(this);
    }
    sound_->setSource(QUrl::fromLocalFile(path));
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

}  // namespace config
