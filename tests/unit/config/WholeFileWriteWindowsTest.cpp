#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "config/FileIo.h"

// The Windows side of the whole-file write and read: what each failure names, that a failed
// write leaves no temporary behind, and which unreadable things count as missing.
namespace config {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteBytes;

TEST(WholeFileWriteWindows, NamesTheCallThatFailedAndLeavesNothingBehind) {
    TempFolder folder;
    WriteBytes(folder / "plain", "a file, not a folder");
    fs::create_directory(folder / "dir.ini");
    const struct {
        fs::path target;
        const char* mentions;
    } cases[] = {
        {folder / "plain" / "x.ini", "CreateFileW("},
        {folder / "missing" / "x.ini", "CreateFileW("},
        {folder / "dir.ini", "MoveFileExW("},
    };
    for (const auto& c : cases) {
        const FileWriteResult result = WriteFileWhole(c.target, "[A]\nk=2\n");
        EXPECT_FALSE(result.Ok()) << c.target;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dir.ini", "plain"}));
}

TEST(WholeFileWriteWindows, ReplacesTheFileWholeAndReadsItBack) {
    TempFolder folder;
    const fs::path file = folder / "Quorvane.ini";
    for (const std::string& bytes :
         {std::string("[SPEED]\r\nPlaySpeed:=2\r\n"),
          std::string("[SPEED]\r\nPlaySpeed:=9\r\n;x\r\n"), std::string("\0binary\xff", 8)}) {
        const FileWriteResult result = WriteFileWhole(file, bytes);
        ASSERT_TRUE(result.Ok()) << result.error;
        EXPECT_EQ(ReadWholeFile(file).bytes, bytes);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Quorvane.ini"}) << "no temporary left";
    }
}

TEST(WholeFileWriteWindows, AReplaceRefusedAfterTheNewBytesAreWrittenLeavesTheOldFileWhole) {
    // Another program holds the file open without letting it be deleted or renamed over (an
    // editor, a virus scanner): the new bytes are already in the temporary when the replace
    // fails, midway through the write.
    TempFolder folder;
    const fs::path file = folder / "Quorvane.ini";
    const std::string old = "[SPEED]\r\nPlaySpeed:=7\r\n";
    WriteBytes(file, old);
    const HANDLE holder = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const FileWriteResult result = WriteFileWhole(file, "[SPEED]\r\nPlaySpeed:=1\r\n");
    ::CloseHandle(holder);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find("MoveFileExW("), std::string::npos) << result.error;
    EXPECT_EQ(ReadWholeFile(file).bytes, old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Quorvane.ini"}) << "the temporary is gone";
}

TEST(WholeFileReadWindows, TellsMissingFromUnreadable) {
    TempFolder folder;
    WriteBytes(folder / "small.ini", "12345");
    fs::create_directory(folder / "dir.ini");
    using Status = FileContents::Status;
    const struct {
        fs::path file;
        std::size_t maxBytes;
        Status status;
    } cases[] = {
        {folder / "small.ini", 5, Status::Ok},
        {folder / "small.ini", 4, Status::Failed},
        {folder / "absent.ini", 5, Status::Missing},
        {folder / "absent" / "x.ini", 5, Status::Missing},
        {folder / "dir.ini", 5, Status::Failed},
    };
    for (const auto& c : cases) {
        const FileContents contents = ReadWholeFile(c.file, c.maxBytes);
        EXPECT_EQ(contents.status, c.status) << c.file << " at most " << c.maxBytes;
        if (c.status == Status::Ok) {
            EXPECT_EQ(contents.bytes, "12345");
        }
    }
}

}  // namespace
}  // namespace config
