#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/Settings.h"

namespace app {

/// The sound file a setting names, relative to the program's folder; none when the name is
/// empty or names no file (nothing plays, nothing is said).
std::optional<std::filesystem::path> SoundFilePath(const std::string& soundFile);

/// What the "Program options" dialog shows and accepts, whichever toolkit draws it: the values
/// it opens with, the rules between its controls, the Default button, and the save on OK.
/// The front end shows Values() and the enabled states, hands back what its controls show
/// (Take) before each rule, and closes on a successful Save.
///
/// Its values reach the running Settings only through the file: the caller reloads it after
/// OK. Cancel writes nothing.
class ProgramOptions {
public:
    static constexpr const char* kTitle = "Program options";
    static constexpr int kSpeedMin = 1;
    static constexpr int kSpeedMax = 10;
    static constexpr int kDefaultSpeed = 4;
    /// The Play Time list, indexed by Settings::PlayTime; the last entry is "Never Stop".
    static constexpr std::array<const char*, 7> kPlayTimeChoices = {
        "1 hour", "2 hour", "4 hour", "8 hour", "16 hour", "24 hour", "Never Stop"};
    /// The bet list, indexed by Settings::EditValue. The list is editable: typed text is one
    /// of these or no choice (-1).
    static constexpr std::array<const char*, 5> kBetChoices = {"Current", "1", "2", "3",
                                                               "Random"};
    /// The hold strategy list, indexed by Settings::HoldStrategy.
    static constexpr std::array<const char*, 2> kHoldStrategyChoices = {
        "the fifteen rules", "the best expected return"};

    /// `settings` fills the dialog; a PlaySpeed outside 1..10 is set to 4 in it, as the
    /// slider cannot show it. `file` is where Save writes.
    ProgramOptions(config::Settings& settings, std::filesystem::path file);

    /// The values as the dialog shows them now.
    const config::Settings& Values() const { return values_; }
    /// What the controls show after the user changed one of them.
    void Take(const config::Settings& shown) { values_ = shown; }

    // The rules, called when the user acts on a control (not when a value is set for show).
    /// "Always play again" was clicked: unticking it sets the Play Time to "Never Stop".
    void OnAlwaysPlayAgainClicked();
    /// A Play Time was chosen: a limit needs automatic replay, so "Always play again" is ticked.
    void OnPlayTimeChosen();
    /// Every control back to the defaults of the options table; nothing is written.
    void OnDefault();

    /// The sound file box and its Play and Browse buttons follow "Play sound on startup".
    bool SoundControlsEnabled() const { return values_.PlaySoundOnStart2; }
    /// The Play Time list needs "Always play again".
    bool PlayTimeEnabled() const { return values_.AlwaysPlayAgain; }
    /// The speed group's caption: "Play Speed", eight spaces, the number, two spaces.
    static std::string SpeedCaption(int playSpeed);
    /// The file the Play button plays: the sound file, relative to the program's folder;
    /// none when the box is empty or names no file (nothing plays, nothing is said).
    std::optional<std::filesystem::path> SoundToPlay() const;

    /// OK: writes every value to the file. Empty on success; otherwise the sentence the
    /// dialog shows, naming the file and why, and the dialog stays open with the values.
    std::string Save() const;
    const std::filesystem::path& File() const { return file_; }

    /// The bet choice that typed text names, case-insensitively; -1 for none.
    static int BetChoice(std::string_view typed);

private:
    std::filesystem::path file_;
    config::Settings values_;
    /// "Always play again" as the last rule saw it: the rule acts on unticking.
    bool alwaysPlayAgainBefore_ = false;
};

}  // namespace app
