#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace tool {

/// Exit codes of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadInput = 2;

/// A subcommand gets its arguments (without the subcommand's own name) and its two streams,
/// and returns the process exit code. Bad input: one line on `err` naming what was wrong, 2.
using CommandArgs = std::span<const std::string>;

int RunHold(CommandArgs args, std::ostream& out, std::ostream& err);
int RunSettings(CommandArgs args, std::ostream& out, std::ostream& err);
int RunTicker(CommandArgs args, std::ostream& out, std::ostream& err);
int RunRead(CommandArgs args, std::ostream& out, std::ostream& err);
int RunCoach(CommandArgs args, std::ostream& out, std::ostream& err);
int RunCalibration(CommandArgs args, std::ostream& out, std::ostream& err);
int RunCalibrate(CommandArgs args, std::ostream& out, std::ostream& err);
int RunAnalyse(CommandArgs args, std::ostream& out, std::ostream& err);

/// The user's calibration folder ($XDG_DATA_HOME/runevault-zindle/calibration, else under
/// $HOME/.local/share); nothing when neither variable is usable.
std::optional<std::filesystem::path> UserCalibrationFolder();

/// A screenshot file (PNG, or BMP of any depth the image container reads) as the desktop
/// stores window contents: 24-bit BGR rows bottom-up. False with `error` naming the file.
bool LoadPicture(const std::string& path, platform::Image24& picture, std::string& error);

}  // namespace tool
