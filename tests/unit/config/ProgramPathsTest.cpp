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
