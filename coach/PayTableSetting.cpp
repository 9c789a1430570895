#include "coach/PayTableSetting.h"

#include <optional>

#include "config/FileIo.h"
#include "config/IniFile.h"

namespace coach {

namespace {

/// Digits only, no sign, no blanks inside, at most 6 of them.
std::optional<int> WholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 6) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

engine::PayTable ParsePayTable(std::string_view settingsText, std::string& problems) {
    engine::PayTable table;
    const config::IniFile ini = config::IniFile::Parse(settingsText);
    const auto take = [&](std::string_view key, int low, int high, int& into) {
        const std::optional<std::string> value = ini.Find(kPayTableSection, key);
        if (!value) {
            return;
        }
        const std::optional<int> number = WholeNumber(*value);
        if (!number || *number < low || *number > high) {
            // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) on one long sum.
            problems += '[';
            problems += kPayTableSection;
            problems += "] ";
            problems += key;
            problems += '=';
            problems += value->substr(0, 40);
            problems += " is not a whole number from ";
            problems += std::to_string(low);
            problems += " to ";
            problems += std::to_string(high);
            problems += '\n';
            return;
        }
        into = *number;
    };
    for (int category = 0; category < engine::kHandCategoryCount - 1; ++category) {
        take(kPayTableKeys[category], 0, kMaxMultiplier, table.multipliers[category]);
    }
    take(kLowestPayingPairKey, 2, 14, table.lowestPayingPair);
    return table;
}

engine::PayTable LoadPayTable(const std::filesystem::path& settingsFile, std::string& problems) {
    // The settings' own reader and limit: the pay table is read exactly when the options are.
    const config::FileContents contents = config::ReadWholeFile(settingsFile);
    switch (contents.status) {
        case config::FileContents::Status::Ok:
            return ParsePayTable(contents.bytes, problems);
        case config::FileContents::Status::Missing:
            return {};
        case config::FileContents::Status::Failed:
            break;
    }
    problems += "cannot read the pay table from " + settingsFile.string() +
                ": not a readable file of at most " +
                std::to_string(config::kMaxSettingsFileBytes >> 20) + " MiB\n";
    return {};
}

}  // namespace coach
