#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/ExpectedReturn.h"

namespace coach {

/// The settings file's section for the pay table the coach values holds with, and its keys in
/// the order of the categories, best first, then the lowest paying pair's rank (2 to 14).
inline constexpr std::string_view kPayTableSection = "PAYTABLE";
inline constexpr std::string_view kPayTableKeys[] = {
    "NaturalRoyalFlush:", "FiveOfAKind:", "WildRoyalFlush:", "StraightFlush:",
    "FourOfAKind:",       "FullHouse:",   "Flush:",          "Straight:",
    "ThreeOfAKind:",      "TwoPair:",     "HighPair:"};
inline constexpr std::string_view kLowestPayingPairKey = "LowestPayingPair:";
/// The largest multiplier taken.
inline constexpr int kMaxMultiplier = 100000;

/// The pay table in the text of a settings file: each key found with a whole number in range
/// replaces the practice table's default; a key with any other value keeps its default and is
/// named in `problems` ("[PAYTABLE] Flush:=abc is not a whole number from 0 to 100000"), one
/// line each. No section, no change.
engine::PayTable ParsePayTable(std::string_view settingsText, std::string& problems);

/// ParsePayTable on the settings file's contents, read as the options are (config's reader and
/// size limit); a missing file is the default table, a file that cannot be read too, with a
/// line in `problems`.
engine::PayTable LoadPayTable(const std::filesystem::path& settingsFile, std::string& problems);

}  // namespace coach
