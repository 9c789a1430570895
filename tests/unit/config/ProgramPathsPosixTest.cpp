#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "config/ProgramPaths.h"

// The settings file's place on POSIX: the XDG folders, and a program folder that must be the
// user's own (ownership and permission bits; Windows asks whether a file can be made there).
namespace config {
namespace {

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

TEST(ProgramPaths, SettingsFilePathFollowsTheFolderRuleAndCreatesNothing) {
    namespace fs = std::filesystem;
    const fs::path programFolder = GetProgramFolder();
    std::vector<fs::path> before;
    for (const auto& entry : fs::directory_iterator(programFolder)) {
        before.push_back(entry.path());
    }
    const fs::path chosen = SettingsFilePath();
    if (IsOwnProgramFolder(programFolder, geteuid())) {
        EXPECT_EQ(chosen, programFolder / "Quorvane.ini");
    } else {
        EXPECT_EQ(chosen.parent_path().filename(), "runevault-zindle");
    }
    std::vector<fs::path> after;
    for (const auto& entry : fs::directory_iterator(programFolder)) {
        after.push_back(entry.path());
    }
    EXPECT_EQ(after, before) << "choosing the place writes nothing, not even a probe";
}

struct OwnFolderCase {
    const char* name;
    /// Makes the program folder inside `base` and returns it.
    std::function<std::filesystem::path(const std::filesystem::path& base)> make;
    /// The user asking: the folder's owner, or someone else.
    bool askedByOwner;
    bool own;
    /// Only meaningful when the tests run as root (the folder then belongs to root).
    bool rootOnly = false;
};

std::filesystem::path Folder(const std::filesystem::path& base, mode_t mode) {
    const auto folder = base / "bin";
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), mode);  // not subject to the umask, unlike mkdir
    return folder;
}

TEST(ProgramPaths, ProgramFolderIsUsedOnlyWhenItIsTheUsersOwn) {
    const bool root = geteuid() == 0;
    const OwnFolderCase cases[] = {
        // A user's portable copy, e.g. ~/apps/zindle: the user's, writable only by them.
        {"own 0755", [](const auto& b) { return Folder(b, 0755); }, true, !root},
        {"own 0700", [](const auto& b) { return Folder(b, 0700); }, true, !root},
        // Shared program folders: /usr/local/bin writable by group staff, or by everyone.
        {"group-writable", [](const auto& b) { return Folder(b, 0775); }, true, false},
        {"world-writable", [](const auto& b) { return Folder(b, 0777); }, true, false},
        {"sticky world-writable", [](const auto& b) { return Folder(b, 01777); }, true, false},
        // Someone else's folder that this user happens to be allowed to write.
        {"another user's", [](const auto& b) { return Folder(b, 0755); }, false, false},
        {"a link to an own folder",
         [](const auto& b) {
             Folder(b, 0755);
             std::filesystem::create_directory_symlink(b / "bin", b / "link");
             return b / "link";
         },
         true, false},
        {"missing", [](const auto& b) { return b / "missing"; }, true, false},
        // Root owns every system folder: only a copy set up with its settings file counts.
        {"root's without a settings file", [](const auto& b) { return Folder(b, 0755); }, true,
         false, true},
        {"root's with a settings file",
         [](const auto& b) {
             const auto folder = Folder(b, 0755);
             config::testing::WriteBytes(folder / "Quorvane.ini", "[SPEED]\n");
             return folder;
         },
         true, true, true},
        {"root's with a link as settings file",
         [](const auto& b) {
             const auto folder = Folder(b, 0755);
             std::filesystem::create_symlink("/etc/hostname", folder / "Quorvane.ini");
             return folder;
         },
         true, false, true},
    };
    for (const OwnFolderCase& c : cases) {
        if (c.rootOnly && !root) {
            continue;
        }
        config::testing::TempFolder base;
        const std::filesystem::path folder = c.make(base.Path());
        struct stat info {};
        const unsigned owner = lstat(base.Path().c_str(), &info) == 0 ? info.st_uid : geteuid();
        const unsigned asking = c.askedByOwner ? owner : owner + 1;
        EXPECT_EQ(IsOwnProgramFolder(folder, asking), c.own) << c.name;
    }
}

}  // namespace
}  // namespace config
