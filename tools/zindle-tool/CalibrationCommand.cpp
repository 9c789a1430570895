// zindle-tool calibration: shows what a calibration folder puts in force, removes it so the
// companion goes back to its built-in pictures and fonts, or puts the previous one back.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Command.h"
#include "config/FileIo.h"
#include "config/UserFolders.h"
#include "screen/CalibrationFiles.h"

namespace tool {

namespace {

constexpr const char* kUsage =
    "usage: zindle-tool calibration check [DIR]\n"
    "       zindle-tool calibration reset [DIR]\n"
    "       zindle-tool calibration restore [DIR]\n"
    "       zindle-tool calibration glyph DIR SET CHAR GLYPH.bmp\n"
    "  check  load the calibration folder as the companion does at start-up: one line per\n"
    "         picture and font it puts in force, one per refused file (exit 1 if any)\n"
    "  reset  remove the calibration's files, so the built-in pictures and fonts are used\n"
    "         from the next start; other files in the folder are left alone\n"
    "  restore  put back the calibration as it was before the last save, reset or restore\n"
    "         (kept in DIR/previous), byte for byte; the files it replaces are kept there\n"
    "         in turn\n"
    "  glyph  add a glyph the dump mode wrote (new_lett_N.bmp) to DIR's glyph file as\n"
    "         character CHAR of SET (2001 token count, 2002 ranks, 2003 bet); a set the file\n"
    "         lacks starts as the built-in one\n"
    "  DIR    default: $XDG_DATA_HOME/runevault-zindle/calibration\n";

int AddGlyph(CommandArgs args, std::ostream& out, std::ostream& err) {
    if (args.size() != 5 || args[3].size() != 1) {
        err << "zindle-tool calibration: glyph needs DIR SET CHAR GLYPH.bmp\n";
        return kExitBadInput;
    }
    const std::filesystem::path folder = args[1];
    const std::filesystem::path glyphFile = folder / std::string(screen::kGlyphFileName);
    std::int32_t setId = 0;
    try {
        setId = std::stoi(args[2]);
    } catch (const std::exception&) {
        err << "zindle-tool calibration: '" << args[2] << "' is not a set id\n";
        return kExitBadInput;
    }
    const config::FileContents picture =
        config::ReadWholeFile(args[4], static_cast<std::size_t>(screen::kMaxTemplateFileBytes));
    screen::CxImage glyph;
    if (picture.status != config::FileContents::Status::Ok ||
        !glyph.Decode(
            {reinterpret_cast<const std::uint8_t*>(picture.bytes.data()), picture.bytes.size()})) {
        err << "zindle-tool calibration: " << args[4] << ": not a glyph picture ("
            << (glyph.LastError().empty() ? "cannot be read" : glyph.LastError()) << ")\n";
        return kExitBadInput;
    }
    std::vector<screen::GlyphSetEntries> sets;
    const config::FileContents existing =
        config::ReadWholeFile(glyphFile, static_cast<std::size_t>(screen::kMaxGlyphFileBytes));
    std::string error;
    // Only a file that is not there starts from the built-ins: one that is there but cannot be
    // read holds glyphs of its own, and writing the built-ins plus one glyph would lose them.
    if (existing.status == config::FileContents::Status::Failed) {
        err << "zindle-tool calibration: " << glyphFile.string()
            << ": cannot be read (not a regular file of at most " << screen::kMaxGlyphFileBytes
            << " bytes, or no permission); nothing added, the file is left as it is\n";
        return kExitFailure;
    }
    if (existing.status == config::FileContents::Status::Ok &&
        !screen::ParseGlyphFile(existing.bytes, sets, error)) {
        err << "zindle-tool calibration: " << glyphFile.string() << ": " << error
            << "; fix or remove it first\n";
        return kExitFailure;
    }
    if (!screen::AddDumpedGlyph(sets, setId, args[3][0], glyph, error)) {
        err << "zindle-tool calibration: " << args[4] << ": " << error << "\n";
        return kExitBadInput;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const config::FileWriteResult written =
        config::WriteFileWhole(glyphFile, screen::FormatGlyphFile(sets));
    if (!written.Ok()) {
        err << "zindle-tool calibration: " << written.error << "\n";
        return kExitFailure;
    }
    out << "added '" << args[3] << "' to set " << setId << " in " << glyphFile.string() << "\n";
    return kExitOk;
}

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
        err << "zindle-tool calibration: say check, reset, restore or glyph\n";
        return kExitBadInput;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        out << kUsage;
        return kExitOk;
    }
    const std::string& action = args[0];
    if (action == "glyph") {
        return AddGlyph(args, out, err);
    }
    if (action != "check" && action != "reset" && action != "restore") {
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
    if (action == "restore") {
        int restored = 0;
        std::string error;
        if (!screen::RestorePreviousCalibration(folder, restored, error)) {
            err << "zindle-tool calibration: " << error << "\n";
            return kExitFailure;
        }
        out << "restored " << restored << " calibration files in " << folder.string()
            << "; the ones they replaced are kept in "
            << (folder / std::string(screen::kPreviousFolderName)).string() << "\n";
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
