#include <cstdlib>
#include <optional>
#include <system_error>

#include "config/ProgramPaths.h"
#include "config/win32/WindowsError.h"

namespace config {
namespace {

namespace fs = std::filesystem;

/// Doublings of the buffer before a program path is taken as unknown (32 K characters is the
/// longest path Windows has).
constexpr int kMaxPathAttempts = 8;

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

// The per-user file, %APPDATA%\Runevault Zindle\Quorvane.ini, else the one beside the program.
// The portable copy (the program's folder when the user may write it) is chosen by the Windows
// port of the companion, which knows how it was installed.
fs::path SettingsFilePath() {
    const fs::path fileName{std::string(kSettingsFileName)};
    const char* appData = std::getenv("APPDATA");
    if (appData != nullptr && fs::path(appData).is_absolute()) {
        return fs::path(appData) / "Runevault Zindle" / fileName;
    }
    if (const std::string folder = GetProgramFolder(); !folder.empty()) {
        return fs::path(folder) / fileName;
    }
    return fileName;
}

}  // namespace config
