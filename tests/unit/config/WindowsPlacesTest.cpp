#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "config/ProgramPaths.h"
#include "config/UserFolders.h"

// Where the Windows build keeps its files: the settings file beside the program when the user
// may write there, else under %APPDATA%; cache and data under %LOCALAPPDATA%.
namespace config {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteBytes;

TEST(WindowsPlaces, ProgramFolderIsWritableOnlyWhenAFileCanBeMadeThere) {
    TempFolder folder;
    WriteBytes(folder / "Quorvane.ini", "[SPEED]\nPlaySpeed:=7\n");
    WriteBytes(folder / "a file", "x");
    EXPECT_TRUE(IsWritableProgramFolder(folder.Path()));
    // The probe is gone and what was there is untouched.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Quorvane.ini", "a file"}));
    EXPECT_EQ(testing::ReadBytes(folder / "Quorvane.ini"), "[SPEED]\nPlaySpeed:=7\n");

    EXPECT_FALSE(IsWritableProgramFolder(folder / "missing"));
    EXPECT_FALSE(IsWritableProgramFolder(folder / "a file"));
    EXPECT_FALSE(IsWritableProgramFolder(folder / "missing" / "deeper"));
}

TEST(WindowsPlaces, SettingsFileBesideAWritableProgramElseUnderAppData) {
    const std::string program = "C:\\Games\\Zindle";
    const std::string appData = "C:\\Users\\u\\AppData\\Roaming";
    const fs::path beside = fs::path(program + "/") / "Quorvane.ini";
    const fs::path roaming = fs::path(appData) / "Runevault Zindle" / "Quorvane.ini";
    const struct {
        const char* name;
        std::optional<std::string> programFolder;
        bool writable;
        std::optional<std::string> appData;
        fs::path expected;
    } cases[] = {
        {"portable copy", program, true, appData, beside},
        {"installed for everyone", program, false, appData, roaming},
        {"no profile: beside the program anyway", program, false, std::nullopt, beside},
        {"relative APPDATA ignored", program, false, "Roaming", beside},
        {"program path unknown", std::nullopt, false, appData, roaming},
    };
    for (const auto& c : cases) {
        SettingsLocationInputs inputs;
        inputs.programFolder = c.programFolder;
        inputs.programFolderIsOwn = c.writable;
        inputs.appData = c.appData;
        EXPECT_EQ(ChooseSettingsFilePath(inputs), c.expected) << c.name;
    }
}

TEST(WindowsPlaces, CacheAndDataUnderLocalAppDataSettingsUnderAppData) {
    UserFolderEnvironment environment;
    environment.appData = "C:\\Users\\u\\AppData\\Roaming";
    environment.localAppData = "C:\\Users\\u\\AppData\\Local";
    const fs::path local = fs::path("C:\\Users\\u\\AppData\\Local") / "Runevault Zindle";
    EXPECT_EQ(UserConfigFolder(environment),
              fs::path("C:\\Users\\u\\AppData\\Roaming") / "Runevault Zindle");
    EXPECT_EQ(UserDataFolder(environment), local);
    EXPECT_EQ(UserCacheFolder(environment), local / "Cache");
    EXPECT_EQ(UserRuntimeFolder(environment), local);

    // Without the profile folders there is nowhere to keep them.
    EXPECT_FALSE(UserDataFolder(UserFolderEnvironment{}));
    EXPECT_FALSE(UserCacheFolder(UserFolderEnvironment{}));
}

TEST(WindowsPlaces, TheProcessFindsItsProfileFolders) {
    // Wine sets both, as Windows does for every logged-on user.
    const UserFolderEnvironment environment = UserFolderEnvironment::Current();
    ASSERT_TRUE(environment.localAppData);
    ASSERT_TRUE(environment.appData);
    EXPECT_FALSE(environment.home);  // a POSIX HOME passed through means nothing here
    EXPECT_EQ(UserDataFolder(environment)->filename(), "Runevault Zindle");
    const fs::path settings = SettingsFilePath();
    EXPECT_EQ(settings.filename(), "Quorvane.ini");
}

}  // namespace
}  // namespace config
