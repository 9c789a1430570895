#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <filesystem>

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

namespace config {

/// The "Program options" dialog: shows the options of `Settings`, lets the user change
/// them, and on OK writes all of them to the settings file. Cancel writes nothing. Its values
/// reach `Settings` only through the file: the caller reloads it after OK.
///
/// When the file cannot be written, OK leaves the dialog open and says so and where.
class CProgramOptions : public QDialog {
public:
    static constexpr const char* kTitle = "Program options";
    /// Caption of the speed group: eight spaces before the number and two after it.
    static constexpr const char* kSpeedCaption = "Play Speed        %1  ";
    /// The hold strategy list's entries, indexed by Settings::HoldStrategy.
    static constexpr const char* kStrategyRules = "the fifteen rules";
    static constexpr const char* kStrategyBest = "the best expected return";

    /// `settings` is read to fill the controls (an out-of-range PlaySpeed is set to 4 in
    /// it); `file` is where OK writes.
    CProgramOptions(Settings& settings, std::filesystem::path file, QIcon playIcon,
                    QIcon browseIcon, QWidget* parent = nullptr);
    ~CProgramOptions() override;

    /// The options as the controls show them now.
    Settings ReadControls() const;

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
    void Fill(Settings& settings);
    void ApplySoundRule();
    void ApplyPlayAgainRule();
    void UpdateSpeedCaption();

    std::filesystem::path file_;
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
    /// "Always play again" as last read, for the rule that acts on unticking it.
    bool alwaysPlayAgainBefore_ = false;
};

}  // namespace config
