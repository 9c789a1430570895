#pragma once

#include <cstdint>
#include <string>

namespace config {

/// The values of Settings::HoldStrategy.
inline constexpr std::int32_t kHoldStrategyRules = 0;
inline constexpr std::int32_t kHoldStrategyBest = 1;

/// The user options, as loaded from the settings file by LoadSettings. Field names are
/// the file's key names without their trailing colon. One instance lives for the whole run;
/// its owner passes it by reference to every reader.
struct Settings {
    std::int32_t PlaySpeed = 4;        ///< 1 (fastest) .. 10; each pause is PlaySpeed x 301 ms
    bool AlwaysHint = true;            ///< compute and show the hint on every monitor tick
    bool MinimizeToTray = false;       ///< minimising hides the window behind the tray icon
    bool AlwaysOnTop = true;           ///< the main window stays above other windows
    bool AlwaysPlayAgain = true;       ///< AutoPlay goes on into the next hand by itself
    std::int32_t PlayTime = 6;         ///< index into 1,2,4,8,16,24 hours, 6 = never stop
    bool PlaySoundOnStart2 = false;    ///< play SoundFile once at start-up
    std::string SoundFile = "Quorvane.wav";
    std::int32_t EditValue = 0;        ///< bet per line: Current, 1, 2, 3, Random (0..6 accepted)
    bool BetMax = true;                ///< AutoPlay bets with Bet Max
    /// How the hint and AutoPlay choose the cards to hold: kHoldStrategyRules (the fifteen
    /// rules) or kHoldStrategyBest (the hold with the highest exact expected return for the
    /// pay table in force).
    std::int32_t HoldStrategy = 0;

    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace config
