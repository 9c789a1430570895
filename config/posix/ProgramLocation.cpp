#include <unistd.h>

#include <system_error>

#include "config/ProgramPaths.h"
#include "config/UserFolders.h"

namespace config {
namespace {

namespace fs = std::filesystem;

/// The kernel's link to the running program file.
constexpr const char* kOwnProgramLink = "/proc/self/exe";

/// The folder part of the program's path (before its last '/'), or nullopt when unknown.
std::optional<std::string> ProgramFolderIfKnown() {
    std::error_code ec;
    const fs::path program = fs::read_symlink(kOwnProgramLink, ec);
    if (ec || program.empty()) {
        return std::nullopt;
    }
    const std::string text = program.string();
    const std::size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

}  // namespace

std::string GetProgramFolder() { return ProgramFolderIfKnown().value_or(std::string()); }

fs::path SettingsFilePath() {
    SettingsLocationInputs inputs;
    inputs.programFolder = ProgramFolderIfKnown();
    if (inputs.programFolder) {
        const std::string folder = inputs.programFolder->empty() ? "/" : *inputs.programFolder;
        inputs.programFolderIsOwn = IsOwnProgramFolder(folder, ::geteuid());
    }
    const UserFolderEnvironment environment = UserFolderEnvironment::Current();
    inputs.xdgConfigHome = environment.xdgConfigHome;
    inputs.home = environment.home;
    return ChooseSettingsFilePath(inputs);
}

}  // namespace config
