#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace config {

/// The settings file accessor. It holds only the file's path: every call reads (or rewrites)
/// the file anew and keeps nothing open, so one accessor lives on the stack for one load or
/// one save.
class CConfig {
public:
    /// The longest text GetString returns; longer stored values are cut to this length.
    static constexpr std::size_t kMaxStringLength = 32767;

    /// The settings file at its usual place (SettingsFilePath).
    CConfig();
    explicit CConfig(std::filesystem::path file);
    virtual ~CConfig();

    const std::filesystem::path& Path() const { return file_; }

    /// The stored integer (IniFile::ParseInt), or `defaultValue` when the file, the section or
    /// the key is missing or the file cannot be read. A present key without digits reads 0.
    std::int32_t GetInt(std::string_view section, std::string_view key,
                        std::int32_t defaultValue) const;

    /// The stored text, or `defaultValue` when the file, the section or the key is missing or
    /// the file cannot be read. A present key with an empty value reads "".
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;

    /// Writes the value as signed decimal text. See WriteString for the result.
    bool WriteInt(std::string_view section, std::string_view key, std::int32_t value) const;

    /// Writes the value into the file, creating the file (not its folder) if it is missing and
    /// keeping every other line. Returns false when nothing was written: the folder cannot be
    /// written, the existing file cannot be read, or the value holds a line break or NUL. The
    /// file is replaced in one step, so a failure never leaves it half-written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path file_;
};

}  // namespace config
