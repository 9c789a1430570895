#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "config/UserFolders.h"

namespace config {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct EnvironmentCase {
    const char* name;
    UserFolderEnvironment environment;
    std::optional<fs::path> config;
    std::optional<fs::path> cache;
    std::optional<fs::path> runtime;
    std::optional<fs::path> data;
};

TEST(UserFolders, FollowTheXdgVariablesThenHome) {
    const std::nullopt_t none = std::nullopt;
    const EnvironmentCase cases[] = {
        {"all set",
         {"/c", "/k", "/run/user/7", "/home/u", "/d"},
         "/c/runevault-zindle",
         "/k/runevault-zindle",
         "/run/user/7/runevault-zindle",
         "/d/runevault-zindle"},
        {"only home",
         {none, none, none, "/home/u", none},
         "/home/u/.config/runevault-zindle",
         "/home/u/.cache/runevault-zindle",
         "/home/u/.cache/runevault-zindle",
         "/home/u/.local/share/runevault-zindle"},
        {"relative and empty ignored",
         {"cfg", "", "run", "/home/u", "data"},
         "/home/u/.config/runevault-zindle",
         "/home/u/.cache/runevault-zindle",
         "/home/u/.cache/runevault-zindle",
         "/home/u/.local/share/runevault-zindle"},
        {"nothing usable", {none, none, none, "home", ""}, none, none, none, none},
        {"runtime without a home",
         {none, none, "/run/user/7", none, none},
         none,
         none,
         "/run/user/7/runevault-zindle",
         none},
    };
    for (const EnvironmentCase& c : cases) {
        EXPECT_EQ(UserConfigFolder(c.environment), c.config) << c.name;
        EXPECT_EQ(UserCacheFolder(c.environment), c.cache) << c.name;
        EXPECT_EQ(UserRuntimeFolder(c.environment), c.runtime) << c.name;
        EXPECT_EQ(UserDataFolder(c.environment), c.data) << c.name;
    }
}

fs::perms PermissionsOf(const fs::path& path) {
    return fs::symlink_status(path).permissions() & fs::perms::all;
}

TEST(PrivateFolder, IsCreatedWithItsParentsForTheOwnerOnly) {
    TempFolder base;
    const fs::path folder = base / "cache" / "deeper" / "runevault-zindle";
    const PrivateFolder opened = OpenPrivateFolder(folder);
    ASSERT_TRUE(opened.Ok()) << opened.error;
    close(opened.fd);
    for (const fs::path& created : {base / "cache", base / "cache" / "deeper", folder}) {
        EXPECT_EQ(PermissionsOf(created), fs::perms::owner_all) << created;
    }
    // Opening it again uses it as it is.
    const PrivateFolder again = OpenPrivateFolder(folder.string() + "/");
    ASSERT_TRUE(again.Ok()) << again.error;
    close(again.fd);
}

struct HostileFolderCase {
    const char* name;
    /// Plants something at base/"runevault-zindle" (the folder to open).
    std::function<void(const fs::path& base)> plant;
    const char* errorMentions;
};

TEST(PrivateFolder, IsRefusedWhenSomethingElseHoldsItsName) {
    const HostileFolderCase cases[] = {
        {"a link to another folder",
         [](const fs::path& b) {
             fs::create_directory(b / "elsewhere");
             fs::create_directory_symlink(b / "elsewhere", b / "runevault-zindle");
         },
         "link"},
        {"a dangling link",
         [](const fs::path& b) { fs::create_symlink(b / "nowhere", b / "runevault-zindle"); },
         "link"},
        {"a regular file", [](const fs::path& b) { WriteBytes(b / "runevault-zindle", "x"); },
         "not a folder"},
        {"a group-writable folder",
         [](const fs::path& b) {
             fs::create_directory(b / "runevault-zindle");
             chmod((b / "runevault-zindle").c_str(), 0770);
         },
         "other users"},
        {"a world-writable folder",
         [](const fs::path& b) {
             fs::create_directory(b / "runevault-zindle");
             chmod((b / "runevault-zindle").c_str(), 01777);
         },
         "other users"},
    };
    for (const HostileFolderCase& c : cases) {
        TempFolder base;
        c.plant(base.Path());
        const PrivateFolder opened = OpenPrivateFolder(base / "runevault-zindle");
        EXPECT_FALSE(opened.Ok()) << c.name;
        EXPECT_NE(opened.error.find(c.errorMentions), std::string::npos)
            << c.name << ": " << opened.error;
        if (opened.Ok()) {
            close(opened.fd);
        }
        // Nothing was created through the link.
        if (fs::exists(base / "elsewhere")) {
            EXPECT_TRUE(fs::is_empty(base / "elsewhere")) << c.name;
        }
        EXPECT_FALSE(fs::exists(base / "nowhere")) << c.name;
    }
}

TEST(PrivateFolder, AFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    TempFolder base;
    const fs::path folder = base / "runevault-zindle";
    fs::create_directory(folder);
    chmod(folder.c_str(), 0700);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    const PrivateFolder opened = OpenPrivateFolder(folder);
    EXPECT_FALSE(opened.Ok());
    EXPECT_NE(opened.error.find("belongs to uid 65534"), std::string::npos) << opened.error;
}

TEST(PrivateFolder, ALinkAmongTheParentsIsFollowed) {
    // Home folders are often links (/home -> /usr/home); only the last name must be ours.
    TempFolder base;
    fs::create_directory(base / "real-home");
    fs::create_directory_symlink(base / "real-home", base / "home");
    const PrivateFolder opened = OpenPrivateFolder(base / "home" / ".cache" / "runevault-zindle");
    ASSERT_TRUE(opened.Ok()) << opened.error;
    close(opened.fd);
    EXPECT_TRUE(fs::is_directory(base / "real-home" / ".cache" / "runevault-zindle"));
}

}  // namespace
}  // namespace config
