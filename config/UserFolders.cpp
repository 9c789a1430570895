#include "config/UserFolders.h"

#include <cstdlib>
#include <system_error>

namespace config {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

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

}  // namespace

UserFolderEnvironment UserFolderEnvironment::Current() {
    return {Environment("XDG_CONFIG_HOME"), Environment("XDG_CACHE_HOME"),
            Environment("XDG_RUNTIME_DIR"), Environment("HOME"), Environment("XDG_DATA_HOME")};
}

std::optional<fs::path> UserDataFolder(const UserFolderEnvironment& environment) {
    return OwnFolderUnder(environment.xdgDataHome, environment.home, ".local/share");
}

std::optional<fs::path> UserConfigFolder(const UserFolderEnvironment& environment) {
    return OwnFolderUnder(environment.xdgConfigHome, environment.home, ".config");
}

std::optional<fs::path> UserCacheFolder(const UserFolderEnvironment& environment) {
    return OwnFolderUnder(environment.xdgCacheHome, environment.home, ".cache");
}

std::optional<fs::path> UserRuntimeFolder(const UserFolderEnvironment& environment) {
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
