#include "config/SettingsTable.h"

namespace config {

std::string_view OptionName(const OptionSpec& option) {
    std::string_view name = option.key;
    if (!name.empty() && name.back() == ':') {
        name.remove_suffix(1);
    }
    return name;
}

std::string FormatOptionValue(const Settings& settings, const OptionSpec& option) {
    if (const auto number = std::get_if<std::int32_t Settings::*>(&option.field)) {
        return std::to_string(settings.*(*number));
    }
    if (const auto flag = std::get_if<bool Settings::*>(&option.field)) {
        return settings.*(*flag) ? "1" : "0";
    }
    return settings.*std::get<std::string Settings::*>(option.field);
}

void ApplyDefault(Settings& settings, const OptionSpec& option) {
    if (const auto number = std::get_if<std::int32_t Settings::*>(&option.field)) {
        settings.*(*number) = option.defaultNumber;
    } else if (const auto flag = std::get_if<bool Settings::*>(&option.field)) {
        settings.*(*flag) = option.defaultNumber != 0;
    } else {
        settings.*std::get<std::string Settings::*>(option.field) = std::string(option.defaultText);
    }
}

Settings DefaultSettings() {
    Settings settings;
    for (const OptionSpec& option : kSettingsOptions) {
        ApplyDefault(settings, option);
    }
    return settings;
}

}  // namespace config
