#include <system_error>

#include "config/UserFolders.h"
#include "config/win32/WindowsError.h"

namespace config {

// The user's profile folders (%APPDATA%, %LOCALAPPDATA%) grant access to that user alone, and
// a folder made under them inherits that; what is left to refuse is a link or a file at the
// name, which would lead the companion's files somewhere else.
std::string CreatePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return "CreateDirectoryW(" + windows::PathText(folder) + "): " + ec.message();
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return windows::Failure("GetFileAttributesW", folder, ::GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return windows::PathText(folder) + " is not a folder";
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return windows::PathText(folder) + " is a link, not a folder";
    }
    return {};
}

}  // namespace config
