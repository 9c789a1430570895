#include "input/Mouse.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "input/Random.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"

namespace {

bool Clicked(input::ClickRefusal refusal) { return refusal == input::ClickRefusal::Passed; }

using input::ClickOptions;
using input::Mouse;
using platform::MouseButton;
using platform::Point;
using platform::Rect;
using platform::WindowId;
using sim::InputEvent;

// A game window 800 x 600 at (100, 50) on a sim desktop driven by virtual time; the mouse
// pumps by delivering due timers, as the application's message loop would.
class MouseTest : public ::testing::Test {
protected:
    MouseTest() {
        desktop_.AttachClock(&time_);
        sim::WindowSpec spec;
        spec.className = "browser";
        spec.title = "Runevault";
        spec.outer = {100, 50, 900, 650};
        spec.clientOffset = {8, 80};
        game_ = desktop_.AddWindow(spec);
        desktop_.SetCursorPos({5, 5});
    }

    Mouse MakeMouse(Mouse::RandomSource random) {
        return Mouse(
            desktop_, time_,
            [this] {
                ++pumps_;
                time_.DeliverDue();
            },
            std::move(random));
    }

    // What a click into the game rests on: the game window as it stands now.
    input::ClickBasis Basis() const { return {game_, *desktop_.OuterRect(game_), {}}; }

    Mouse MakeSeededMouse(std::uint32_t seed) {
        return MakeMouse([random = input::Random(seed)]() mutable { return random.Next(); });
    }

    // Answers the given values in turn, then zeros.
    static Mouse::RandomSource Scripted(std::vector<int> values) {
        return [values, next = std::size_t{0}]() mutable {
            return next < values.size() ? values[next++] : 0;
        };
    }

    std::vector<InputEvent::Type> EventTypes() const {
        std::vector<InputEvent::Type> types;
        for (const InputEvent& event : desktop_.RecordedInput()) {
            types.push_back(event.type);
        }
        return types;
    }

    sim::VirtualTime time_{1000};
    sim::SimDesktop desktop_{{1280, 1024}};
    WindowId game_ = platform::kNoWindow;
    int pumps_ = 0;
};

TEST_F(MouseTest, ClickPointCoversTheRectangleButNeverItsRightOrBottomEdge) {
    // The engine click point P is clicked as (P.x - 3, P.y - 3, P.x + 3, P.y + 3).
    const Point p{400, 300};
    std::set<int> xs;
    std::set<int> ys;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        desktop_.ClearRecordedInput();
        Mouse mouse = MakeSeededMouse(seed);
        ASSERT_TRUE(Clicked(mouse.ClickInRect(Basis(), {p.x - 3, p.y - 3, p.x + 3, p.y + 3},
                                      MouseButton::Left)));
        const auto clicks = desktop_.RecordedClicks();
        ASSERT_EQ(clicks.size(), 1U);
        const Point inWindow{clicks[0].position.x - 100, clicks[0].position.y - 50};
        EXPECT_GE(inWindow.x, p.x - 3);
        EXPECT_LE(inWindow.x, p.x + 2);
        EXPECT_GE(inWindow.y, p.y - 3);
        EXPECT_LE(inWindow.y, p.y + 2);
        xs.insert(inWindow.x);
        ys.insert(inWindow.y);
    }
    EXPECT_EQ(xs.size(), 6U) << "every column is reachable";
    EXPECT_EQ(ys.size(), 6U) << "every row is reachable";
}

TEST_F(MouseTest, RandomNumbersPickXThenYThenTheHoldTime) {
    Mouse mouse = MakeMouse(Scripted({5, 7, 3}));
    ASSERT_TRUE(Clicked(mouse.ClickInRect(Basis(), {10, 20, 16, 26}, MouseButton::Left,
                                  {.restoreCursor = false})));
    const auto& events = desktop_.RecordedInput();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].position, (Point{100 + 15, 50 + 21}));
    EXPECT_EQ(*events[2].timeMs - *events[1].timeMs, 11U) << "8 ms plus 3 % 8";
}

TEST_F(MouseTest, DegenerateRectanglesAreClickedAtTheirLeftOrTopEdge) {
    struct Case {
        Rect rect;
        Point expected;  // window coordinates
    };
    const Case cases[] = {
        {{10, 20, 10, 30}, {10, 27}},   // zero width; 0x7FFFFFFF % 10 = 7
        {{10, 20, 15, 20}, {12, 20}},   // zero height; 0x7FFFFFFF % 5 = 2
        {{10, 20, 5, 12}, {10, 20}},    // negative both ways
        {{10, 20, 11, 21}, {10, 20}},   // one pixel
    };
    for (const Case& c : cases) {
        desktop_.ClearRecordedInput();
        Mouse mouse = MakeMouse(Scripted({0x7FFFFFFF, 0x7FFFFFFF, 0}));
        ASSERT_TRUE(Clicked(mouse.ClickInRect(Basis(), c.rect, MouseButton::Left)));
        const auto clicks = desktop_.RecordedClicks();
        ASSERT_EQ(clicks.size(), 1U);
        EXPECT_EQ(clicks[0].position, (Point{100 + c.expected.x, 50 + c.expected.y}))
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

TEST_F(MouseTest, SwappedButtonsExchangeLeftAndRightButNeverMiddle) {
    struct Case {
        bool swapped;
        MouseButton requested;
        MouseButton sent;
    };
    const Case cases[] = {
        {false, MouseButton::Left, MouseButton::Left},
        {false, MouseButton::Right, MouseButton::Right},
        {true, MouseButton::Left, MouseButton::Right},
        {true, MouseButton::Right, MouseButton::Left},
        {true, MouseButton::Middle, MouseButton::Middle},
    };
    for (const Case& c : cases) {
        desktop_.ClearRecordedInput();
        desktop_.SetButtonsSwapped(c.swapped);
        Mouse mouse = MakeSeededMouse(7);
        ASSERT_TRUE(Clicked(mouse.ClickInRect(Basis(), {0, 0, 10, 10}, c.requested)));
        std::vector<MouseButton> buttons;
        for (const InputEvent& event : desktop_.RecordedInput()) {
            if (event.type == InputEvent::Type::ButtonDown ||
                event.type == InputEvent::Type::ButtonUp) {
                buttons.push_back(event.button);
            }
        }
        EXPECT_EQ(buttons, (std::vector<MouseButton>{c.sent, c.sent}))
            << "swapped " << c.swapped << " requested " << static_cast<int>(c.requested);
        EXPECT_FALSE(desktop_.IsButtonDown(c.sent)) << "released after the click";
    }
}

TEST_F(MouseTest, ButtonTestUsesThePhysicalButtonTheSettingMapsTo) {
    struct Case {
        bool swapped;
        MouseButton held;
        bool secondary;
        bool expected;
    };
    const Case cases[] = {
        {false, MouseButton::Left, false, true},  {false, MouseButton::Right, false, false},
        {false, MouseButton::Right, true, true},  {true, MouseButton::Right, false, true},
        {true, MouseButton::Left, false, false},  {true, MouseButton::Left, true, true},
        {false, MouseButton::Middle, false, false},
    };
    Mouse mouse = MakeSeededMouse(1);
    for (const Case& c : cases) {
        desktop_.SetButtonsSwapped(c.swapped);
        desktop_.PressUserButton(c.held, true);
        EXPECT_EQ(mouse.IsMouseButtonDown(c.secondary), c.expected)
            << "swapped " << c.swapped << " held " << static_cast<int>(c.held) << " secondary "
            << c.secondary;
        desktop_.PressUserButton(c.held, false);
    }
}

TEST_F(MouseTest, PointerGoesBackToTheUserAfterTheRestoreWait) {
    Mouse mouse = MakeSeededMouse(3);
    ASSERT_TRUE(Clicked(mouse.ClickInRect(Basis(), {100, 100, 120, 120}, MouseButton::Left,
                                  {.restoreWaitMs = 20, .pressWaitMs = 7})));
    EXPECT_EQ(EventTypes(),
              (std::vector<InputEvent::Type>{InputEvent::Type::Move, InputEvent::Type::ButtonDown,
                                             InputEvent::Type::ButtonUp, InputEvent::Type::Move}));
    const auto& events = desktop_.RecordedInput();
    EXPECT_EQ(events[0].timeMs, 1000U);
    EXPECT_EQ(events[1].timeMs, 1007U) << "press wait";
    const std::uint32_t hold = *events[2].timeMs - *events[1].timeMs;
    EXPECT_GE(hold, 8U);
    EXPECT_LE(hold, 15U);
    EXPECT_EQ(*events[3].timeMs - *events[2].timeMs, 20U) << "restore wait";
    EXPECT_EQ(events[3].position, (Point{5, 5}));
    EXPECT_EQ(desktop_.CursorPos(), (Point{5, 5}));
    EXPECT_EQ(pumps_, 0) << "a click sleeps; it does not pump";
}

TEST_F(MouseTest, WithoutRestoreThePointerStaysOnTheClick) {
    Mouse mouse = MakeSeededMouse(3);
    ASSERT_TRUE(Clicked(mouse.ClickInRect(Basis(), {100, 100, 101, 101}, MouseButton::Left,
                                  {.restoreCursor = false})));
    EXPECT_EQ(desktop_.RecordedInput().size(), 3U);
    EXPECT_EQ(desktop_.CursorPos(), (Point{200, 150}));
}

TEST_F(MouseTest, DoubleClickPressesTwiceTenMillisecondsApart) {
    Mouse mouse = MakeSeededMouse(5);
    ASSERT_TRUE(Clicked(mouse.ClickInRect(Basis(), {0, 0, 5, 5}, MouseButton::Left,
                                  {.doubleClick = true})));
    EXPECT_EQ(EventTypes(),
              (std::vector<InputEvent::Type>{
                  InputEvent::Type::Move, InputEvent::Type::ButtonDown, InputEvent::Type::ButtonUp,
                  InputEvent::Type::ButtonDown, InputEvent::Type::ButtonUp,
                  InputEvent::Type::Move}));
    const auto& events = desktop_.RecordedInput();
    EXPECT_EQ(*events[3].timeMs - *events[2].timeMs, 10U);
    EXPECT_EQ(events[1].position, events[3].position) << "both presses at the same point";
}

TEST_F(MouseTest, AVanishedWindowIsNotClicked) {
    const input::ClickBasis basis = Basis();
    desktop_.DestroyWindow(game_);
    Mouse mouse = MakeSeededMouse(9);
    EXPECT_EQ(mouse.ClickInRect(basis, {0, 0, 10, 10}, MouseButton::Left),
              input::ClickRefusal::WindowGone);
    EXPECT_EQ(mouse.Refusals().Count(input::ClickRefusal::WindowGone), 1U);
    EXPECT_TRUE(desktop_.RecordedInput().empty());
    EXPECT_EQ(desktop_.CursorPos(), (Point{5, 5}));
    EXPECT_EQ(time_.NowMs(), 0U) << "no waits either";
}

TEST_F(MouseTest, MoveMouseToTakesScreenPixels) {
    Mouse mouse = MakeSeededMouse(1);
    mouse.MoveMouseTo(640, 512);
    ASSERT_EQ(desktop_.RecordedInput().size(), 1U);
    EXPECT_EQ(desktop_.RecordedInput()[0].position, (Point{640, 512}));
    EXPECT_EQ(desktop_.CursorPos(), (Point{640, 512}));
}

TEST_F(MouseTest, WaitResponsiveZeroReturnsAtOnceWithoutPumping) {
    Mouse mouse = MakeSeededMouse(1);
    mouse.WaitResponsive(0);
    EXPECT_EQ(pumps_, 0);
    EXPECT_EQ(time_.NowMs(), 0U);
}

TEST_F(MouseTest, WaitResponsivePumpsEveryMillisecondAndServesTimers) {
    std::vector<std::uint64_t> ticks;
    time_.SetHandler([&](unsigned) { ticks.push_back(time_.NowMs()); });
    time_.Arm(104, 100);
    Mouse mouse = MakeSeededMouse(1);
    mouse.WaitResponsive(301);
    EXPECT_EQ(time_.NowMs(), 301U);
    EXPECT_EQ(pumps_, 301);
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{100, 200, 300}));
}

TEST_F(MouseTest, WaitResponsiveMeasuresAcrossTheTickCountWrap) {
    time_.SetTickCount(0xFFFFFFF0U);
    Mouse mouse = MakeSeededMouse(1);
    mouse.WaitResponsive(40);
    EXPECT_EQ(time_.NowMs(), 40U);
    EXPECT_EQ(time_.TickCountMs(), 0x18U);
}

TEST_F(MouseTest, WaitResponsiveEndsEvenWhenTheClockStandsStill) {
    struct FrozenClock : platform::Clock {
        std::uint32_t TickCountMs() const override { return 42; }
        platform::LocalDateTime LocalNow() const override { return {}; }
        void SleepMs(unsigned) override {}
    } frozen;
    int pumps = 0;
    Mouse mouse(desktop_, frozen, [&] { ++pumps; }, {});
    mouse.WaitResponsive(100);
    EXPECT_GT(pumps, 0);
    EXPECT_LE(pumps, 2 * 100 + 16);
}

TEST_F(MouseTest, PumpMessagesCallsThePumpOnceAndToleratesNone) {
    Mouse mouse = MakeSeededMouse(1);
    mouse.PumpMessages();
    EXPECT_EQ(pumps_, 1);
    Mouse withoutPump(desktop_, time_, {}, {});
    withoutPump.PumpMessages();
    EXPECT_TRUE(Clicked(withoutPump.ClickInRect(Basis(), {0, 0, 4, 4}, MouseButton::Left)))
        << "an empty random source falls back to a fixed seed";
}

}  // namespace
