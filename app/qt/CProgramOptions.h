#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <filesystem>

#include "app/ProgramOptions.h"
#include "config/Settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSoundEffect;

namespace app {

/// The "Program options" dialog drawn with Qt: what it shows, its rules and the save on OK are
/// app::ProgramOptions'; this class lays out the controls, shows the values and hands back
/// what the user changed. Cancel writes nothing; the caller reloads the settings after OK.
///
/// When the file cannot be written, OK leaves the dialog open and says so and where.
class CProgramOptions : public QDialog {
public:
    static constexpr const char* kTitle = ProgramOptions::kTitle;
    /// The hold strategy list's entries, indexed by Settings::HoldStrategy.
    static constexpr const char* kStrategyRules =
        ProgramOptions::kHoldStrategyChoices[config::kHoldStrategyRules];
    static constexpr const char* kStrategyBest =
        ProgramOptions::kHoldStrategyChoices[config::kHoldStrategyBest];

    /// `settings` is read to fill the controls (an out-of-range PlaySpeed is set to 4 in
    /// it); `file` is where OK writes.
    CProgramOptions(config::Settings& settings, std::filesystem::path file, QIcon playIcon,
                    QIcon browseIcon, QWidget* parent = nullptr);
    ~CProgramOptions() override;

    /// The options as the controls show them now.
    config::Settings ReadControls() const;

    // The commands, public so tests can drive them exactly as the controls do.
    void OnDefault();
    /// Writes the file; true and the dialog closes with OK, or false and it stays open.
    bool OnOk();
    void OnPlaySoundOnStartClicked();
    void OnAlwaysPlayAgainClicked();
    void OnPlayTimeChanged();
    void OnSpeedChanged();
    void OnPlay();
    void OnBrowse();

    QCheckBox* AlwaysOnTopBox() const { return alwaysOnTop_; }
    QCheckBox* AlwaysHintBox() const { return alwaysHint_; }
    QCheckBox* MinimizeToTrayBox() const { return minimizeToTray_; }
    QCheckBox* AlwaysPlayAgainBox() const { return alwaysPlayAgain_; }
    QCheckBox* PlaySoundOnStartBox() const { return playSoundOnStart_; }
    QComboBox* PlayTimeCombo() const { return playTime_; }
    QComboBox* BetCombo() const { return bet_; }
    QLineEdit* SoundFileEdit() const { return soundFile_; }
    QPushButton* PlayButton() const { return play_; }
    QPushButton* BrowseButton() const { return browse_; }
    QSlider* SpeedSlider() const { return speed_; }
    QGroupBox* SpeedGroup() const { return speedGroup_; }
    QRadioButton* BetMaxRadio() const { return betMax_; }
    QRadioButton* BetPerLineRadio() const { return betPerLine_; }
    QComboBox* HoldStrategyCombo() const { return holdStrategy_; }
    QLabel* ErrorLabel() const { return error_; }

private:
    /// Every control from the model's values (opening, Default).
    void Show();
    /// What a rule may have changed: the enabled states, the caption, Play Time and replay.
    void ShowRules();

    ProgramOptions options_;
    QCheckBox* alwaysOnTop_ = nullptr;
    QCheckBox* alwaysHint_ = nullptr;
    QCheckBox* minimizeToTray_ = nullptr;
    QCheckBox* alwaysPlayAgain_ = nullptr;
    QCheckBox* playSoundOnStart_ = nullptr;
    QComboBox* playTime_ = nullptr;
    QComboBox* bet_ = nullptr;
    QLineEdit* soundFile_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* browse_ = nullptr;
    QSlider* speed_ = nullptr;
    QGroupBox* speedGroup_ = nullptr;
    QRadioButton* betMax_ = nullptr;
    QRadioButton* betPerLine_ = nullptr;
    QComboBox* holdStrategy_ = nullptr;
    QLabel* error_ = nullptr;
    QSoundEffect* sound_ = nullptr;
};

}  // namespace app
