#include "app/ReadBack.h"

#include <algorithm>

#include "screen/PlayState.h"
#include "config/Settings.h"
#include "engine/ScreenReadings.h"
#include "input/Mouse.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"
#include "screen/GameScreen.h"

namespace app {

namespace {

/// Every region of the window is searched once before the reader gives up.
constexpr int kTicksToSearchAllRegions = 6;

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
    const platform::Image24& first = pictures.front();
    sim::SimDesktop desktop({std::max(first.width, 1), std::max(first.height, 1)});
    sim::VirtualTime time;
    sim::WindowSpec spec;
    spec.className = "Chromium";
    spec.title = "Runevault";
    spec.outer = {0, 0, first.width, first.height};
    const platform::WindowId window = desktop.AddWindow(spec);
    desktop.SetForeground(window);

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
        desktop.MoveWindow(window, {0, 0, picture.width, picture.height});
        desktop.SetContents(window, picture);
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
