// AutoPlay with the best-hold option on the in-memory desktop: the real screen reader reads a
// practice-table frame of the draw phase, the engine chooses the hold with the highest
// expected return, and every click goes through the mouse and its click gate. The table
// answers a click on a card by showing it held, as the page does, and a click on Deal/Draw
// ends the hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PngReader.h"
#include "app/EngineAdapter.h"
#include "app/GameScreenAdapter.h"
#include "app/PlayCycle.h"
#include "engine/Engine.h"
#include "engine/ScreenReadings.h"
#include "input/Mouse.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"
#include "screen/GameScreen.h"
#include "tests/common/TestPaths.h"

namespace {

using platform::Point;
using platform::Rect;

platform::Image24 LoadFixture(const std::string& name) {
    gen::SpriteImage rgb;
    std::string error;
    const std::string path = zindle::test::FixtureDir() + "/" + name;
    EXPECT_TRUE(gen::ReadPng(path, rgb, error)) << error;
    return sim::ImageFromRgb(rgb.width, rgb.height, rgb.rgb);
}

// The frame "draw-wild-w" as the page drew it (its truth file lists the draws): the cards
// 6S, a wild card shown held, 8C, a wild card, 10S; card faces 68 x 90 from x = 199 every 72
// pixels at y = 351, the held marker 56 x 19 at (face + 7, 448), Deal/Draw at (554, 495).
constexpr int kFirstFaceX = 199;
constexpr int kFaceStep = 72;
constexpr int kFaceY = 351;
constexpr int kFaceWidth = 68;
constexpr int kFaceHeight = 90;
constexpr int kMarkerY = 448;
constexpr int kMarkerWidth = 56;
constexpr int kMarkerHeight = 19;
constexpr Rect kDealDraw{554, 495, 554 + 80, 495 + 52};

bool Inside(Point p, const Rect& r) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

Rect Face(int index) {
    const int left = kFirstFaceX + kFaceStep * index;
    return {left, kFaceY, left + kFaceWidth, kFaceY + kFaceHeight};
}

/// The page: a press on a card's face holds it (the marker of the held card copied under
/// it), a press on Deal/Draw draws. Presses are taken as the page takes them, where they land.
class PracticeTable {
public:
    PracticeTable(sim::SimDesktop& desktop, platform::WindowId window, platform::Image24 frame)
        : desktop_(desktop), window_(window), frame_(std::move(frame)) {
        desktop_.SetContents(window_, frame_);
    }

    /// 1-based card positions pressed in order, 0 for Deal/Draw, -1 for anything else.
    std::vector<int> presses;
    bool drawn = false;

    void Press(Point screen) {
        const Rect outer = *desktop_.OuterRect(window_);
        const Point at{screen.x - outer.left, screen.y - outer.top};
        if (drawn) {
            presses.push_back(-1);
            return;
        }
        if (Inside(at, kDealDraw)) {
            drawn = true;
            presses.push_back(0);
            return;
        }
        for (int i = 0; i < 5; ++i) {
            if (Inside(at, Face(i))) {
                presses.push_back(i + 1);
                ShowHeld(i);
                return;
            }
        }
        presses.push_back(-1);
    }

    /// A dialog of the page comes over a card and goes again.
    void CoverCard(int index) { desktop_.FillRect(window_, Face(index), {40, 40, 200}); }
    void Uncover() { desktop_.SetContents(window_, frame_); }

private:
    void ShowHeld(int index) {
        // The second card shows held in the frame: its marker is the page's own picture.
        const int from = Face(1).left + 7;
        const int to = Face(index).left + 7;
        for (int y = kMarkerY; y < kMarkerY + kMarkerHeight; ++y) {
            for (int x = 0; x < kMarkerWidth; ++x) {
                sim::SetPixel(frame_, to + x, y, sim::PixelAt(frame_, from + x, y));
            }
        }
        desktop_.SetContents(window_, frame_);
    }

    sim::SimDesktop& desktop_;
    platform::WindowId window_;
    platform::Image24 frame_;
};

class NullDisplay : public app::DisplayPort {
public:
    void SetState(const screen::GameStateString&) override {}
    void SetMoves(const app::Move&) override {}
};

class NullWindow : public app::MainWindowPort {
public:
    void SetText(int, const std::string&) override {}
    void SetAutoPlayLook(bool) override {}
    bool IsAutoPlayButtonAt(Point) const override { return false; }
    void HideToTray() override {}
    void SetDisplayVisible(bool) override {}
    void ShiftButtonsAndBottom(int) override {}
    void SetShowHintEnabled(bool) override {}
    void SetCollapseText(const std::string&) override {}
    void SetCollapseLook(bool) override {}
};

TEST(BestHoldAutoPlay, HoldsTheBestCardsThroughTheClickGateThenDraws) {
    sim::VirtualTime time;
    sim::SimDesktop desktop{{1280, 1024}};
    desktop.AttachClock(&time);
    config::Settings settings;
    settings.PlaySpeed = 1;
    settings.HoldStrategy = config::kHoldStrategyBest;
    screen::PlayState playState;
    engine::ScreenReadings readings;
    input::Random random(7);
    input::Mouse mouse(
        desktop, time, [&] { time.DeliverDue(); }, [&] { return random.Next(); });
    // The solve runs as the engine's solver would, on the calling thread so that virtual
    // time alone drives the test.
    engine::Engine engine(readings, settings, time, nullptr, &engine::Engine::RunOnCallingThread);
    engine.SetPayTable(engine::PayTable{});
    screen::GameScreen reader({desktop, time, mouse, settings, playState, readings,
                               [&] { return engine.ClickPoint(); }, [] { return 0; }});
    app::GameScreenAdapter screenPort(reader);
    app::EngineAdapter enginePort(engine);
    NullDisplay display;
    NullWindow window;
    app::PlayCycle cycle({screenPort, enginePort, display, window}, {desktop, time, time, mouse},
                         settings, playState);

    sim::WindowSpec browser;
    browser.className = "Chromium";
    browser.title = "Runevault";
    browser.outer = {100, 50, 100 + 1024, 50 + 768};
    const platform::WindowId game = desktop.AddWindow(browser);
    desktop.SetForeground(game);
    PracticeTable table(desktop, game, LoadFixture("draw-wild-w.png"));

    // A page dialog comes over the first card the moment the pointer reaches it: the gate
    // looks again before the press and refuses it.
    bool covered = false;
    desktop.SetInputListener([&](const sim::InputEvent& event) {
        const Rect outer = *desktop.OuterRect(game);
        const Point at{event.position.x - outer.left, event.position.y - outer.top};
        if (event.type == sim::InputEvent::Type::Move && !covered && Inside(at, Face(0))) {
            covered = true;
            table.CoverCard(0);
        }
        if (event.type == sim::InputEvent::Type::ButtonDown) {
            table.Press(event.position);
        }
    });

    time.SetHandler([&](unsigned id) { cycle.OnTimer(id); });
    cycle.Start();
    desktop.SetCursorPos({5, 5});
    cycle.ToggleAutoPlay();

    // Bounded in virtual time: a hand at PlaySpeed 1 takes a few seconds.
    for (int step = 0; step < 3000 && mouse.Refusals().Total() == 0; ++step) {
        ASSERT_TRUE(time.AdvanceBy(20)) << time.LastFailure();
    }
    ASSERT_TRUE(covered) << "the pointer never reached the first card";
    EXPECT_EQ(mouse.Refusals().Count(input::ClickRefusal::TargetChanged), 1u);
    EXPECT_TRUE(table.presses.empty()) << "pressed while the dialog covered the card";
    table.Uncover();

    for (int step = 0; step < 3000 && !table.drawn; ++step) {
        ASSERT_TRUE(time.AdvanceBy(20)) << time.LastFailure();
    }
    ASSERT_TRUE(table.drawn) << "the hand was never drawn";
    // The fifteen rules keep only the second wild card (zindle-tool hold: "4 draw"); the best
    // hold adds the six and the ten ("1 4 5 draw"). The wild card shown held stays held.
    EXPECT_EQ(table.presses, (std::vector<int>{1, 4, 5, 0}));
    EXPECT_EQ(mouse.Refusals().Total(), 1u);
    cycle.ToggleAutoPlay();
}

}  // namespace
