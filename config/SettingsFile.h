#pragma once

#include <filesystem>
#include <string>

#include "config/Settings.h"

namespace config {

/// Replaces every field of `settings` with the options stored in the file, each missing or
/// unreadable one at its default, and then applies the load rules in this order: EditValue
/// outside 0..6 becomes 0 (as it is read), PlaySpeed outside 1..10 becomes 4, and a PlayTime
/// below 6 forces AlwaysPlayAgain on; HoldStrategy other than 0 or 1 becomes 0, the fifteen
/// rules. A missing file loads the defaults and is not created.
void LoadSettings(Settings& settings, const std::filesystem::path& file);

/// LoadSettings from the settings file at its usual place (SettingsFilePath).
void LoadSettings(Settings& settings);

/// What a save did: empty `error` when every option is in the file, else why nothing was
/// written.
struct SaveResult {
    std::string error;
    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }
};

/// Writes every option, unchanged ones too, in the table's order, keeping every other line
/// of the file, in one whole-file write (WriteFileWhole): the file then holds all the new
/// values or, after any failure, exactly what it held before. Creates the file's folder (0700)
/// when it is missing. Values are written as they are: the load rules repair them when they
/// are read back. A value that could not be read back as written (a line break in the sound
/// file's name) fails the whole save.
SaveResult SaveSettings(const Settings& settings, const std::filesystem::path& file);

/// SaveSettings to the settings file at its usual place (SettingsFilePath).
SaveResult SaveSettings(const Settings& settings);

}  // namespace config
