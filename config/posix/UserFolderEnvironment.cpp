#include <cstdlib>

#include "config/UserFolders.h"

namespace config {
namespace {

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

UserFolderEnvironment UserFolderEnvironment::Current() {
    return {Environment("XDG_CONFIG_HOME"), Environment("XDG_CACHE_HOME"),
            Environment("XDG_RUNTIME_DIR"), Environment("HOME"), Environment("XDG_DATA_HOME")};
}

}  // namespace config
