// Fuzzes what a player types into the calibration dialog. The first byte picks the state shown
// (button screen or a table phase) and whether a corner was clicked; the rest is the typed
// fields, separated by newlines: tokens, bet, cards. Refused values say why and give no truth
// to learn from; accepted ones are a truth the calibrator can take: the screen of the state,
// a token count and bet in the game's ranges, five cards of known ranks and suits when cards
// were typed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "app/CalibrationSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t pick = input.Byte();
    static constexpr const char* kPhases[] = {"", "bet", "draw", "pick", "prompt", "other"};
    app::TypedValues typed;
    typed.kind = (pick & 7) == 0 ? screen::ScreenKind::ButtonScreen : screen::ScreenKind::Table;
    typed.phase = kPhases[(pick & 7) % 6];
    if ((pick & 8) != 0) {
        typed.corner = platform::Point{input.Byte() * 4, input.Byte() * 4};
    }
    const std::string_view rest(reinterpret_cast<const char*>(input.Rest()), input.RestSize());
    std::string* fields[] = {&typed.tokens, &typed.bet, &typed.cards};
    std::size_t from = 0;
    for (std::string* field : fields) {
        const std::size_t end = rest.find('\n', from);
        *field = std::string(rest.substr(from, end == std::string_view::npos ? end : end - from));
        if (end == std::string_view::npos) {
            break;
        }
        from = end + 1;
    }

    screen::CaptureTruth truth;
    std::string error;
    if (!app::TruthFromTyped(typed, truth, error)) {
        fuzz::Check(!error.empty());
        return 0;
    }
    fuzz::Check(truth.kind == typed.kind);
    fuzz::Check(!truth.looksGiven);
    fuzz::Check(truth.cards.empty() || truth.cards.size() == 5);
    for (const screen::CaptureTruth::Card& card : truth.cards) {
        fuzz::Check(card.wild ||
                    (card.rank >= 2 && card.rank <= 14 &&
                     std::string_view("CSHD").find(card.suit) != std::string_view::npos));
    }
    fuzz::Check(truth.bet >= 0 && truth.bet <= 3);
    fuzz::Check(truth.tokens >= -1);
    return 0;
}
