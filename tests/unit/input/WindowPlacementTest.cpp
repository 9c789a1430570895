#include "input/WindowPlacement.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/sim/SimDesktop.h"

namespace {

using platform::kNoWindow;
using platform::Point;
using platform::Rect;
using platform::WindowId;

// The game window at (100, 50) with a frame; the token counter at window coordinates
// (600, 500)-(700, 520), so on screen (700, 550)-(800, 570). The companion is 227 x 328.
constexpr Rect kCounter{600, 500, 700, 520};
constexpr int kMainWidth = 227;
constexpr int kMainHeight = 328;

class KeepWindowOffTest : public ::testing::Test {
protected:
    KeepWindowOffTest() {
        sim::WindowSpec spec;
        spec.title = "browser";
        spec.outer = {100, 50, 900, 650};
        spec.clientOffset = {8, 80};
        game_ = desktop_.AddWindow(spec);
        spec.title = "Runevault Zindle 3.0 - Vexa version";
        spec.ownProcess = true;
        spec.clientOffset = {0, 0};
        spec.outer = {0, 0, kMainWidth, kMainHeight};
        main_ = desktop_.AddWindow(spec);
    }

    void PlaceMain(int left, int top) { desktop_.MoveTo(main_, {left, top}); }
    Rect MainRect() const { return *desktop_.OuterRect(main_); }

    sim::SimDesktop desktop_{{1280, 1024}};
    WindowId game_ = kNoWindow;
    WindowId main_ = kNoWindow;
};

TEST_F(KeepWindowOffTest, EachModePutsTheWindowAgainstOneSideKeepingItsSize) {
    struct Case {
        int mode;
        std::optional<Point> expectedTopLeft;  // empty: not moved
    };
    const Case cases[] = {
        {input::PlaceLeft, Point{700 - kMainWidth, 400}},
        {input::PlaceAbove, Point{650, 550 - kMainHeight}},
        {input::PlaceRight, Point{800, 400}},
        {input::PlaceBelow, Point{650, 570}},
        {4, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Case& c : cases) {
        PlaceMain(650, 400);  // covers the counter
        const bool moved = input::KeepWindowOff(desktop_, main_, game_, kCounter, c.mode);
        EXPECT_EQ(moved, c.expectedTopLeft.has_value()) << "mode " << c.mode;
        const Point topLeft = c.expectedTopLeft.value_or(Point{650, 400});
        EXPECT_EQ(MainRect(), (Rect{topLeft.x, topLeft.y, topLeft.x + kMainWidth,
                                    topLeft.y + kMainHeight}))
            << "mode " << c.mode;
    }
}

TEST_F(KeepWindowOffTest, OneRowOfOverlapIsMovedOnceAndThenLeftAlone) {
    PlaceMain(600, 551 - kMainHeight);  // bottom row 550 is the counter's top row
    EXPECT_TRUE(input::KeepWindowOff(desktop_, main_, game_, kCounter, input::PlaceBelow));
    EXPECT_EQ(MainRect(), (Rect{600, 570, 600 + kMainWidth, 570 + kMainHeight}));

    EXPECT_FALSE(input::KeepWindowOff(desktop_, main_, game_, kCounter, input::PlaceBelow));
    EXPECT_EQ(MainRect(), (Rect{600, 570, 600 + kMainWidth, 570 + kMainHeight}));
}

TEST_F(KeepWindowOffTest, WindowsThatOnlyTouchOrLieApartAreNotMoved) {
    const Point places[] = {
        {600, 550 - kMainHeight},  // bottom edge on the counter's top edge
        {800, 500},                // left edge on the counter's right edge
        {700 - kMainWidth, 500},   // right edge on the counter's left edge
        {650, 570},                // top edge on the counter's bottom edge
        {0, 0},                    // far away
    };
    for (const Point& place : places) {
        PlaceMain(place.x, place.y);
        EXPECT_FALSE(input::KeepWindowOff(desktop_, main_, game_, kCounter, input::PlaceBelow))
            << place.x << "," << place.y;
        EXPECT_EQ(MainRect().left, place.x);
        EXPECT_EQ(MainRect().top, place.y);
    }
}

TEST_F(KeepWindowOffTest, GoneWindowsMoveNothing) {
    PlaceMain(650, 400);
    EXPECT_FALSE(input::KeepWindowOff(desktop_, main_, 0x9999, kCounter, input::PlaceBelow));
    EXPECT_EQ(MainRect().top, 400);
    EXPECT_FALSE(input::KeepWindowOff(desktop_, 0x9999, game_, kCounter, input::PlaceBelow));
}

TEST(WindowToClient, SubtractsTheFrameFromWindowCoordinates) {
    sim::SimDesktop desktop({1280, 1024});
    sim::WindowSpec spec;
    spec.outer = {100, 50, 900, 650};
    spec.clientOffset = {8, 80};
    const WindowId window = desktop.AddWindow(spec);
    EXPECT_EQ(input::WindowToClient(desktop, window, {10, 100}), (Point{2, 20}));
    EXPECT_EQ(input::WindowToClient(desktop, window, {0, 0}), (Point{-8, -80}));
    desktop.DestroyWindow(window);
    EXPECT_EQ(input::WindowToClient(desktop, window, {10, 100}), (Point{10, 100}));
}

// --- off every click target ------------------------------------------------------------------

// Two targets of the game window (window coordinates, inclusive): a counter and a button far
// below it; on screen the box that holds both is (400, 150)-(601, 521).
const std::vector<Rect> kTargets = {{300, 100, 400, 120}, {450, 400, 500, 470}};

TEST_F(KeepWindowOffTest, TargetsMoveTheWindowBesideTheWholeBoxByTheShortestWayOnScreen) {
    struct Case {
        const char* name;
        Point from;
        std::optional<Point> expected;  // empty: stays
    };
    const Case cases[] = {
        {"clear_of_every_target", {620, 200}, std::nullopt},
        {"between_the_targets_overlaps_none", {300, 230}, std::nullopt},
        {"over_the_button_goes_right", {520, 300}, Point{601, 300}},
        {"over_the_counter_left_edge_goes_left", {180, 140}, Point{400 - kMainWidth, 140}},
        {"touching_only_is_clear", {601, 140}, std::nullopt},
    };
    for (const Case& c : cases) {
        PlaceMain(c.from.x, c.from.y);
        const bool moved = input::KeepWindowOffTargets(desktop_, main_, game_, kTargets);
        EXPECT_EQ(moved, c.expected.has_value()) << c.name;
        const Point at{MainRect().left, MainRect().top};
        EXPECT_EQ(at, c.expected.value_or(c.from)) << c.name;
        EXPECT_EQ(MainRect().Width(), kMainWidth) << c.name;
        EXPECT_EQ(MainRect().Height(), kMainHeight) << c.name;
    }
}

TEST_F(KeepWindowOffTest, WithNoRoomOnScreenTheWindowStaysAndTheGateMustRefuse) {
    desktop_.SetScreenSize({820, 700});
    const std::vector<Rect> wide = {{-100, -50, 719, 649}};  // the whole screen
    PlaceMain(300, 200);
    EXPECT_FALSE(input::KeepWindowOffTargets(desktop_, main_, game_, wide));
    EXPECT_EQ(MainRect().left, 300);
    EXPECT_EQ(MainRect().top, 200);
}

TEST_F(KeepWindowOffTest, TargetsOfAGoneWindowOrNoneMoveNothing) {
    PlaceMain(520, 300);
    EXPECT_FALSE(input::KeepWindowOffTargets(desktop_, main_, game_, {}));
    desktop_.DestroyWindow(game_);
    EXPECT_FALSE(input::KeepWindowOffTargets(desktop_, main_, game_, kTargets));
    EXPECT_EQ(MainRect().left, 520);
}

}  // namespace
