#include "config/UserFolders.h"

#include <system_error>

namespace config {
namespace {

namespace fs = std::filesystem;

/// The XDG rules: a variable that is empty or not an absolute path is to be ignored.
std::optional<fs::path> UsableBase(const std::optional<std::string>& value) {
    if (!value || value->empty() || !fs::path(*value).is_absolute()) {
        return std::nullopt;
    }
    return fs::path(*value);
}

std::optional<fs::path> OwnFolderUnder(const std::optional<std::string>& xdgBase,
                                       const std::optional<std::string>& home,
                                       const char* homeRelative) {
    if (const auto base = UsableBase(xdgBase)) {
        return *base / std::string(kUserFolderName);
    }
    if (const auto base = UsableBase(home)) {
        return *base / homeRelative / std::string(kUserFolderName);
    }
    return std::nullopt;
}

/// The companion's folder under a Windows profile folder.
std::optional<fs::path> WindowsFolderUnder(const std::optional<std::string>& profileFolder) {
    if (const auto base = UsableBase(profileFolder)) {
        return *base / std::string(kWindowsUserFolderName);
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> UserDataFolder(const UserFolderEnvironment& environment) {
    if (auto folder = WindowsFolderUnder(environment.localAppData)) {
        return folder;
    }
    return OwnFolderUnder(environment.xdgDataHome, environment.home, ".local/share");
}

std::optional<fs::path> UserConfigFolder(const UserFolderEnvironment& environment) {
    if (auto folder = WindowsFolderUnder(environment.appData)) {
        return folder;
    }
    return OwnFolderUnder(environment.xdgConfigHome, environment.home, ".config");
}

std::optional<fs::path> UserCacheFolder(const UserFolderEnvironment& environment) {
    if (auto folder = WindowsFolderUnder(environment.localAppData)) {
        return *folder / std::string(kWindowsCacheFolderName);
    }
    return OwnFolderUnder(environment.xdgCacheHome, environment.home, ".cache");
}

std::optional<fs::path> UserRuntimeFolder(const UserFolderEnvironment& environment) {
    if (auto folder = WindowsFolderUnder(environment.localAppData)) {
        return folder;
    }
    if (const auto base = UsableBase(environment.xdgRuntimeDir)) {
        return *base / std::string(kUserFolderName);
    }
    return UserCacheFolder(environment);
}

std::string CreateFolderIfMissing(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) {
        return {};
    }
    return CreatePrivateFolder(folder);
}

}  // namespace config
