#include <cstdlib>
#include <optional>
#include <system_error>

#include "config/ProgramPaths.h"
#include "config/UserFolders.h"
#include "config/win32/WindowsError.h"

namespace config {
namespace {

namespace fs = std::filesystem;

/// Doublings of the buffer before a program path is taken as unknown (32 K characters is the
/// longest path Windows has).
constexpr int kMaxPathAttempts = 8;
/// Fresh probe names tried before a folder is taken as not writable.
constexpr int kMaxProbeAttempts = 4;

/// The running program file, or nullopt when the system does not say.
std::optional<fs::path> ProgramFile() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < kMaxPathAttempts; ++attempt) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

}  // namespace

std::string GetProgramFolder() {
    const std::optional<fs::path> program = ProgramFile();
    if (!program) {
        return {};
    }
    try {
        // The narrow form the rest of the program turns back into paths.
        return program->parent_path().string();
    } catch (const std::system_error&) {
        return {};  // a name the ANSI code page cannot hold
    }
}

bool IsWritableProgramFolder(const fs::path& folder) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    // CREATE_NEW under a name of this process's own never opens a file that is there already;
    // DELETE_ON_CLOSE removes the probe even if the process dies before the close.
    for (int attempt = 0; attempt < kMaxProbeAttempts; ++attempt) {
        const fs::path probe =
            folder / (L".Quorvane.ini.probe-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                      std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(attempt));
        const HANDLE handle = ::CreateFileW(
            probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            return false;  // access denied, a read-only medium, a full disk: not a place to write
        }
    }
    return false;
}

// A portable copy: the file beside the program when the user may write there; else
// %APPDATA%\Runevault Zindle\Quorvane.ini.
fs::path SettingsFilePath() {
    SettingsLocationInputs inputs;
    if (const std::string folder = GetProgramFolder(); !folder.empty()) {
        inputs.programFolder = folder;
        inputs.programFolderIsOwn = IsWritableProgramFolder(folder);
    }
    inputs.appData = UserFolderEnvironment::Current().appData;
    return ChooseSettingsFilePath(inputs);
}

}  // namespace config
