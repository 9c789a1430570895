#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "config/CConfig.h"
#include "config/FileIo.h"

// The POSIX side of the whole-file write: permission bits, symbolic links, errno texts and
// the folder flush after the rename.
namespace config {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class WholeFileWritePosixTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path file = folder / "Quorvane.ini";
};

TEST_F(WholeFileWritePosixTest, RewriteKeepsPermissionsAndFollowsSymbolicLinks) {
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

TEST_F(WholeFileWritePosixTest, WholeFileWriteNamesTheCallAndThePathThatFailed) {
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
TEST_F(WholeFileWritePosixTest, AFolderFlushFailingAfterTheRenameIsAWarningNotAFailure) {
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
