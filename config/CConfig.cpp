#include "config/CConfig.h"

#include <optional>
#include <utility>

#include "config/FileIo.h"
#include "config/IniFile.h"
#include "config/ProgramPaths.h"

namespace config {
namespace {

/// The stored value, or nullopt when it is missing or the file cannot be read.
std::optional<std::string> ReadValue(const std::filesystem::path& file, std::string_view section,
                                     std::string_view key) {
    const FileContents contents = ReadWholeFile(file);
    if (contents.status != FileContents::Status::Ok) {
        return std::nullopt;
    }
    return IniFile::Parse(contents.bytes).Find(section, key);
}

}  // namespace

CConfig::CConfig() : file_(SettingsFilePath()) {}

CConfig::CConfig(std::filesystem::path file) : file_(std::move(file)) {}

CConfig::~CConfig() = default;

std::int32_t CConfig::GetInt(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const {
    const auto value = ReadValue(file_, section, key);
    return value ? IniFile::ParseInt(*value) : defaultValue;
}

std::string CConfig::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
    auto value = ReadValue(file_, section, key);
    if (!value) {
        return std::string(defaultValue);
    }
    if (value->size() > kMaxStringLength) {
        value->resize(kMaxStringLength);
    }
    return std::move(*value);
}

bool CConfig::WriteInt(std::string_view section, std::string_view key, std::int32_t value) const {
    return WriteString(section, key, std::to_string(value));
}

bool CConfig::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) const {
    const FileContents contents = ReadWholeFile(file_);
    // A file we cannot read is never replaced: its other lines would be lost.
    if (contents.status == FileContents::Status::Failed) {
        return false;
    }
    IniFile ini = IniFile::Parse(contents.bytes);
    if (!ini.Set(section, key, value)) {
        return false;
    }
    return ReplaceFileContents(file_, ini.Text());
}

}  // namespace config
