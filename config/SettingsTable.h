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
    RangeCheckedOnRead,  ///< outside [rangeMin, rangeMax] becomes `replacement` at once
    RangeCheckedLast,    ///< the same, once every option has been read
    ForcedOnByPlayTime,  ///< becomes true at the very end when PlayTime is below "Never Stop"
};

/// The member of Settings an option lives in; its alternative matches the option's type.
using OptionField =
    std::variant<std::int32_t Settings::*, bool Settings::*, std::string Settings::*>;

/// One option of the settings file.
struct OptionSpec {
    std::string_view section;
    std::string_view key;          ///< with its trailing colon, as stored
    OptionType type;
    std::int32_t defaultNumber;    ///< default of an Integer or Boolean (0/1) option
    std::string_view defaultText;  ///< default of a Text option
    LoadRule rule;
    std::int32_t rangeMin;         ///< range rules only
    std::int32_t rangeMax;
    std::int32_t replacement;
    OptionField field;
};

/// The ten options in the order a save writes them, which is also the order a load reads them
/// and the order `zindle-tool settings` prints them. A first save therefore creates the
/// sections in the order SPEED, GENERAL, AUTO-PLAY, SOUND.
inline constexpr std::array<OptionSpec, 10> kSettingsOptions = {{
    {"SPEED", "PlaySpeed:", OptionType::Integer, 4, {}, LoadRule::RangeCheckedLast, 1, 10, 4,
     &Settings::PlaySpeed},
    {"GENERAL", "AlwaysHint:", OptionType::Boolean, 1, {}, LoadRule::AsRead, 0, 0, 0,
     &Settings::AlwaysHint},
    {"GENERAL", "MinimizeToTray:", OptionType::Boolean, 0, {}, LoadRule::AsRead, 0, 0, 0,
     &Settings::MinimizeToTray},
    {"GENERAL", "AlwaysOnTop:", OptionType::Boolean, 1, {}, LoadRule::AsRead, 0, 0, 0,
     &Settings::AlwaysOnTop},
    {"AUTO-PLAY", "AlwaysPlayAgain:", OptionType::Boolean, 1, {}, LoadRule::ForcedOnByPlayTime,
     0, 0, 0, &Settings::AlwaysPlayAgain},
    {"AUTO-PLAY", "PlayTime:", OptionType::Integer, kPlayTimeNeverStop, {}, LoadRule::AsRead, 0,
     0, 0, &Settings::PlayTime},
    {"SOUND", "PlaySoundOnStart2:", OptionType::Boolean, 0, {}, LoadRule::AsRead, 0, 0, 0,
     &Settings::PlaySoundOnStart2},
    {"SOUND", "SoundFile:", OptionType::Text, 0, "Quorvane.wav", LoadRule::AsRead, 0, 0, 0,
     &Settings::SoundFile},
    // The load accepts 0..6 although the options dialog lists only five bets.
    {"AUTO-PLAY", "EditValue:", OptionType::Integer, 0, {}, LoadRule::RangeCheckedOnRead, 0, 6,
     0, &Settings::EditValue},
    {"AUTO-PLAY", "BetMax:", OptionType::Boolean, 1, {}, LoadRule::AsRead, 0, 0, 0,
     &Settings::BetMax},
}};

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
