#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "config/Settings.h"

namespace config {

/// The PlayTime index that means "Never Stop"; any smaller index is a play-time limit.
inline constexpr std::int32_t kPlayTimeNeverStop = 6;

/// How a value is stored: integers as signed decimal text, booleans as 0 or 1, text as is.
enum class OptionType { Integer, Boolean, Text };

/// What loading does to a value after reading it.
enum class LoadRule {
    AsRead,              ///< kept as read (a boolean is true when the stored number is not 0)
    RangeCheckedOnRead,  ///< outside `range` becomes its replacement at once
    RangeCheckedLast,    ///< the same, once every option has been read
    ForcedOnByPlayTime,  ///< becomes true at the very end when PlayTime is below "Never Stop"
};

/// The member of Settings an option lives in; its alternative matches the option's type.
using OptionField =
    std::variant<std::int32_t Settings::*, bool Settings::*, std::string Settings::*>;

/// The accepted range of a range-checked option and what replaces a value outside it.
struct OptionRange {
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t replacement = 0;
};

/// One option of the settings file.
struct OptionSpec {
    std::string_view section;
    std::string_view key;  ///< with its trailing colon, as stored
    OptionType type;
    std::int32_t defaultNumber;    ///< default of an Integer or Boolean (0/1) option
    std::string_view defaultText;  ///< default of a Text option
    LoadRule rule;
    OptionRange range;  ///< range rules only
    OptionField field;
};

constexpr OptionSpec IntegerOption(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue, std::int32_t Settings::*field,
                                   LoadRule rule = LoadRule::AsRead, OptionRange range = {}) {
    return {section, key, OptionType::Integer, defaultValue, {}, rule, range, field};
}

constexpr OptionSpec BooleanOption(std::string_view section, std::string_view key,
                                   bool defaultValue, bool Settings::*field,
                                   LoadRule rule = LoadRule::AsRead) {
    return {section, key, OptionType::Boolean, defaultValue ? 1 : 0, {}, rule, {}, field};
}

constexpr OptionSpec TextOption(std::string_view section, std::string_view key,
                                std::string_view defaultValue, std::string Settings::*field) {
    return {section, key, OptionType::Text, 0, defaultValue, LoadRule::AsRead, {}, field};
}

/// The options in the order a save writes them, which is also the order a load reads them
/// and the order `zindle-tool settings` prints them. A first save therefore creates the
/// sections in the order SPEED, GENERAL, AUTO-PLAY, SOUND. The hold strategy came last, so a
/// file stored before it loads it at its default, the fifteen rules, and keeps its meaning.
// clang-format off
inline constexpr std::array<OptionSpec, 11> kSettingsOptions = {
    IntegerOption("SPEED",     "PlaySpeed:",         4,     &Settings::PlaySpeed,
                  LoadRule::RangeCheckedLast, {1, 10, 4}),
    BooleanOption("GENERAL",   "AlwaysHint:",        true,  &Settings::AlwaysHint),
    BooleanOption("GENERAL",   "MinimizeToTray:",    false, &Settings::MinimizeToTray),
    BooleanOption("GENERAL",   "AlwaysOnTop:",       true,  &Settings::AlwaysOnTop),
    BooleanOption("AUTO-PLAY", "AlwaysPlayAgain:",   true,  &Settings::AlwaysPlayAgain,
                  LoadRule::ForcedOnByPlayTime),
    IntegerOption("AUTO-PLAY", "PlayTime:",          kPlayTimeNeverStop, &Settings::PlayTime),
    BooleanOption("SOUND",     "PlaySoundOnStart2:", false, &Settings::PlaySoundOnStart2),
    TextOption(   "SOUND",     "SoundFile:",         "Quorvane.wav", &Settings::SoundFile),
    // The load accepts 0..6 although the options dialog lists only five bets.
    IntegerOption("AUTO-PLAY", "EditValue:",         0,     &Settings::EditValue,
                  LoadRule::RangeCheckedOnRead, {0, 6, 0}),
    BooleanOption("AUTO-PLAY", "BetMax:",            true,  &Settings::BetMax),
    // Anything but a known strategy plays by the rules, as a missing key does.
    IntegerOption("GENERAL",   "HoldStrategy:",      kHoldStrategyRules, &Settings::HoldStrategy,
                  LoadRule::RangeCheckedOnRead, {kHoldStrategyRules, kHoldStrategyBest,
                                                 kHoldStrategyRules}),
};
// clang-format on

/// The option's field name: its key without the trailing colon ("PlaySpeed").
std::string_view OptionName(const OptionSpec& option);

/// The option's value in `settings` as the file stores it: "%d", 0/1 or the plain text.
std::string FormatOptionValue(const Settings& settings, const OptionSpec& option);

/// Sets the option's field in `settings` to its default.
void ApplyDefault(Settings& settings, const OptionSpec& option);

/// Every option at its default: what a missing file loads, and what the options dialog's
/// Default button shows.
Settings DefaultSettings();

}  // namespace config
