#include "config/ProgramPaths.h"

#include "config/UserFolders.h"

namespace config {

namespace fs = std::filesystem;

std::string MakeFullPath(std::string_view folder, std::string_view file) {
    if (!file.empty() && file.front() == '/') {
        return std::string(file);
    }
    std::string full(folder);
    full += '/';
    for (std::size_t pair = full.find("//"); pair != std::string::npos; pair = full.find("//")) {
        full.erase(pair, 1);
    }
    full += file;
    return full;
}

fs::path ChooseSettingsFilePath(const SettingsLocationInputs& inputs) {
    const fs::path fileName{std::string(kSettingsFileName)};
    if (inputs.programFolder && inputs.programFolderIsOwn) {
        // The folder has no trailing '/', so "" is the root folder.
        return fs::path(*inputs.programFolder + "/") / fileName;
    }
    UserFolderEnvironment environment;
    environment.xdgConfigHome = inputs.xdgConfigHome;
    environment.home = inputs.home;
    environment.appData = inputs.appData;
    if (const auto folder = UserConfigFolder(environment)) {
        return *folder / fileName;
    }
    if (inputs.programFolder) {
        return fs::path(*inputs.programFolder + "/") / fileName;
    }
    return fileName;
}

}  // namespace config
