// zindle-tool calibration: shows what a calibration folder puts in force, or removes it so the
// companion goes back to its built-in pictures and fonts.
#include <optional>
#include <ostream>
#include <string>

#include "Command.h"
#include "config/UserFolders.h"
#include "screen/CalibrationFiles.h"

namespace tool {

namespace {

constexpr const char* kUsage =
    "usage: zindle-tool calibration check [DIR]\n"
    "       zindle-tool calibration reset [DIR]\n"
    "  check  load the calibration folder as the companion does at start-up: one line per\n"
    "         picture and font it puts in force, one per refused file (exit 1 if any)\n"
    "  reset  remove the calibration's files, so the built-in pictures and fonts are used\n"
    "         from the next start; other files in the folder are left alone\n"
    "  DIR    default: $XDG_DATA_HOME/runevault-zindle/calibration\n";

}  // namespace

std::optional<std::filesystem::path> UserCalibrationFolder() {
    const auto data = config::UserDataFolder(config::UserFolderEnvironment::Current());
    if (!data) {
        return std::nullopt;
    }
    return *data / std::string(screen::kCalibrationFolderName);
}

int RunCalibration(CommandArgs args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "zindle-tool calibration: say check or reset\n";
        return kExitBadInput;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        out << kUsage;
        return kExitOk;
    }
    const std::string& action = args[0];
    if (action != "check" && action != "reset") {
        err << "zindle-tool calibration: unknown action '" << action << "'\n";
        return kExitBadInput;
    }
    if (args.size() > 2) {
        err << "zindle-tool calibration: more than one folder: '" << args[2] << "'\n";
        return kExitBadInput;
    }
    std::filesystem::path folder;
    if (args.size() == 2) {
        folder = args[1];
    } else if (const auto user = UserCalibrationFolder()) {
        folder = *user;
    } else {
        err << "zindle-tool calibration: no folder given and neither XDG_DATA_HOME nor HOME "
               "is set\n";
        return kExitBadInput;
    }
    if (action == "reset") {
        int removed = 0;
        std::string error;
        if (!screen::RemoveCalibration(folder, removed, error)) {
            err << "zindle-tool calibration: " << error << "\n";
            return kExitFailure;
        }
        out << "removed " << removed << " calibration files from " << folder.string()
            << "; the built-in pictures and fonts are in force from the next start\n";
        return kExitOk;
    }
    const screen::CalibrationLoad load = screen::LoadCalibration(folder);
    screen::ResetCalibration();
    out << "folder=" << folder.string() << (load.folderFound ? "" : " (none)") << "\n";
    for (int id : load.templateIds) {
        out << "template=" << id << "\n";
    }
    for (std::int32_t id : load.glyphSetIds) {
        out << "glyphset=" << id << "\n";
    }
    for (const std::string& problem : load.problems) {
        out << "refused=" << problem << "\n";
    }
    out << "summary=" << load.Summary() << "\n";
    return load.problems.empty() ? kExitOk : kExitFailure;
}

}  // namespace tool
