#include "app/ReadBack.h"

#include <algorithm>

#include "screen/PlayState.h"
#include "config/Settings.h"
#include "engine/ScreenReadings.h"
#include "input/Mouse.h"
#include "platform/PictureDesktop.h"
#include "screen/GameScreen.h"

namespace app {

namespace {

/// Every region of the window is searched once before the reader gives up.
constexpr int kTicksToSearchAllRegions = 6;

/// Time for a read of pictures: it stands still but for the reader's own waits, so a read
/// never depends on how fast the machine is.
class StoppedClock : public platform::Clock {
public:
    std::uint32_t TickCountMs() const override { return nowMs_; }
    platform::LocalDateTime LocalNow() const override { return {2000, 1, 1, 12, 0, 0}; }
    void SleepMs(unsigned ms) override { nowMs_ += ms; }

private:
    std::uint32_t nowMs_ = 0;
};

void AppendRank(int rank, std::string& text) {
    switch (rank) {
        case 0: text += '?'; break;
        case 10: text += "10"; break;
        case engine::kJack: text += 'J'; break;
        case engine::kQueen: text += 'Q'; break;
        case engine::kKing: text += 'K'; break;
        case engine::kAce: text += 'A'; break;
        default: text += static_cast<char>('0' + rank); break;
    }
}

std::string CardToken(const engine::card& card) {
    std::string token;
    AppendRank(card.rank, token);
    constexpr char kSuits[] = {'?', 'C', 'S', 'H', 'D'};
    token += (card.suit >= 0 && card.suit <= 4) ? kSuits[card.suit] : '?';
    if (card.wild) {
        token += 'w';
    }
    if (card.held) {
        token += '*';
    }
    return token;
}

}  // namespace

ReadResult ReadPictures(const std::vector<platform::Image24>& pictures) {
    ReadResult result;
    if (pictures.empty()) {
        return result;
    }
    platform::PictureDesktop desktop;
    StoppedClock time;

    config::Settings settings;
    screen::PlayState playState;
    engine::ScreenReadings readings;
    input::Mouse mouse(
        desktop, time, [] {}, [] { return 0; });
    screen::GameScreen reader({desktop, time, mouse, settings, playState, readings,
                               [] {
                                   return platform::Point{-1, -1};
                               },
                               [] { return 0; }});

    screen::GameStateString state;
    for (const platform::Image24& picture : pictures) {
        desktop.Show(picture);
        for (int tick = 0; tick < kTicksToSearchAllRegions; ++tick) {
            state = reader.ReadGameState();
            if (reader.IsAreaLocated()) {
                break;
            }
        }
    }

    result.state = state.Text();
    result.kind = static_cast<int>(reader.Kind());
    result.anchor = std::to_string(reader.Anchor().x) + "," + std::to_string(reader.Anchor().y);
    for (std::size_t i = 0; i < readings.screenHand.size(); ++i) {
        result.cards += (i ? " " : "") + CardToken(readings.screenHand[i]);
    }
    result.bet = readings.betPerLine;
    result.tokens = reader.ReadTokens();
    for (std::size_t i = 0; i < readings.pickTargets.size(); ++i) {
        result.picks += (i ? " " : "") + std::to_string(readings.pickTargets[i].x) + "," +
                        std::to_string(readings.pickTargets[i].y);
    }
    return result;
}

}  // namespace app
