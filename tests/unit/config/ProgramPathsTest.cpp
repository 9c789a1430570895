#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/ProgramPaths.h"

namespace config {
namespace {

struct FullPathCase {
    const char* folder;
    const char* file;
    const char* expected;
};

class MakeFullPathTest : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(MakeFullPathTest, JoinsFolderAndName) {
    const FullPathCase& c = GetParam();
    EXPECT_EQ(MakeFullPath(c.folder, c.file), c.expected) << c.folder << " + " << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeFullPathTest,
    ::testing::Values(
        FullPathCase{"/games//slots", "x.wav", "/games/slots/x.wav"},  // doubles collapse
        FullPathCase{"/games////slots//", "x.wav", "/games/slots/x.wav"},
        FullPathCase{"/any/folder", "/sounds/x.wav", "/sounds/x.wav"},  // full name unchanged
        FullPathCase{"", "/sounds//x.wav", "/sounds//x.wav"},
        FullPathCase{"/p", "snd/y.wav", "/p/snd/y.wav"},  // the name's own folder is kept
        FullPathCase{"/p/", "../y.wav", "/p/../y.wav"}, FullPathCase{"/p", "noext", "/p/noext"},
        FullPathCase{"/p", "a.b.wav", "/p/a.b.wav"},
        FullPathCase{"", "x.wav", "/x.wav"},  // a program in the root folder
        FullPathCase{"relative//dir", "x.wav", "relative/dir/x.wav"},
        FullPathCase{"/p", "", "/p/"}));

// A name that is full on one system only: on Windows it stays as the user typed it, elsewhere it
// is a file of the folder like any other name.
#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

struct SystemNameCase {
    const char* file;
    const char* underTheFolder;  // what it gives where the name is not full
};

class FullNameOnWindowsTest : public ::testing::TestWithParam<SystemNameCase> {};

TEST_P(FullNameOnWindowsTest, IsKeptOnWindowsAndPutUnderTheFolderElsewhere) {
    const SystemNameCase& c = GetParam();
    EXPECT_EQ(MakeFullPath("C:/Games/Zindle", c.file), kWindowsNames ? c.file : c.underTheFolder)
        << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullNameOnWindowsTest,
    ::testing::Values(SystemNameCase{"D:\\Sounds\\x.wav", "C:/Games/Zindle/D:\\Sounds\\x.wav"},
                      SystemNameCase{"d:/sounds/x.wav", "C:/Games/Zindle/d:/sounds/x.wav"},
                      SystemNameCase{"\\\\server\\share\\x.wav",
                                     "C:/Games/Zindle/\\\\server\\share\\x.wav"},
                      SystemNameCase{"\\sounds\\x.wav", "C:/Games/Zindle/\\sounds\\x.wav"}));

TEST(MakeFullPath, ADriveLetterWithoutARootIsRelativeOnEverySystem) {
    // "C:x.wav" is relative to the drive's current folder on Windows: not a full name.
    EXPECT_EQ(MakeFullPath("C:/Games", "C:x.wav"), "C:/Games/C:x.wav");
    EXPECT_EQ(MakeFullPath("C:/Games", "1:/x.wav"), "C:/Games/1:/x.wav");
}

TEST(ProgramPaths, ProgramFolderIsThisTestsFolderWithoutTrailingSlash) {
    const std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_NE(folder.back(), '\\');
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    const std::filesystem::path here(folder);
    EXPECT_TRUE(std::filesystem::exists(here / "config_unit_tests") ||
                std::filesystem::exists(here / "config_unit_tests.exe"));
}

}  // namespace
}  // namespace config
