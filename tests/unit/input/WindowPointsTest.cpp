#include "input/WindowPoints.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/sim/SimDesktop.h"

namespace {

using platform::kNoWindow;
using platform::Point;
using platform::WindowId;

TEST(RectCentre, HalvesTheInclusiveSizeTruncatingTowardZero) {
    struct Case {
        int left, top, right, bottom;
        Point expected;
    };
    const Case cases[] = {
        {10, 20, 19, 29, {15, 25}},
        {10, 20, 20, 30, {15, 25}},
        {0, 0, 0, 0, {0, 0}},
        {5, 5, 4, 4, {5, 5}},           // (4 - 5 + 1) / 2 = 0
        {0, 0, -4, -4, {-1, -1}},       // -3 / 2 truncates to -1, not -2
        {-10, -10, -1, -1, {-5, -5}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0}},  // no overflow at the ends of int
    };
    for (const Case& c : cases) {
        EXPECT_EQ(input::RectCentre(c.left, c.top, c.right, c.bottom), c.expected)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
    EXPECT_EQ(input::RectCentre(platform::Rect{10, 20, 19, 29}), (Point{15, 25}));
}

TEST(PointGeometry, SamePointAndDistance) {
    EXPECT_TRUE(input::SamePoint(0, 0, 0, 0));
    EXPECT_FALSE(input::SamePoint(1, 0, 0, 0));
    EXPECT_FALSE(input::SamePoint(0, 1, 0, 0));

    struct Case {
        int x1, y1, x2, y2;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 3, 4, 5.0F},
        {3, 4, 0, 0, 5.0F},
        {1, 1, 1, 1, 0.0F},
        {0, 0, 1, 1, std::sqrt(2.0F)},
        {0, 0, 15, 0, 15.0F},
        {-10, -10, 5, 10, 25.0F},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(input::PointDistance(c.x1, c.y1, c.x2, c.y2), c.expected);
    }
}

class WindowGeometryTest : public ::testing::Test {
protected:
    WindowGeometryTest() {
        sim::WindowSpec spec;
        spec.title = "browser";
        spec.outer = {100, 50, 900, 650};  // 800 x 600
        top_ = desktop_.AddWindow(spec);
        spec.parent = top_;
        spec.outer = {120, 150, 880, 640};
        child_ = desktop_.AddWindow(spec);
        spec.parent = child_;
        spec.outer = {130, 160, 200, 200};
        grandchild_ = desktop_.AddWindow(spec);
    }

    sim::SimDesktop desktop_{{1280, 1024}};
    WindowId top_ = kNoWindow;
    WindowId child_ = kNoWindow;
    WindowId grandchild_ = kNoWindow;
};

TEST_F(WindowGeometryTest, TopLevelAncestorClimbsToBelowTheDesktop) {
    EXPECT_EQ(input::TopLevelAncestor(desktop_, kNoWindow), kNoWindow);
    EXPECT_EQ(input::TopLevelAncestor(desktop_, top_), top_);
    EXPECT_EQ(input::TopLevelAncestor(desktop_, child_), top_);
    EXPECT_EQ(input::TopLevelAncestor(desktop_, grandchild_), top_);
    EXPECT_EQ(input::TopLevelAncestor(desktop_, desktop_.WindowAt({150, 170})), top_);
    EXPECT_EQ(input::TopLevelAncestor(desktop_, desktop_.DesktopWindow()),
              desktop_.DesktopWindow());
}

TEST_F(WindowGeometryTest, WindowToScreenAddsTheOuterTopLeft) {
    EXPECT_EQ(input::WindowToScreen(desktop_, top_, {0, 0}), (Point{100, 50}));
    EXPECT_EQ(input::WindowToScreen(desktop_, top_, {-5, 700}), (Point{95, 750}));
    EXPECT_EQ(input::WindowToScreen(desktop_, grandchild_, {1, 2}), (Point{131, 162}));
    desktop_.DestroyWindow(top_);
    EXPECT_EQ(input::WindowToScreen(desktop_, top_, {1, 2}), (Point{1, 2}));
}

TEST_F(WindowGeometryTest, IsPointInWindowCountsOnePixelBeyondTheSize) {
    struct Case {
        int x, y;
        bool expected;
    };
    const Case cases[] = {
        {0, 0, true},    {800, 0, true},    {801, 0, false}, {-1, 0, false},
        {0, 600, true},  {0, 601, false},   {0, -1, false},  {800, 600, true},
        {400, 300, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(input::IsPointInWindow(desktop_, top_, c.x, c.y), c.expected)
            << c.x << "," << c.y;
    }
    desktop_.DestroyWindow(top_);
    EXPECT_FALSE(input::IsPointInWindow(desktop_, top_, 0, 0));
}

}  // namespace
