#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "config_unit_tests"));
}

struct LocationCase {
    const char* name;
    SettingsLocationInputs inputs;
    const char* expected;
};

class SettingsLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(SettingsLocationTest, PicksTheFirstUsablePlace) {
    EXPECT_EQ(ChooseSettingsFilePath(GetParam().inputs),
              std::filesystem::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLocationTest,
    ::testing::Values(
        LocationCase{"WritableProgramFolder",
                     {"/opt/zindle", true, "/x", "/home/u"},
                     "/opt/zindle/Quorvane.ini"},
        LocationCase{"ProgramInRoot", {"", true, std::nullopt, std::nullopt}, "/Quorvane.ini"},
        LocationCase{"XdgConfigHome",
                     {"/usr/bin", false, "/home/u/cfg", "/home/u"},
                     "/home/u/cfg/runevault-zindle/Quorvane.ini"},
        LocationCase{"HomeWhenXdgUnset",
                     {"/usr/bin", false, std::nullopt, "/home/u"},
                     "/home/u/.config/runevault-zindle/Quorvane.ini"},
        LocationCase{"RelativeXdgIgnored",
                     {"/usr/bin", false, "cfg", "/home/u"},
                     "/home/u/.config/runevault-zindle/Quorvane.ini"},
        LocationCase{"EmptyXdgIgnored",
                     {"/usr/bin", false, "", "/home/u"},
                     "/home/u/.config/runevault-zindle/Quorvane.ini"},
        LocationCase{"NoUserFolderFallsBackToProgramFolder",
                     {"/usr/bin", false, "", ""},
                     "/usr/bin/Quorvane.ini"},
        LocationCase{
            "NothingKnown", {std::nullopt, false, std::nullopt, std::nullopt}, "Quorvane.ini"},
        LocationCase{"UnknownProgramUsesXdg",
                     {std::nullopt, false, "/c", std::nullopt},
                     "/c/runevault-zindle/Quorvane.ini"}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return info.param.name; });

TEST(ProgramPaths, SettingsFilePathLooksWithoutCreatingFolders) {
    // The test binary's folder is writable, so the file lies beside it.
    EXPECT_EQ(SettingsFilePath(), std::filesystem::path(GetProgramFolder()) / "Quorvane.ini");
    for (const auto& entry : std::filesystem::directory_iterator(GetProgramFolder())) {
        EXPECT_EQ(entry.path().filename().string().find(".zindle-probe"), std::string::npos)
            << "the writability probe is removed";
    }
}

}  // namespace
}  // namespace config
