#include <windows.h>

#include <system_error>

#include "config/UserFolders.h"

namespace config {
namespace {

/// A variable's value in the narrow form that std::filesystem::path turns back into the same
/// wide path, or nullopt when it is not set or the narrow form cannot hold it.
std::optional<std::string> Environment(const wchar_t* name) {
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.resize(length);  // the size asked for, terminator included
    }
    try {
        return std::filesystem::path(value).string();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace

// Only the profile folders: XDG variables or a HOME set by a POSIX shell mean nothing here.
UserFolderEnvironment UserFolderEnvironment::Current() {
    UserFolderEnvironment environment;
    environment.appData = Environment(L"APPDATA");
    environment.localAppData = Environment(L"LOCALAPPDATA");
    return environment;
}

}  // namespace config
