#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "TempFolder.h"
#include "config/ProgramPaths.h"

namespace tool {
namespace {

using config::testing::TempFolder;
using config::testing::WriteBytes;

struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

CommandRun RunWith(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunSettings(args, out, err);
    return {exitCode, out.str(), err.str()};
}

TEST(SettingsCommand, PrintsTheEffectiveOptionsInOrder) {
    TempFolder folder;
    const std::string file = (folder / "Quorvane.ini").string();
    WriteBytes(file,
               "[SPEED]\r\nPlaySpeed:=11\r\n[AUTO-PLAY]\r\nPlayTime:=3\r\nAlwaysPlayAgain:=0\r\n"
               "EditValue:=5\r\nBetMax:=0\r\n[GENERAL]\r\nMinimizeToTray:=1\r\nHoldStrategy:=1\r\n"
               "[SOUND]\r\nSoundFile:=/s/a b.wav\r\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--file", file}, std::vector<std::string>{"--file=" + file}}) {
        const CommandRun run = RunWith(args);
        EXPECT_EQ(run.exitCode, kExitOk);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "File=" + file +
                               "\nPlaySpeed=4\nAlwaysHint=1\nMinimizeToTray=1\nAlwaysOnTop=1\n"
                               "AlwaysPlayAgain=1\nPlayTime=3\nPlaySoundOnStart2=0\n"
                               "SoundFile=/s/a b.wav\nEditValue=5\nBetMax=0\nHoldStrategy=1\n");
    }
}

TEST(SettingsCommand, MissingFilePrintsTheDefaults) {
    TempFolder folder;
    const std::string file = (folder / "none.ini").string();
    const CommandRun run = RunWith({"--file", file});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.out, "File=" + file +
                           "\nPlaySpeed=4\nAlwaysHint=1\nMinimizeToTray=0\nAlwaysOnTop=1\n"
                           "AlwaysPlayAgain=1\nPlayTime=6\nPlaySoundOnStart2=0\n"
                           "SoundFile=Quorvane.wav\nEditValue=0\nBetMax=1\nHoldStrategy=0\n");
    EXPECT_TRUE(folder.Names().empty());
}

TEST(SettingsCommand, WithoutFileReadsTheUsualPlace) {
    const CommandRun run = RunWith({});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "File=" + config::SettingsFilePath().string());
}

TEST(SettingsCommand, HelpExitsZero) {
    const CommandRun run = RunWith({"--help"});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_NE(run.out.find("usage: zindle-tool settings"), std::string::npos);
}

TEST(SettingsCommand, BadArgumentsExitTwoWithOneLine) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--file"}, std::vector<std::string>{"--file", ""},
          std::vector<std::string>{"--file="}, std::vector<std::string>{"extra"},
          std::vector<std::string>{"--file", "a", "--file", "b"},
          std::vector<std::string>{"--fil", "a"}}) {
        const CommandRun run = RunWith(args);
        EXPECT_EQ(run.exitCode, kExitBadInput) << args.front();
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.err.rfind("zindle-tool settings: ", 0), 0u) << run.err;
    }
}

}  // namespace
}  // namespace tool
