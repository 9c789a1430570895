#include "config/SettingsFile.h"

#include <system_error>

#include "config/CConfig.h"
#include "config/ProgramPaths.h"
#include "config/SettingsTable.h"

namespace config {
namespace {

void ReadOption(const CConfig& file, const OptionSpec& option, Settings& settings) {
    if (const auto number = std::get_if<std::int32_t Settings::*>(&option.field)) {
        settings.*(*number) = file.GetInt(option.section, option.key, option.defaultNumber);
    } else if (const auto flag = std::get_if<bool Settings::*>(&option.field)) {
        settings.*(*flag) = file.GetInt(option.section, option.key, option.defaultNumber) != 0;
    } else {
        settings.*std::get<std::string Settings::*>(option.field) =
            file.GetString(option.section, option.key, option.defaultText);
    }
}

void ApplyRange(const OptionSpec& option, Settings& settings) {
    std::int32_t& value = settings.*std::get<std::int32_t Settings::*>(option.field);
    if (value < option.range.min || value > option.range.max) {
        value = option.range.replacement;
    }
}

/// The stored number of an Integer or Boolean option (a boolean is 0 or 1).
std::int32_t NumberOf(const Settings& settings, const OptionSpec& option) {
    if (const auto flag = std::get_if<bool Settings::*>(&option.field)) {
        return settings.*(*flag) ? 1 : 0;
    }
    return settings.*std::get<std::int32_t Settings::*>(option.field);
}

}  // namespace

void LoadSettings(Settings& settings, const std::filesystem::path& file) {
    const CConfig config(file);
    for (const OptionSpec& option : kSettingsOptions) {
        ReadOption(config, option, settings);
        if (option.rule == LoadRule::RangeCheckedOnRead) {
            ApplyRange(option, settings);
        }
    }
    for (const OptionSpec& option : kSettingsOptions) {
        if (option.rule == LoadRule::RangeCheckedLast) {
            ApplyRange(option, settings);
        }
    }
    // A play-time limit ends AutoPlay at the end of a game, which needs automatic replay.
    for (const OptionSpec& option : kSettingsOptions) {
        if (option.rule == LoadRule::ForcedOnByPlayTime && settings.PlayTime < kPlayTimeNeverStop) {
            settings.*std::get<bool Settings::*>(option.field) = true;
        }
    }
}

void LoadSettings(Settings& settings) { LoadSettings(settings, SettingsFilePath()); }

bool SaveSettings(const Settings& settings, const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    const CConfig config(file);
    bool allWritten = true;
    for (const OptionSpec& option : kSettingsOptions) {
        const bool written =
            option.type == OptionType::Text
                ? config.WriteString(option.section, option.key,
                                     FormatOptionValue(settings, option))
                : config.WriteInt(option.section, option.key, NumberOf(settings, option));
        allWritten = written && allWritten;
    }
    return allWritten;
}

bool SaveSettings(const Settings& settings) { return SaveSettings(settings, SettingsFilePath()); }

}  // namespace config
