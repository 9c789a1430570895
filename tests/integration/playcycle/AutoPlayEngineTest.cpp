// AutoPlay with the real engine and its real solver thread: the play cycle on virtual time
// hands the game state to the engine, waits for the solver through the step-wait timer and
// clicks its answers into a small scripted table until the hand is drawn.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/EngineAdapter.h"
#include "app/PlayCycle.h"
#include "app/TimerIds.h"
#include "engine/Engine.h"
#include "engine/ScreenReadings.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"

namespace {

using app::Move;
using engine::card;

/// A draw phase on screen: five cards, the draw label shown. A click of the engine point on a
/// card holds it (as the game would show on the next read); a click on the Deal/Draw point
/// draws and ends the hand.
class DrawPhaseTable : public app::ScreenReaderPort {
public:
    DrawPhaseTable(engine::ScreenReadings& readings, app::EnginePort& engine)
        : readings_(readings), engine_(engine) {
        readings_.dealDrawPoint = {400, 600};
        readings_.betMaxPoint = {500, 600};
        readings_.betPerLinePoint = {300, 600};
    }

    void Deal(const engine::Hand& hand) {
        readings_.screenHand = hand;
        for (int i = 0; i < 5; ++i) {
            readings_.screenHand[i].x = 100 + 72 * i;
            readings_.screenHand[i].y = 300;
        }
        state_ = screen::GameStateString::FromText(".................X.....");
    }

    std::vector<int> heldOrder;  // 1-based positions in the order they were held
    bool drawn = false;

    screen::GameStateString ReadGameState() override { return state_; }
    bool LocateGameArea() override { return true; }
    bool HasGameWindow() const override { return true; }
    bool IsAreaLocated() const override { return true; }
    bool IsGameForeground() const override { return true; }
    void BringGameToFront() override {}
    bool PlayClickTargets(const Move& move) override {
        for (int id : move) {
            if (id != screen::kEngineClickPoint) {
                continue;
            }
            const platform::Point point = engine_.ClickPoint();
            if (point == readings_.dealDrawPoint) {
                drawn = true;
                state_ = screen::GameStateString::FromText("...............XX.XX...");
                continue;
            }
            for (int i = 0; i < 5; ++i) {
                card& c = readings_.screenHand[i];
                if (c.x == point.x && c.y == point.y) {
                    c.held = true;
                    heldOrder.push_back(i + 1);
                }
            }
        }
        return true;
    }
    int ReadTokens() override { return 100; }
    bool IsZoomResetPending() const override { return false; }
    bool IsLeftThird() const override { return false; }

private:
    engine::ScreenReadings& readings_;
    app::EnginePort& engine_;
    screen::GameStateString state_;
};

class NullDisplay : public app::DisplayPort {
public:
    void SetState(const screen::GameStateString&) override {}
    void SetMoves(const Move&) override {}
};

class NullWindow : public app::MainWindowPort {
public:
    void SetText(int, const std::string&) override {}
    void SetAutoPlayLook(bool) override {}
    bool IsAutoPlayButtonAt(platform::Point) const override { return false; }
    void HideToTray() override {}
    void SetDisplayVisible(bool) override {}
    void ShiftButtonsAndBottom(int) override {}
    void SetShowHintEnabled(bool) override {}
    void SetCollapseText(const std::string&) override {}
    void SetCollapseLook(bool) override {}
};

card Card(int rank, int suit) {
    card c;
    c.rank = rank;
    c.suit = suit;
    return c;
}

TEST(AutoPlayWithRealSolver, HoldsTheStrategysCardsThenDraws) {
    sim::VirtualTime time;
    sim::SimDesktop desktop;
    config::Settings settings;
    settings.PlaySpeed = 1;
    screen::PlayState playState;
    engine::ScreenReadings readings;
    engine::Engine realEngine(readings, settings, time);  // real detached solver threads
    app::EngineAdapter engine(realEngine);
    DrawPhaseTable table(readings, engine);
    NullDisplay display;
    NullWindow window;
    input::Random random(3);
    input::Mouse mouse(desktop, time, [&] { time.DeliverDue(); }, [&] { return random.Next(); });
    app::PlayCycle cycle({table, engine, display, window}, {desktop, time, time, mouse}, settings,
                         playState);
    time.SetHandler([&](unsigned id) { cycle.OnTimer(id); });
    cycle.Start();

    // A royal-flush draw: the strategy holds the four hearts and draws.
    using namespace engine;
    table.Deal({Card(kAce, kHearts), Card(kKing, kHearts), Card(kQueen, kHearts),
                Card(kJack, kHearts), Card(9, kHearts)});
    cycle.ToggleAutoPlay();

    // Virtual time moves in 20 ms steps; the solver runs for real, so give it real time too,
    // bounded so a lost solve fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!table.drawn && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(time.AdvanceBy(20)) << time.LastFailure();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(table.drawn) << "the hand was never drawn";
    EXPECT_EQ(table.heldOrder, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(playState.autoPlay);

    cycle.ToggleAutoPlay();
    // Let any solve still running end before the engine goes away.
    while (realEngine.IsThinking() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace
