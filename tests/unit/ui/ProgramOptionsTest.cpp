#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "config/SettingsFile.h"
#include "config/SettingsTable.h"
#include "app/qt/CProgramOptions.h"

namespace {

namespace fs = std::filesystem;
using app::CProgramOptions;
using config::Settings;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("zindle-options-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "Quorvane.ini";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::unique_ptr<CProgramOptions> Open(Settings& settings) {
        return std::make_unique<CProgramOptions>(settings, file, QIcon(), QIcon());
    }

    fs::path folder;
    fs::path file;
};

TEST_F(ProgramOptionsTest, DefaultsFillAsTheUserExpects) {
    Settings settings = config::DefaultSettings();
    auto dialog = Open(settings);
    EXPECT_EQ(dialog->windowTitle(), "Program options");
    EXPECT_TRUE(dialog->AlwaysOnTopBox()->isChecked());
    EXPECT_TRUE(dialog->AlwaysHintBox()->isChecked());
    EXPECT_FALSE(dialog->MinimizeToTrayBox()->isChecked());
    EXPECT_TRUE(dialog->AlwaysPlayAgainBox()->isChecked());
    EXPECT_EQ(dialog->PlayTimeCombo()->currentText(), "Never Stop");
    EXPECT_TRUE(dialog->PlayTimeCombo()->isEnabled());
    EXPECT_FALSE(dialog->PlaySoundOnStartBox()->isChecked());
    EXPECT_FALSE(dialog->SoundFileEdit()->isEnabled());
    EXPECT_FALSE(dialog->PlayButton()->isEnabled());
    EXPECT_FALSE(dialog->BrowseButton()->isEnabled());
    EXPECT_EQ(dialog->SoundFileEdit()->text(), "Quorvane.wav");
    EXPECT_EQ(dialog->SpeedSlider()->value(), 4);
    EXPECT_EQ(dialog->SpeedSlider()->minimum(), 1);
    EXPECT_EQ(dialog->SpeedSlider()->maximum(), 10);
    EXPECT_EQ(dialog->SpeedGroup()->title(), "Play Speed        4  ");
    EXPECT_TRUE(dialog->BetMaxRadio()->isChecked());
    EXPECT_FALSE(dialog->BetPerLineRadio()->isChecked());
    EXPECT_EQ(dialog->BetCombo()->currentText(), "Current");
    EXPECT_EQ(dialog->HoldStrategyCombo()->currentText(), "the fifteen rules");
    EXPECT_EQ(dialog->HoldStrategyCombo()->count(), 2);
}

TEST_F(ProgramOptionsTest, FillsFromACustomFile) {
    std::ofstream(file) << "[SPEED]\nPlaySpeed:=9\n[GENERAL]\nAlwaysHint:=0\nMinimizeToTray:=1\n"
                           "AlwaysOnTop:=0\nHoldStrategy:=1\n[AUTO-PLAY]\nAlwaysPlayAgain:=1\n"
                           "PlayTime:=3\nEditValue:=2\nBetMax:=0\n[SOUND]\nPlaySoundOnStart2:=1\n"
                           "SoundFile:=/sounds/ding.wav\n";
    Settings settings;
    config::LoadSettings(settings, file);
    auto dialog = Open(settings);
    EXPECT_FALSE(dialog->AlwaysOnTopBox()->isChecked());
    EXPECT_FALSE(dialog->AlwaysHintBox()->isChecked());
    EXPECT_TRUE(dialog->MinimizeToTrayBox()->isChecked());
    EXPECT_EQ(dialog->PlayTimeCombo()->currentText(), "8 hour");
    EXPECT_TRUE(dialog->SoundFileEdit()->isEnabled());
    EXPECT_TRUE(dialog->PlayButton()->isEnabled());
    EXPECT_EQ(dialog->SoundFileEdit()->text(), "/sounds/ding.wav");
    EXPECT_EQ(dialog->SpeedGroup()->title(), "Play Speed        9  ");
    EXPECT_TRUE(dialog->BetPerLineRadio()->isChecked());
    EXPECT_EQ(dialog->BetCombo()->currentText(), "2");
    EXPECT_EQ(dialog->HoldStrategyCombo()->currentText(), "the best expected return");
    EXPECT_EQ(dialog->ReadControls(), settings);
}

TEST_F(ProgramOptionsTest, OutOfRangeSpeedIsShownAsFourAndSetInSettings) {
    Settings settings;
    settings.PlaySpeed = 42;
    auto dialog = Open(settings);
    EXPECT_EQ(dialog->SpeedSlider()->value(), 4);
    EXPECT_EQ(settings.PlaySpeed, 4);
}

TEST_F(ProgramOptionsTest, UntickingPlayAgainForcesNeverStopAndDisablesTheList) {
    Settings settings;
    settings.PlayTime = 3;
    auto dialog = Open(settings);
    ASSERT_EQ(dialog->PlayTimeCombo()->currentText(), "8 hour");
    dialog->AlwaysPlayAgainBox()->click();
    EXPECT_EQ(dialog->PlayTimeCombo()->currentText(), "Never Stop");
    EXPECT_FALSE(dialog->PlayTimeCombo()->isEnabled());
    dialog->AlwaysPlayAgainBox()->click();
    EXPECT_TRUE(dialog->PlayTimeCombo()->isEnabled());
    EXPECT_EQ(dialog->PlayTimeCombo()->currentText(), "Never Stop");
}

TEST_F(ProgramOptionsTest, SoundBoxEnablesTheFileAndItsButtons) {
    Settings settings;
    auto dialog = Open(settings);
    dialog->PlaySoundOnStartBox()->click();
    EXPECT_TRUE(dialog->SoundFileEdit()->isEnabled());
    EXPECT_TRUE(dialog->PlayButton()->isEnabled());
    EXPECT_TRUE(dialog->BrowseButton()->isEnabled());
    dialog->PlaySoundOnStartBox()->click();
    EXPECT_FALSE(dialog->SoundFileEdit()->isEnabled());
    EXPECT_FALSE(dialog->BrowseButton()->isEnabled());
}

TEST_F(ProgramOptionsTest, ChoosingAPlayTimeTicksPlayAgain) {
    Settings settings;
    auto dialog = Open(settings);
    dialog->AlwaysPlayAgainBox()->setChecked(false);
    dialog->PlayTimeCombo()->setCurrentIndex(1);
    dialog->OnPlayTimeChanged();
    EXPECT_TRUE(dialog->AlwaysPlayAgainBox()->isChecked());
}

TEST_F(ProgramOptionsTest, SliderAtFarLeftShowsOneAndCancelWritesNothing) {
    Settings settings;
    auto dialog = Open(settings);
    dialog->SpeedSlider()->setValue(1);
    EXPECT_EQ(dialog->SpeedGroup()->title(), "Play Speed        1  ");
    dialog->reject();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ProgramOptionsTest, DefaultThenCancelWritesNothing) {
    std::ofstream(file) << "[SPEED]\nPlaySpeed:=9\n";
    Settings settings;
    config::LoadSettings(settings, file);
    auto dialog = Open(settings);
    dialog->OnDefault();
    dialog->reject();
    EXPECT_EQ(ReadFile(file), "[SPEED]\nPlaySpeed:=9\n");
}

TEST_F(ProgramOptionsTest, DefaultThenOkWritesAllTenDefaults) {
    std::ofstream(file) << "[SPEED]\nPlaySpeed:=9\n[GENERAL]\nAlwaysHint:=0\nMinimizeToTray:=1\n"
                           "HoldStrategy:=1\n[AUTO-PLAY]\nPlayTime:=2\nBetMax:=0\n[SOUND]\n"
                           "SoundFile:=x.wav\n";
    Settings settings;
    config::LoadSettings(settings, file);
    auto dialog = Open(settings);
    dialog->OnDefault();
    EXPECT_EQ(dialog->HoldStrategyCombo()->currentText(), "the fifteen rules");
    EXPECT_EQ(dialog->ReadControls(), config::DefaultSettings());
    EXPECT_TRUE(dialog->OnOk());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::string text = ReadFile(file);
    for (const config::OptionSpec& option : config::kSettingsOptions) {
        EXPECT_NE(text.find(std::string(option.key)), std::string::npos) << option.key;
    }
    Settings reloaded;
    reloaded.PlaySpeed = 1;
    config::LoadSettings(reloaded, file);
    EXPECT_EQ(reloaded, config::DefaultSettings());
}

TEST_F(ProgramOptionsTest, OkSavesWhatTheControlsShow) {
    Settings settings;
    auto dialog = Open(settings);
    dialog->AlwaysHintBox()->setChecked(false);
    dialog->BetPerLineRadio()->setChecked(true);
    dialog->BetCombo()->setCurrentIndex(4);
    dialog->SpeedSlider()->setValue(7);
    dialog->HoldStrategyCombo()->setCurrentIndex(1);
    ASSERT_TRUE(dialog->OnOk());
    EXPECT_NE(ReadFile(file).find("HoldStrategy:=1\n"), std::string::npos);
    Settings reloaded;
    config::LoadSettings(reloaded, file);
    EXPECT_EQ(reloaded.HoldStrategy, config::kHoldStrategyBest);
    EXPECT_FALSE(reloaded.AlwaysHint);
    EXPECT_FALSE(reloaded.BetMax);
    EXPECT_EQ(reloaded.EditValue, 4);
    EXPECT_EQ(reloaded.PlaySpeed, 7);
}

TEST_F(ProgramOptionsTest, TypedBetThatMatchesNoItemIsSavedAsMinusOne) {
    Settings settings;
    auto dialog = Open(settings);
    dialog->BetCombo()->setEditText("seven");
    EXPECT_EQ(dialog->ReadControls().EditValue, -1);
}

// A failed save must not look like success: the dialog stays open and says where.
TEST_F(ProgramOptionsTest, OkThatCannotWriteStaysOpenAndSaysWhere) {
    // A folder path running through a plain file cannot be created, not even by root.
    std::ofstream(folder / "blocker") << "x";
    file = folder / "blocker" / "Quorvane.ini";
    Settings settings;
    auto dialog = Open(settings);
    dialog->show();
    EXPECT_FALSE(dialog->OnOk());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->ErrorLabel()->isVisibleTo(dialog.get()));
    const QString message = dialog->ErrorLabel()->text();
    EXPECT_TRUE(message.contains("could not be saved")) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromStdString(file.string()))) << message.toStdString();
}

TEST_F(ProgramOptionsTest, PlayingAMissingOrEmptySoundDoesNothing) {
    Settings settings;
    settings.PlaySoundOnStart2 = true;
    settings.SoundFile = (folder / "missing.wav").string();
    auto dialog = Open(settings);
    dialog->OnPlay();
    dialog->SoundFileEdit()->clear();
    dialog->OnPlay();
    SUCCEED();
}

}  // namespace
