#include "app/ProgramOptions.h"

#include <cctype>
#include <system_error>
#include <utility>

#include "config/ProgramPaths.h"
#include "config/SettingsFile.h"
#include "config/SettingsTable.h"

namespace app {

ProgramOptions::ProgramOptions(config::Settings& settings, std::filesystem::path file)
    : file_(std::move(file)) {
    if (settings.PlaySpeed < kSpeedMin || settings.PlaySpeed > kSpeedMax) {
        settings.PlaySpeed = kDefaultSpeed;
    }
    values_ = settings;
    alwaysPlayAgainBefore_ = values_.AlwaysPlayAgain;
    OnAlwaysPlayAgainClicked();
}

void ProgramOptions::OnAlwaysPlayAgainClicked() {
    // A play-time limit cannot be chosen without automatic replay.
    if (alwaysPlayAgainBefore_ && !values_.AlwaysPlayAgain) {
        values_.PlayTime = config::kPlayTimeNeverStop;
    }
    alwaysPlayAgainBefore_ = values_.AlwaysPlayAgain;
}

void ProgramOptions::OnPlayTimeChosen() {
    values_.AlwaysPlayAgain = true;
    alwaysPlayAgainBefore_ = true;
}

void ProgramOptions::OnDefault() {
    values_ = config::DefaultSettings();
    OnAlwaysPlayAgainClicked();
}

std::string ProgramOptions::SpeedCaption(int playSpeed) {
    return "Play Speed        " + std::to_string(playSpeed) + "  ";
}

std::optional<std::filesystem::path> ProgramOptions::SoundToPlay() const {
    return SoundFilePath(values_.SoundFile);
}

std::optional<std::filesystem::path> SoundFilePath(const std::string& soundFile) {
    if (soundFile.empty()) {
        return std::nullopt;
    }
    // A full name stays as it is (a drive path on Windows too); any other is the program's.
    const std::filesystem::path path(config::MakeFullPath(config::GetProgramFolder(), soundFile));
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path;
}

std::string ProgramOptions::Save() const {
    const config::SaveResult saved = config::SaveSettings(values_, file_);
    if (saved.Ok()) {
        return {};
    }
    // Saying nothing here would lose the user's changes silently.
    return "The options could not be saved to " + file_.string() + ": " + saved.error;
}

int ProgramOptions::BetChoice(std::string_view typed) {
    for (std::size_t i = 0; i < kBetChoices.size(); ++i) {
        const std::string_view choice = kBetChoices[i];
        if (choice.size() != typed.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t c = 0; c < choice.size() && same; ++c) {
            same = std::tolower(static_cast<unsigned char>(choice[c])) ==
                   std::tolower(static_cast<unsigned char>(typed[c]));
        }
        if (same) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace app
