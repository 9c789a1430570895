#include "coach/PayTableSetting.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "config/IniFile.h"

namespace coach {

namespace {

constexpr std::uintmax_t kMaxSettingsBytes = 1 << 20;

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
    std::error_code ec;
    if (!std::filesystem::exists(settingsFile, ec)) {
        return {};
    }
    const std::uintmax_t size = std::filesystem::file_size(settingsFile, ec);
    if (ec || size > kMaxSettingsBytes) {
        problems += "cannot read the pay table from " + settingsFile.string() +
                    (ec ? ": " + ec.message() : ": the file is larger than 1 MiB") + "\n";
        return {};
    }
    std::ifstream in(settingsFile, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        problems += "cannot read the pay table from " + settingsFile.string() + "\n";
        return {};
    }
    return ParsePayTable(text, problems);
}

}  // namespace coach
