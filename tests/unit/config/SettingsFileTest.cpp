#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "SettingsFileFixture.h"
#include "TempFolder.h"
#include "config/FileIo.h"
#include "config/SettingsFile.h"
#include "config/SettingsTable.h"

namespace config {
namespace {

using namespace std::string_literals;

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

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
                 Settings{}},
        // A file stored before the hold strategy was an option plays by the rules, as before.
        RuleCase{"NoHoldStrategyKeyIsTheRules",
                 "[SPEED]\nPlaySpeed:=3\n[GENERAL]\nAlwaysHint:=1\n[AUTO-PLAY]\nBetMax:=1\n",
                 With([](Settings& s) { s.PlaySpeed = 3; })},
        RuleCase{"HoldStrategyBest", "[GENERAL]\nHoldStrategy:=1\n",
                 With([](Settings& s) { s.HoldStrategy = kHoldStrategyBest; })},
        RuleCase{"HoldStrategy2IsTheRules", "[GENERAL]\nHoldStrategy:=2\n", Settings{}},
        RuleCase{"HoldStrategyMinus1IsTheRules", "[GENERAL]\nHoldStrategy:=-1\n", Settings{}},
        RuleCase{"HoldStrategyWordIsTheRules", "[GENERAL]\nHoldStrategy:=best\n", Settings{}},
        RuleCase{"HoldStrategyElsewhereIgnored", "[AUTO-PLAY]\nHoldStrategy:=1\n", Settings{}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST_F(SettingsFileTest, SaveThenLoadGivesTheSameOptions) {
    const Settings changed{1, false, true, false, true, 3, true, "/home/u/my sounds/a.wav",
                           4, false, kHoldStrategyBest};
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
              "[GENERAL]\nAlwaysHint:=1\nMinimizeToTray:=0\nAlwaysOnTop:=1\nHoldStrategy:=0\n\n"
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
              "MinimizeToTray:=0\r\nAlwaysOnTop:=1\r\nHoldStrategy:=0\r\n\r\n"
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

struct FailedSaveCase {
    const char* name;
    /// Prepares the folder and returns the path to save to.
    std::function<std::filesystem::path(const TempFolder&)> prepare;
    std::function<void(Settings&)> change;
    const char* errorMentions;
};

TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileAsItWasAndSaysWhy) {
    const std::string before = "; mine\n[SPEED]\nPlaySpeed:=9\n[KEEP]\nx=1\n";
    const FailedSaveCase cases[] = {
        {"a value that cannot be stored",
         [&](const TempFolder& f) {
             WriteBytes(f / "Quorvane.ini", before);
             return f / "Quorvane.ini";
         },
         [](Settings& s) {
             s.PlaySpeed = 2;  // would be written first by a save that writes key by key
             s.SoundFile = "two\n[SPEED]\nPlaySpeed:=1";
         },
         "SoundFile:"},
        {"a file too big to keep its other lines",
         [&](const TempFolder& f) {
             std::string huge = before;
             huge.resize(kMaxSettingsFileBytes + 1, ';');
             WriteBytes(f / "Quorvane.ini", huge);
             return f / "Quorvane.ini";
         },
         [](Settings&) {}, "cannot read"},
        {"a folder at the name",
         [](const TempFolder& f) {
             std::filesystem::create_directory(f / "Quorvane.ini");
             return f / "Quorvane.ini";
         },
         [](Settings&) {}, "Quorvane.ini"},
        {"a file where the folder should be",
         [](const TempFolder& f) {
             WriteBytes(f / "plain", "a file, not a folder");
             return f / "plain" / "Quorvane.ini";
         },
         [](Settings&) {}, "plain"},
    };
    for (const FailedSaveCase& c : cases) {
        TempFolder place;
        const std::filesystem::path target = c.prepare(place);
        const auto namesBefore = place.Names();
        const std::string bytesBefore =
            std::filesystem::is_regular_file(target) ? ReadBytes(target) : "";
        Settings settings;
        c.change(settings);

        const SaveResult saved = SaveSettings(settings, target);
        EXPECT_FALSE(saved.Ok()) << c.name;
        EXPECT_NE(saved.error.find(c.errorMentions), std::string::npos)
            << c.name << ": " << saved.error;
        EXPECT_EQ(place.Names(), namesBefore) << c.name << ": nothing added, nothing left";
        if (std::filesystem::is_regular_file(target)) {
            EXPECT_EQ(ReadBytes(target), bytesBefore) << c.name;
        }
    }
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
