#pragma once

#include <filesystem>

#include "config/Settings.h"

namespace config {

/// Replaces all ten fields of `settings` with the options stored in the file, each missing or
/// unreadable one at its default, and then applies the load rules in this order: EditValue
/// outside 0..6 becomes 0 (as it is read), PlaySpeed outside 1..10 becomes 4, and a PlayTime
/// below 6 forces AlwaysPlayAgain on. A missing file loads the defaults and is not created.
void LoadSettings(Settings& settings, const std::filesystem::path& file);

/// LoadSettings from the settings file at its usual place (SettingsFilePath).
void LoadSettings(Settings& settings);

/// Writes all ten options, unchanged ones too, in the table's order, keeping every other line
/// of the file; creates the file's folder when it is missing. Values are written as they
/// are: the load rules repair them when they are read back. Returns false when any write
/// failed (the callers carry on regardless; the reload then shows what the file holds).
bool SaveSettings(const Settings& settings, const std::filesystem::path& file);

/// SaveSettings to the settings file at its usual place (SettingsFilePath).
bool SaveSettings(const Settings& settings);

}  // namespace config
