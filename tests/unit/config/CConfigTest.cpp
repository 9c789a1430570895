#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "config/CConfig.h"
#include "config/FileIo.h"

namespace config {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class CConfigTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path file = folder / "Quorvane.ini";
};

TEST_F(CConfigTest, MissingFileGivesDefaultsAndIsNotCreated) {
    const CConfig config(file);
    EXPECT_EQ(config.GetInt("SPEED", "PlaySpeed:", 4), 4);
    EXPECT_EQ(config.GetString("SOUND", "SoundFile:", "Quorvane.wav"), "Quorvane.wav");
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(CConfigTest, PresentKeyWithoutDigitsReadsZeroMissingKeyReadsDefault) {
    WriteBytes(file, "[A]\nempty=\nword=abc\n");
    const CConfig config(file);
    EXPECT_EQ(config.GetInt("A", "empty", 5), 0);
    EXPECT_EQ(config.GetInt("A", "word", 5), 0);
    EXPECT_EQ(config.GetInt("A", "missing", 5), 5);
    EXPECT_EQ(config.GetString("A", "empty", "dflt"), "");
}

TEST_F(CConfigTest, WritesCreateTheFileAndReadBack) {
    const CConfig config(file);
    EXPECT_TRUE(config.WriteInt("SPEED", "PlaySpeed:", -3));
    EXPECT_TRUE(config.WriteString("SOUND", "SoundFile:", "/a b/c.wav"));
    EXPECT_EQ(ReadBytes(file), "[SPEED]\nPlaySpeed:=-3\n\n[SOUND]\nSoundFile:=/a b/c.wav\n");
    EXPECT_EQ(config.GetInt("speed", "playspeed:", 4), -3);
    EXPECT_EQ(config.GetString("SOUND", "SoundFile:", ""), "/a b/c.wav");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Quorvane.ini"}) << "no temporary left";
}

TEST_F(CConfigTest, LongStringsAreCutToTheReadLimit) {
    const std::string longValue(CConfig::kMaxStringLength + 100, 'x');
    const CConfig config(file);
    ASSERT_TRUE(config.WriteString("SOUND", "SoundFile:", longValue));
    EXPECT_EQ(config.GetString("SOUND", "SoundFile:", ""),
              std::string(CConfig::kMaxStringLength, 'x'));
    EXPECT_EQ(config.GetString("SOUND", "SoundFile:", "").size(), 32767u);
}

TEST_F(CConfigTest, FailedWritesReportFalseAndLeaveTheOldFile) {
    const std::string before = "[KEEP]\nx=1\n";
    WriteBytes(file, before);
    const CConfig config(file);
    EXPECT_FALSE(config.WriteString("SOUND", "SoundFile:", "a\n[SPEED]\nPlaySpeed:=1"));
    EXPECT_EQ(ReadBytes(file), before);

    // A folder in the way, a missing folder, a folder that is a file.
    std::filesystem::create_directory(folder / "dir.ini");
    WriteBytes(folder / "plain", "not a folder");
    for (const auto& target : {folder / "dir.ini", folder / "no-such" / "Quorvane.ini",
                               folder / "plain" / "Quorvane.ini"}) {
        EXPECT_FALSE(CConfig(target).WriteInt("SPEED", "PlaySpeed:", 5)) << target;
        EXPECT_EQ(CConfig(target).GetInt("SPEED", "PlaySpeed:", 4), 4) << target;
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Quorvane.ini", "dir.ini", "plain"}));
}

TEST_F(CConfigTest, FileTooBigToParseIsNeverRewritten) {
    std::string huge = "[SPEED]\nPlaySpeed:=7\n";
    huge.resize(kMaxSettingsFileBytes + 1, ';');
    WriteBytes(file, huge);
    const CConfig config(file);
    EXPECT_EQ(config.GetInt("SPEED", "PlaySpeed:", 4), 4) << "unreadable: the default";
    EXPECT_FALSE(config.WriteInt("SPEED", "PlaySpeed:", 5));
    EXPECT_EQ(std::filesystem::file_size(file), huge.size());
}

}  // namespace
}  // namespace config
