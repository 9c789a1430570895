#include <sys/stat.h>

#include "config/ProgramPaths.h"

namespace config {

bool IsOwnProgramFolder(const std::filesystem::path& folder, unsigned euid) {
    struct stat info {};
    // lstat: a link in place of the folder is someone's arrangement, not a portable copy.
    if (folder.empty() || ::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != euid || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return false;
    }
    if (euid != 0) {
        return true;
    }
    struct stat settings {};
    const std::filesystem::path file = folder / std::string(kSettingsFileName);
    return ::lstat(file.c_str(), &settings) == 0 && S_ISREG(settings.st_mode) &&
           settings.st_uid == euid;
}

}  // namespace config
