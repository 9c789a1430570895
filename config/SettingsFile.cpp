#include "config/SettingsFile.h"

#include <system_error>

#include "config/CConfig.h"
#include "config/FileIo.h"
#include "config/IniFile.h"
#include "config/ProgramPaths.h"
#include "config/SettingsTable.h"
#include "config/UserFolders.h"

namespace config {
namespace {

void ReadOption(const IniFile& file, const OptionSpec& option, Settings& settings) {
    const std::optional<std::string> stored = file.Find(option.section, option.key);
    if (const auto number = std::get_if<std::int32_t Settings::*>(&option.field)) {
        settings.*(*number) = stored ? IniFile::ParseInt(*stored) : option.defaultNumber;
    } else if (const auto flag = std::get_if<bool Settings::*>(&option.field)) {
        settings.*(*flag) = (stored ? IniFile::ParseInt(*stored) : option.defaultNumber) != 0;
    } else {
        std::string text = stored ? *stored : std::string(option.defaultText);
        if (text.size() > CConfig::kMaxStringLength) {
            text.resize(CConfig::kMaxStringLength);
        }
        settings.*std::get<std::string Settings::*>(option.field) = std::move(text);
    }
}

void ApplyRange(const OptionSpec& option, Settings& settings) {
    std::int32_t& value = settings.*std::get<std::int32_t Settings::*>(option.field);
    if (value < option.range.min || value > option.range.max) {
        value = option.range.replacement;
    }
}

/// Creates the settings folder when it is missing, for the owner alone (0700). An existing
/// folder is used as it is: it is the user's program folder or the user's own choice.
std::string EnsureFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) {
        return {};
    }
    return CreatePrivateFolder(folder);
}

}  // namespace

void LoadSettings(Settings& settings, const std::filesystem::path& file) {
    // One read: every option comes from the same state of the file.
    const FileContents contents = ReadWholeFile(file);
    const IniFile ini =
        IniFile::Parse(contents.status == FileContents::Status::Ok ? contents.bytes : "");
    for (const OptionSpec& option : kSettingsOptions) {
        ReadOption(ini, option, settings);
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

SaveResult SaveSettings(const Settings& settings, const std::filesystem::path& file) {
    const FileContents contents = ReadWholeFile(file);
    // A file we cannot read is never replaced: its other lines would be lost.
    if (contents.status == FileContents::Status::Failed) {
        return {"cannot read " + file.string() + " to keep its other lines"};
    }
    IniFile ini = IniFile::Parse(contents.bytes);
    for (const OptionSpec& option : kSettingsOptions) {
        if (!ini.Set(option.section, option.key, FormatOptionValue(settings, option))) {
            return {"the value of " + std::string(option.key) + " cannot be stored in the file"};
        }
    }
    if (std::string error = EnsureFolder(file.parent_path()); !error.empty()) {
        return {std::move(error)};
    }
    return {WriteFileWhole(file, ini.Text()).error};
}

SaveResult SaveSettings(const Settings& settings) {
    return SaveSettings(settings, SettingsFilePath());
}

}  // namespace config
