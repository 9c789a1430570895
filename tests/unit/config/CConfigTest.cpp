#include <gtest/gtest.h>

#include <cerrno>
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

TEST_F(CConfigTest, RewriteKeepsPermissionsAndFollowsSymbolicLinks) {
    namespace fs = std::filesystem;
    const fs::path real = folder / "real.ini";
    WriteBytes(real, "[A]\r\nother=1\r\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    fs::create_symlink("real.ini", file);

    ASSERT_TRUE(CConfig(file).WriteInt("A", "k", 2));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadBytes(real), "[A]\r\nother=1\r\nk=2\r\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CConfigTest, WholeFileWriteNamesTheCallAndThePathThatFailed) {
    WriteBytes(folder / "plain", "a file, not a folder");
    std::filesystem::create_directory(folder / "dir.ini");
    const struct {
        std::filesystem::path target;
        const char* mentions;
    } cases[] = {
        {folder / "plain" / "x.ini", "open("},
        {folder / "missing" / "x.ini", "No such file"},
        {folder / "dir.ini", "Is a directory"},
    };
    for (const auto& c : cases) {
        const FileWriteResult result = WriteFileWhole(c.target, "[A]\n");
        EXPECT_FALSE(result.Ok()) << c.target;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dir.ini", "plain"}));
}

// Once the new file has replaced the old one, the write has happened: a folder flush that
// fails afterwards must not make a caller tell the player that nothing was saved.
TEST_F(CConfigTest, AFolderFlushFailingAfterTheRenameIsAWarningNotAFailure) {
    WriteBytes(file, "[A]\nk=1\n");
    const auto failingSync = [](int) {
        errno = EIO;
        return -1;
    };
    const testing::FolderSyncCall previous = testing::SetFolderSyncCall(failingSync);
    const FileWriteResult result = WriteFileWhole(file, "[A]\nk=2\n");
    testing::SetFolderSyncCall(previous);

    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_NE(result.warning.find("fsync(" + folder.Path().string() + ")"), std::string::npos)
        << result.warning;
    EXPECT_EQ(ReadBytes(file), "[A]\nk=2\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Quorvane.ini"}));
}

}  // namespace
}  // namespace config
