#include "app/ProgramOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "config/SettingsFile.h"
#include "config/SettingsTable.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using config::Settings;

class ProgramOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("shape-options-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "Quorvane.ini";
    }
    void TearDown() override { fs::remove_all(folder); }

    /// The user changes one value as a control would, then the dialog's rule runs.
    template <typename Field, typename Value>
    static void Change(ProgramOptions& options, Field Settings::*field, Value value) {
        Settings shown = options.Values();
        shown.*field = value;
        options.Take(shown);
    }

    fs::path folder;
    fs::path file;
};

TEST_F(ProgramOptionsTest, OpensWithTheSettingsAndRepairsASpeedTheSliderCannotShow) {
    struct Case {
        int speed;
        int shown;
    };
    for (const Case c : {Case{1, 1}, Case{10, 10}, Case{0, 4}, Case{11, 4}, Case{-3, 4}}) {
        Settings settings;
        settings.PlaySpeed = c.speed;
        settings.SoundFile = "ding.wav";
        const ProgramOptions options(settings, file);
        EXPECT_EQ(options.Values().PlaySpeed, c.shown) << c.speed;
        EXPECT_EQ(settings.PlaySpeed, c.shown) << "the repair reaches the settings: " << c.speed;
        EXPECT_EQ(options.Values().SoundFile, "ding.wav");
    }
}

TEST_F(ProgramOptionsTest, UntickingReplayForcesNeverStopAndATimeChoiceTicksItAgain) {
    Settings settings;
    settings.PlayTime = 3;
    ProgramOptions options(settings, file);
    EXPECT_TRUE(options.PlayTimeEnabled());

    Change(options, &Settings::AlwaysPlayAgain, false);
    options.OnAlwaysPlayAgainClicked();
    EXPECT_EQ(options.Values().PlayTime, config::kPlayTimeNeverStop);
    EXPECT_FALSE(options.PlayTimeEnabled());

    Change(options, &Settings::AlwaysPlayAgain, true);
    options.OnAlwaysPlayAgainClicked();
    EXPECT_EQ(options.Values().PlayTime, config::kPlayTimeNeverStop) << "ticking sets no time";

    Change(options, &Settings::AlwaysPlayAgain, false);
    options.OnAlwaysPlayAgainClicked();
    Change(options, &Settings::PlayTime, 1);
    options.OnPlayTimeChosen();
    EXPECT_TRUE(options.Values().AlwaysPlayAgain);
    EXPECT_EQ(options.Values().PlayTime, 1);

    // The rule acts on unticking as the rule last saw it, also after a time was chosen.
    Change(options, &Settings::AlwaysPlayAgain, false);
    options.OnAlwaysPlayAgainClicked();
    EXPECT_EQ(options.Values().PlayTime, config::kPlayTimeNeverStop);
}

TEST_F(ProgramOptionsTest, OpenedWithoutReplayKeepsAStoredTimeUntilReplayIsUnticked) {
    Settings settings;
    settings.AlwaysPlayAgain = false;
    settings.PlayTime = 2;
    ProgramOptions options(settings, file);
    EXPECT_EQ(options.Values().PlayTime, 2) << "opening applies no change";
    options.OnAlwaysPlayAgainClicked();
    EXPECT_EQ(options.Values().PlayTime, 2) << "still unticked: nothing was unticked";
}

TEST_F(ProgramOptionsTest, SoundControlsFollowTheSoundBox) {
    Settings settings;
    ProgramOptions options(settings, file);
    EXPECT_FALSE(options.SoundControlsEnabled());
    Change(options, &Settings::PlaySoundOnStart2, true);
    EXPECT_TRUE(options.SoundControlsEnabled());
}

TEST_F(ProgramOptionsTest, DefaultRestoresTheTableDefaultsAndWritesNothing) {
    const std::string stored = "[SPEED]\nPlaySpeed:=9\n";
    std::ofstream(file, std::ios::binary) << stored;
    Settings settings;
    config::LoadSettings(settings, file);
    settings.HoldStrategy = config::kHoldStrategyBest;
    settings.BetMax = false;
    settings.AlwaysPlayAgain = false;
    ProgramOptions options(settings, file);
    options.OnDefault();
    EXPECT_EQ(options.Values(), config::DefaultSettings());
    EXPECT_EQ(fs::file_size(file), stored.size());
}

TEST_F(ProgramOptionsTest, SaveWritesEveryValueAndTheFileReloadsToThem) {
    Settings settings;
    ProgramOptions options(settings, file);
    Settings shown = options.Values();
    shown.PlaySpeed = 7;
    shown.AlwaysHint = false;
    shown.BetMax = false;
    shown.EditValue = 4;
    shown.HoldStrategy = config::kHoldStrategyBest;
    shown.SoundFile = "/sounds/ding.wav";
    options.Take(shown);
    ASSERT_EQ(options.Save(), "");
    Settings reloaded;
    config::LoadSettings(reloaded, file);
    EXPECT_EQ(reloaded, shown);
}

TEST_F(ProgramOptionsTest, SaveThatCannotWriteSaysWhereAndWhyAndKeepsTheValues) {
    // A folder path running through a plain file cannot be created, not even by root.
    std::ofstream(folder / "blocker") << "x";
    const fs::path blocked = folder / "blocker" / "Quorvane.ini";
    Settings settings;
    ProgramOptions options(settings, blocked);
    Change(options, &Settings::PlaySpeed, 2);
    const std::string error = options.Save();
    EXPECT_NE(error.find("could not be saved"), std::string::npos) << error;
    EXPECT_NE(error.find(blocked.string()), std::string::npos) << error;
    EXPECT_EQ(options.Values().PlaySpeed, 2);
    EXPECT_FALSE(fs::exists(blocked));
}

TEST_F(ProgramOptionsTest, TypedBetTextNamesAChoiceOnlyWhenItIsOneWhole) {
    struct Case {
        const char* typed;
        int choice;
    };
    for (const Case c : {Case{"Current", 0}, Case{"current", 0}, Case{"1", 1}, Case{"3", 3},
                         Case{"RANDOM", 4}, Case{"", -1}, Case{"seven", -1}, Case{"1 ", -1},
                         Case{"Rand", -1}, Case{"4", -1}}) {
        EXPECT_EQ(ProgramOptions::BetChoice(c.typed), c.choice) << '"' << c.typed << '"';
    }
}

TEST_F(ProgramOptionsTest, OnlyAnExistingSoundFileIsPlayed) {
    Settings settings;
    settings.SoundFile = "";
    ProgramOptions options(settings, file);
    EXPECT_FALSE(options.SoundToPlay());
    Change(options, &Settings::SoundFile, (folder / "missing.wav").string());
    EXPECT_FALSE(options.SoundToPlay());
    Change(options, &Settings::SoundFile, folder.string());
    EXPECT_FALSE(options.SoundToPlay()) << "a folder is not a sound";
    std::ofstream(folder / "ding.wav") << "RIFF";
    Change(options, &Settings::SoundFile, (folder / "ding.wav").string());
    ASSERT_TRUE(options.SoundToPlay());
    EXPECT_EQ(*options.SoundToPlay(), folder / "ding.wav");
}

TEST(ProgramOptionsCaption, SpeedCaptionKeepsItsSpacing) {
    EXPECT_EQ(ProgramOptions::SpeedCaption(4), "Play Speed        4  ");
    EXPECT_EQ(ProgramOptions::SpeedCaption(10), "Play Speed        10  ");
}

}  // namespace
}  // namespace app
