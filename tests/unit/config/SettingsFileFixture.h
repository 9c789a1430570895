#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "config/SettingsFile.h"

namespace config {

class SettingsFileTest : public ::testing::Test {
protected:
    /// Loads from `text` written as the settings file, starting from a record whose every
    /// field differs from its default, so a field the load forgot shows up.
    Settings LoadFrom(const std::string& text) {
        testing::WriteBytes(file, text);
        return LoadFromFile();
    }
    Settings LoadFromFile() {
        Settings settings{11, false, true, false, false, 3, true, "stale", 5, false};
        LoadSettings(settings, file);
        return settings;
    }

    testing::TempFolder folder;
    std::filesystem::path file = folder / "Quorvane.ini";
};

}  // namespace config
