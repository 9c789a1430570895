#include "config/ProgramPaths.h"

#include "config/UserFolders.h"

namespace config {

namespace fs = std::filesystem;

namespace {

// Whether a name is already full: one from the root on both systems; on Windows also one from
// the root of the current drive ("\sounds\x.wav"), a network share ("\\server\x.wav") and a
// drive letter's root ("C:\x.wav", "c:/x.wav"). "C:x.wav" (relative to that drive's current
// folder) is left to the folder's rule like any other relative name.
bool IsFullName(std::string_view file) {
    if (file.empty()) {
        return false;
    }
#ifdef _WIN32
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    const char drive = file.front();
    const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    return separator(file.front()) || (file.size() >= 3 && letter && file[1] == ':' &&
                                       separator(file[2]));
#else
    return file.front() == '/';
#endif
}

}  // namespace

std::string MakeFullPath(std::string_view folder, std::string_view file) {
    if (IsFullName(file)) {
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
