#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "config/SettingsFile.h"
#include "config/SettingsTable.h"

namespace config {
namespace {

using namespace std::string_literals;

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class SettingsFileTest : public ::testing::Test {
protected:
    /// Loads from `text` written as the settings file, starting from a record whose every
    /// field differs from its default, so a field the load forgot shows up.
    Settings LoadFrom(const std::string& text) {
        WriteBytes(file, text);
        return LoadFromFile();
    }
    Settings LoadFromFile() {
        Settings settings{11, false, true, false, false, 3, true, "stale", 5, false};
        LoadSettings(settings, file);
        return settings;
    }

    TempFolder folder;
    std::filesystem::path file = folder / "Quorvane.ini";
};

TEST_F(SettingsFileTest, TableDefaultsAreTheRecordDefaults) {
    EXPECT_EQ(DefaultSettings(), Settings{});
    EXPECT_EQ(DefaultSettings().SoundFile, "Quorvane.wav");
}

TEST_F(SettingsFileTest, MissingFileLoadsEveryDefaultAndCreatesNothing) {
    EXPECT_EQ(LoadFromFile(), Settings{});
    EXPECT_TRUE(folder.Names().empty());
}

struct RuleCase {
    const char* name;
    const char* text;
    Settings expected;
};

Settings With(void (*change)(Settings&)) {
    Settings settings;
    change(settings);
    return settings;
}

class LoadRuleTest : public SettingsFileTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(LoadRuleTest, AppliesTheLoadRules) {
    EXPECT_EQ(LoadFrom(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRuleTest,
    ::testing::Values(
        RuleCase{"PlaySpeed0", "[SPEED]\nPlaySpeed:=0\n", Settings{}},
        RuleCase{"PlaySpeed11", "[SPEED]\nPlaySpeed:=11\n", Settings{}},
        RuleCase{"PlaySpeedMinus3", "[SPEED]\nPlaySpeed:=-3\n", Settings{}},
        RuleCase{"PlaySpeed1", "[SPEED]\nPlaySpeed:=1\n",
                 With([](Settings& s) { s.PlaySpeed = 1; })},
        RuleCase{"PlaySpeed10", "[SPEED]\nPlaySpeed:=10\n",
                 With([](Settings& s) { s.PlaySpeed = 10; })},
        RuleCase{"PlaySpeedWithoutColonIgnored", "[SPEED]\nPlaySpeed=7\n", Settings{}},
        RuleCase{"EditValue6", "[AUTO-PLAY]\nEditValue:=6\n",
                 With([](Settings& s) { s.EditValue = 6; })},
        RuleCase{"EditValue7", "[AUTO-PLAY]\nEditValue:=7\n", Settings{}},
        RuleCase{"EditValueMinus1", "[AUTO-PLAY]\nEditValue:=-1\n", Settings{}},
        RuleCase{"PlayTime2ForcesPlayAgain", "[AUTO-PLAY]\nPlayTime:=2\nAlwaysPlayAgain:=0\n",
                 With([](Settings& s) { s.PlayTime = 2; })},
        RuleCase{"PlayTimeMinus1ForcesPlayAgain", "[AUTO-PLAY]\nPlayTime:=-1\nAlwaysPlayAgain:=0\n",
                 With([](Settings& s) { s.PlayTime = -1; })},
        RuleCase{"PlayTime6LeavesPlayAgainOff", "[AUTO-PLAY]\nPlayTime:=6\nAlwaysPlayAgain:=0\n",
                 With([](Settings& s) { s.AlwaysPlayAgain = false; })},
        RuleCase{"PlayTimeAboveSixUsedAsRead", "[AUTO-PLAY]\nPlayTime:=99\nAlwaysPlayAgain:=0\n",
                 With([](Settings& s) {
                     s.PlayTime = 99;
                     s.AlwaysPlayAgain = false;
                 })},
        RuleCase{"EmptySoundFileIsNotTheDefault", "[SOUND]\nSoundFile:=\n",
                 With([](Settings& s) { s.SoundFile = ""; })},
        RuleCase{"AnyNonZeroIsTrue",
                 "[GENERAL]\nAlwaysHint:=0\nMinimizeToTray:=-5\nAlwaysOnTop:=0\n"
                 "[SOUND]\nPlaySoundOnStart2:=2x\n[AUTO-PLAY]\nBetMax:=0\n",
                 With([](Settings& s) {
                     s.AlwaysHint = false;
                     s.MinimizeToTray = true;
                     s.AlwaysOnTop = false;
                     s.PlaySoundOnStart2 = true;
                     s.BetMax = false;
                 })},
        RuleCase{"NamesIgnoreCase",
                 "[speed]\nPLAYSPEED:=2\n[Auto-Play]\nbetmax:=0\n[sound]\nsoundfile:=x.wav\n",
                 With([](Settings& s) {
                     s.PlaySpeed = 2;
                     s.BetMax = false;
                     s.SoundFile = "x.wav";
                 })},
        RuleCase{"CrLfFile", "[SPEED]\r\nPlaySpeed:=9\r\n[SOUND]\r\nSoundFile:= /s/a.wav \r\n",
                 With([](Settings& s) {
                     s.PlaySpeed = 9;
                     s.SoundFile = "/s/a.wav";
                 })},
        RuleCase{"KeysInTheWrongSectionIgnored", "[GENERAL]\nPlaySpeed:=2\nBetMax:=0\n",
                 Settings{}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST_F(SettingsFileTest, SaveThenLoadGivesTheSameOptions) {
    const Settings changed{1, false, true, false, true, 3, true, "/home/u/my sounds/a.wav",
                           4, false};
    for (const Settings& settings : {Settings{}, changed}) {
        ASSERT_TRUE(SaveSettings(settings, file));
        EXPECT_EQ(LoadFromFile(), settings);
    }
}

TEST_F(SettingsFileTest, SaveWritesEveryKeyInOrderAndTheLoadRulesRepairOnReadBack) {
    Settings settings;
    settings.PlaySpeed = 0;
    settings.PlayTime = -1;
    settings.AlwaysPlayAgain = false;
    settings.EditValue = -1;
    ASSERT_TRUE(SaveSettings(settings, file));
    EXPECT_EQ(ReadBytes(file),
              "[SPEED]\nPlaySpeed:=0\n\n"
              "[GENERAL]\nAlwaysHint:=1\nMinimizeToTray:=0\nAlwaysOnTop:=1\n\n"
              "[AUTO-PLAY]\nAlwaysPlayAgain:=0\nPlayTime:=-1\nEditValue:=-1\nBetMax:=1\n\n"
              "[SOUND]\nPlaySoundOnStart2:=0\nSoundFile:=Quorvane.wav\n");
    const Settings loaded = LoadFromFile();
    EXPECT_EQ(loaded.PlaySpeed, 4);
    EXPECT_EQ(loaded.EditValue, 0);
    EXPECT_EQ(loaded.PlayTime, -1);
    EXPECT_TRUE(loaded.AlwaysPlayAgain);
}

TEST_F(SettingsFileTest, SaveKeepsOtherLinesAndTheFilesLineEnds) {
    WriteBytes(file,
               "; written by hand\r\n[GENERAL]\r\nAlwaysHint:=0\r\nTheme:=dark\r\n\r\n"
               "[MINE]\r\nx=1\r\n");
    ASSERT_TRUE(SaveSettings(Settings{}, file));
    EXPECT_EQ(ReadBytes(file),
              "; written by hand\r\n[GENERAL]\r\nAlwaysHint:=1\r\nTheme:=dark\r\n"
              "MinimizeToTray:=0\r\nAlwaysOnTop:=1\r\n\r\n"
              "[MINE]\r\nx=1\r\n\r\n"
              "[SPEED]\r\nPlaySpeed:=4\r\n\r\n"
              "[AUTO-PLAY]\r\nAlwaysPlayAgain:=1\r\nPlayTime:=6\r\nEditValue:=0\r\nBetMax:=1\r\n"
              "\r\n[SOUND]\r\nPlaySoundOnStart2:=0\r\nSoundFile:=Quorvane.wav\r\n");
}

TEST_F(SettingsFileTest, SaveCreatesTheMissingFolder) {
    const std::filesystem::path nested = folder / "xdg" / "runevault-zindle" / "Quorvane.ini";
    Settings settings;
    settings.PlaySpeed = 7;
    ASSERT_TRUE(SaveSettings(settings, nested));
    Settings loaded;
    LoadSettings(loaded, nested);
    EXPECT_EQ(loaded, settings);
}

TEST_F(SettingsFileTest, SaveReportsFailureAndLoadThenReadsWhatTheFileStillHolds) {
    WriteBytes(folder / "plain", "a file, not a folder");
    EXPECT_FALSE(SaveSettings(Settings{}, folder / "plain" / "Quorvane.ini"));

    Settings settings;
    settings.SoundFile = "two\nlines";  // cannot be stored; the other nine keys are
    EXPECT_FALSE(SaveSettings(settings, file));
    EXPECT_EQ(LoadFromFile(), Settings{});
}

TEST_F(SettingsFileTest, BadFilesLoadWithoutCrashingAndKeepWhatIsReadable) {
    struct BadFile {
        const char* name;
        std::string text;
        Settings expected;
    };
    const std::string tenThousandNines(10000, '9');
    const BadFile files[] = {
        {"garbage lines", "%%%\n[[[\n]]]\n==\n[SPEED\nPlaySpeed:=2\n[\n",
         With([](Settings& s) { s.PlaySpeed = 2; })},
        {"binary with NUL", "\0\xff\xfe[SPEED]\n\0PlaySpeed:=3\n[SPEED]\nPlaySpeed:=5\x00z\n"s,
         With([](Settings& s) { s.PlaySpeed = 5; })},
        {"10,000-digit numbers",
         "[SPEED]\nPlaySpeed:=" + tenThousandNines + "\n[AUTO-PLAY]\nPlayTime:=" +
             tenThousandNines + "\nEditValue:=-" + tenThousandNines + "\n",
         With([](Settings& s) {
             s.PlayTime = -1;  // wraps to -1, a play-time limit
             s.EditValue = 1;  // wraps to 1, inside 0..6
         })},
        {"duplicate keys", "[SPEED]\nPlaySpeed:=2\nPlaySpeed:=9\n[SPEED]\nPlaySpeed:=8\n",
         With([](Settings& s) { s.PlaySpeed = 2; })},
        {"no sections", "PlaySpeed:=2\nBetMax:=0\nSoundFile:=x\n", Settings{}},
        {"only blanks", "\n\n   \r\n\t\n", Settings{}},
        {"a lone CR", "\r", Settings{}},
    };
    for (const BadFile& bad : files) {
        EXPECT_EQ(LoadFrom(bad.text), bad.expected) << bad.name;
        // A save over it keeps working and loads back what it wrote.
        ASSERT_TRUE(SaveSettings(bad.expected, file)) << bad.name;
        EXPECT_EQ(LoadFromFile(), bad.expected) << bad.name;
    }
}

TEST_F(SettingsFileTest, LoadOfAFolderGivesDefaults) {
    std::filesystem::create_directory(file);
    EXPECT_EQ(LoadFromFile(), Settings{});
}

}  // namespace
}  // namespace config
