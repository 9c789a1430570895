#include "app/UserFiles.h"

#include <cstdio>
#include <optional>
#include <string>

#include "config/UserFolders.h"
#include "recog/TextRecog.h"

namespace app {

std::filesystem::path HandHistoryPath() {
    const auto folder = config::UserDataFolder(config::UserFolderEnvironment::Current());
    return folder ? *folder / "hands.db" : std::filesystem::path();
}

std::string CalibrationStart::RefusedText() const {
    if (load.problems.empty()) {
        return {};
    }
    std::string text =
        "These calibration files were refused; the built-in pictures or fonts they would have "
        "replaced are used:\n";
    for (const std::string& problem : load.problems) {
        text += "\n" + problem;
    }
    return text;
}

CalibrationStart LoadUserCalibration(const std::optional<std::filesystem::path>& folderOption) {
    CalibrationStart start;
    std::optional<std::filesystem::path> folder;
    if (folderOption) {
        folder = *folderOption;
    } else if (const auto data = config::UserDataFolder(config::UserFolderEnvironment::Current())) {
        folder = *data / std::string(screen::kCalibrationFolderName);
    }
    if (!folder) {
        return start;
    }
    start.folder = *folder;
    start.load = screen::LoadCalibration(*folder);
    for (const std::string& problem : start.load.problems) {
        std::fprintf(stderr, "zindle: calibration: %s\n", problem.c_str());
        recog::WriteDebugLog("calibration: %s", problem.c_str());
    }
    if (start.load.folderFound) {
        // UTF-8 on every system: a folder name the local code page cannot spell stays whole.
        const std::u8string name = folder->u8string();
        std::fprintf(stderr, "zindle: %s (%.*s)\n", start.load.Summary().c_str(),
                     static_cast<int>(name.size()), reinterpret_cast<const char*>(name.data()));
    }
    return start;
}

}  // namespace app
