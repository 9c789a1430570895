#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include "platform/sim/VirtualTime.h"

namespace {

using platform::kNoWindow;
using platform::MouseButton;
using platform::Point;
using platform::Rect;
using platform::WindowId;
using sim::InputEvent;
using sim::Rgb;
using sim::SimDesktop;
using sim::WindowSpec;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBackground{10, 20, 30};

WindowSpec TopLevel(const Rect& outer, Rgb fill = kRed, const char* title = "window") {
    WindowSpec spec;
    spec.className = "test";
    spec.title = title;
    spec.outer = outer;
    spec.fill = fill;
    return spec;
}

WindowSpec Child(WindowId parent, const Rect& outer, Rgb fill = kGreen) {
    WindowSpec spec = TopLevel(outer, fill, "child");
    spec.parent = parent;
    return spec;
}

// A small screen so whole-screen captures stay cheap and easy to reason about.
class SimDesktopTest : public ::testing::Test {
protected:
    SimDesktopTest() : desktop_({200, 100}) { desktop_.SetBackground(kBackground); }

    Rgb ScreenPixel(int x, int y) const {
        platform::Image24 image;
        EXPECT_TRUE(desktop_.Capture({x, y}, 1, 1, image));
        return sim::PixelAt(image, 0, 0);
    }

    SimDesktop desktop_;
};

TEST_F(SimDesktopTest, NewWindowsGoOnTopAndRaiseLowerReorder) {
    const WindowId a = desktop_.AddWindow(TopLevel({0, 0, 50, 50}));
    const WindowId b = desktop_.AddWindow(TopLevel({0, 0, 50, 50}));
    const WindowId c = desktop_.AddWindow(TopLevel({0, 0, 50, 50}));
    EXPECT_EQ(desktop_.TopLevelWindows(), (std::vector<WindowId>{c, b, a}));

    EXPECT_TRUE(desktop_.Raise(a));
    EXPECT_EQ(desktop_.TopLevelWindows(), (std::vector<WindowId>{a, c, b}));
    EXPECT_TRUE(desktop_.Lower(c));
    EXPECT_EQ(desktop_.TopLevelWindows(), (std::vector<WindowId>{a, b, c}));
    EXPECT_EQ(desktop_.Foreground(), kNoWindow) << "raising does not activate";
}

TEST_F(SimDesktopTest, BringToFrontRaisesRestoresAndFocusesTheTopLevelWindow) {
    const WindowId back = desktop_.AddWindow(TopLevel({0, 0, 50, 50}));
    const WindowId child = desktop_.AddWindow(Child(back, {5, 5, 10, 10}));
    const WindowId front = desktop_.AddWindow(TopLevel({0, 0, 50, 50}));
    desktop_.SetMinimised(back, true);

    EXPECT_TRUE(desktop_.BringToFront(child));
    EXPECT_EQ(desktop_.TopLevelWindows(), (std::vector<WindowId>{back, front}));
    EXPECT_EQ(desktop_.Foreground(), back);
    EXPECT_FALSE(desktop_.IsMinimised(back));

    EXPECT_FALSE(desktop_.BringToFront(0x9999));
    EXPECT_EQ(desktop_.BringToFrontRequests(), (std::vector<WindowId>{child, 0x9999}));
}

TEST_F(SimDesktopTest, WindowAtFindsTheDeepestShownWindow) {
    const WindowId back = desktop_.AddWindow(TopLevel({0, 0, 100, 80}));
    const WindowId child = desktop_.AddWindow(Child(back, {10, 10, 40, 40}));
    const WindowId grandchild = desktop_.AddWindow(Child(child, {20, 20, 30, 30}));
    // A child that pokes out of its parent is clipped to it, as on a real desktop.
    const WindowId poking = desktop_.AddWindow(Child(back, {90, 70, 130, 95}));
    const WindowId hiddenChild = desktop_.AddWindow(Child(back, {50, 10, 60, 20}));
    desktop_.SetVisible(hiddenChild, false);
    const WindowId front = desktop_.AddWindow(TopLevel({70, 0, 150, 30}));

    struct Case {
        Point point;
        WindowId expected;
    };
    const Case cases[] = {
        {{25, 25}, grandchild}, {{15, 15}, child},  {{39, 39}, child},
        {{40, 40}, back},       {{55, 15}, back},   {{95, 75}, poking},
        {{110, 75}, kNoWindow}, {{75, 10}, front},  {{99, 29}, front},
        {{160, 50}, kNoWindow}, {{-1, 5}, kNoWindow}, {{250, 5}, kNoWindow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop_.WindowAt(c.point), c.expected) << c.point.x << "," << c.point.y;
    }

    desktop_.SetMinimised(front, true);
    EXPECT_EQ(desktop_.WindowAt({75, 10}), back) << "a minimised window is not hit";
    desktop_.SetVisible(child, false);
    EXPECT_EQ(desktop_.WindowAt({25, 25}), back) << "a hidden parent hides its children";
}

TEST_F(SimDesktopTest, ParentsDescendantsAndTheDesktopWindow) {
    const WindowId top = desktop_.AddWindow(TopLevel({0, 0, 100, 80}));
    const WindowId first = desktop_.AddWindow(Child(top, {0, 0, 10, 10}));
    const WindowId inner = desktop_.AddWindow(Child(first, {0, 0, 5, 5}));
    const WindowId second = desktop_.AddWindow(Child(top, {20, 0, 30, 10}));

    EXPECT_EQ(desktop_.Parent(top), desktop_.DesktopWindow());
    EXPECT_EQ(desktop_.Parent(inner), first);
    EXPECT_EQ(desktop_.Parent(desktop_.DesktopWindow()), kNoWindow);
    EXPECT_TRUE(desktop_.IsWindow(desktop_.DesktopWindow()));
    // Depth first, topmost sibling first.
    EXPECT_EQ(desktop_.Descendants(top), (std::vector<WindowId>{second, first, inner}));
    EXPECT_EQ(desktop_.TopLevelWindows(), (std::vector<WindowId>{top}));
    EXPECT_EQ(desktop_.AddWindow(Child(0x9999, {0, 0, 1, 1})), kNoWindow);
}

TEST_F(SimDesktopTest, DestroyedWindowsAnswerAsNoneAndIdsAreNotReused) {
    const WindowId top = desktop_.AddWindow(TopLevel({0, 0, 100, 80}));
    const WindowId child = desktop_.AddWindow(Child(top, {0, 0, 10, 10}));
    desktop_.SetForeground(top);

    EXPECT_TRUE(desktop_.DestroyWindow(top));
    for (const WindowId gone : {top, child}) {
        EXPECT_FALSE(desktop_.IsWindow(gone));
        EXPECT_FALSE(desktop_.IsVisible(gone));
        EXPECT_EQ(desktop_.OuterRect(gone), std::nullopt);
        EXPECT_EQ(desktop_.ClientOrigin(gone), std::nullopt);
        EXPECT_EQ(desktop_.Parent(gone), kNoWindow);
        EXPECT_EQ(desktop_.Title(gone), "");
        EXPECT_EQ(desktop_.Kind(gone), platform::WindowKind::Other);
        EXPECT_TRUE(desktop_.Descendants(gone).empty());
        EXPECT_FALSE(desktop_.MoveWindow(gone, {0, 0, 5, 5}));
    }
    EXPECT_EQ(desktop_.Foreground(), kNoWindow);
    EXPECT_TRUE(desktop_.TopLevelWindows().empty());
    EXPECT_FALSE(desktop_.DestroyWindow(top));

    const WindowId next = desktop_.AddWindow(TopLevel({0, 0, 1, 1}));
    EXPECT_NE(next, top);
    EXPECT_NE(next, child);
}

TEST_F(SimDesktopTest, RectanglesClientOriginAndChildrenMovingWithTheirParent) {
    WindowSpec spec = TopLevel({10, 20, 110, 90});
    spec.clientOffset = {4, 24};
    const WindowId top = desktop_.AddWindow(spec);
    const WindowId child = desktop_.AddWindow(Child(top, {30, 40, 50, 60}));

    EXPECT_EQ(desktop_.ClientOrigin(top), (Point{14, 44}));
    EXPECT_TRUE(desktop_.MoveTo(top, {0, 0}));
    EXPECT_EQ(desktop_.OuterRect(top), (Rect{0, 0, 100, 70}));
    EXPECT_EQ(desktop_.OuterRect(child), (Rect{20, 20, 40, 40}));
    EXPECT_TRUE(desktop_.MoveWindow(child, {5, 5, 15, 25}));
    EXPECT_EQ(desktop_.OuterRect(child), (Rect{5, 5, 15, 25}));
    EXPECT_EQ(desktop_.OuterRect(desktop_.DesktopWindow()), (Rect{0, 0, 200, 100}));
}

TEST_F(SimDesktopTest, ResizingKeepsContentsAtTheTopLeft) {
    const WindowId window = desktop_.AddWindow(TopLevel({0, 0, 4, 4}, kRed));
    desktop_.FillRect(window, {0, 0, 2, 2}, kBlue);
    EXPECT_TRUE(desktop_.MoveWindow(window, {0, 0, 6, 3}));
    EXPECT_EQ(desktop_.WindowPixel(window, {1, 1}), kBlue);
    EXPECT_EQ(desktop_.WindowPixel(window, {3, 2}), kRed);
    EXPECT_EQ(desktop_.WindowPixel(window, {5, 0}), kRed) << "new area gets the fill colour";
    EXPECT_EQ(desktop_.WindowPixel(window, {0, 3}), std::nullopt);
}

TEST_F(SimDesktopTest, CaptureCompositesWindowsByZOrderOverTheBackground) {
    const WindowId back = desktop_.AddWindow(TopLevel({10, 10, 60, 60}, kRed));
    desktop_.AddWindow(Child(back, {50, 50, 80, 80}, kGreen));  // clipped at 60
    desktop_.AddWindow(TopLevel({40, 0, 90, 30}, kBlue));
    const WindowId hidden = desktop_.AddWindow(TopLevel({0, 0, 200, 100}, kGrey));
    desktop_.SetVisible(hidden, false);
    const WindowId minimised = desktop_.AddWindow(TopLevel({0, 0, 200, 100}, kGrey));
    desktop_.SetMinimised(minimised, true);

    struct Case {
        Point point;
        Rgb expected;
    };
    const Case cases[] = {
        {{5, 5}, kBackground}, {{10, 10}, kRed},   {{59, 59}, kGreen}, {{60, 60}, kBackground},
        {{45, 20}, kBlue},     {{45, 30}, kRed},   {{39, 5}, kBackground},
        {{-1, 0}, kBlack},     {{200, 50}, kBlack}, {{0, 100}, kBlack},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenPixel(c.point.x, c.point.y), c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST_F(SimDesktopTest, CaptureUsesBottomUpBlueGreenRedRowsAndClipsToTheScreen) {
    const WindowId window = desktop_.AddWindow(TopLevel({0, 0, 200, 100}, kGrey));
    platform::Image24 picture = sim::MakeImage(2, 2, kRed);
    sim::SetPixel(picture, 1, 0, kBlue);
    desktop_.SetContents(window, picture);

    platform::Image24 image;
    ASSERT_TRUE(desktop_.Capture({-1, -1}, 3, 3, image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.stride, 12);
    ASSERT_EQ(image.bits.size(), 36U);
    // The top row of the picture is the last stored row; pixel (2, 0) of the capture is the
    // off-screen row, pixel (2, 1) is the window's blue pixel (1, 0).
    const std::size_t topRow = 2 * 12;
    const std::size_t middleRow = 1 * 12;
    EXPECT_EQ(image.bits[topRow + 6], 0);
    EXPECT_EQ(image.bits[middleRow + 6], 255) << "blue byte first";
    EXPECT_EQ(image.bits[middleRow + 8], 0) << "red byte last";
    EXPECT_EQ(sim::PixelAt(image, 1, 1), kRed);
    EXPECT_EQ(sim::PixelAt(image, 2, 2), kRed);
    EXPECT_EQ(sim::PixelAt(image, 0, 2), kBlack);
}

TEST_F(SimDesktopTest, CaptureRefusesEmptyAndHugeRectangles) {
    platform::Image24 image = sim::MakeImage(2, 2, kRed);
    EXPECT_FALSE(desktop_.Capture({0, 0}, 0, 5, image));
    EXPECT_TRUE(image.bits.empty());
    EXPECT_FALSE(desktop_.Capture({0, 0}, 5, -1, image));
    EXPECT_FALSE(desktop_.Capture({0, 0}, SimDesktop::kMaxCaptureSide + 1, 1, image));
}

TEST_F(SimDesktopTest, MinimisingOrHidingTheForegroundWindowLeavesNoForeground) {
    const WindowId window = desktop_.AddWindow(TopLevel({0, 0, 50, 50}));
    const WindowId child = desktop_.AddWindow(Child(window, {0, 0, 5, 5}));

    EXPECT_TRUE(desktop_.SetForeground(child));
    EXPECT_EQ(desktop_.Foreground(), window) << "a child stands for its top-level window";
    desktop_.SetVisible(child, false);
    EXPECT_EQ(desktop_.Foreground(), window);
    EXPECT_FALSE(desktop_.IsVisible(child));

    desktop_.SetMinimised(window, true);
    EXPECT_TRUE(desktop_.IsMinimised(window));
    EXPECT_TRUE(desktop_.IsVisible(window)) << "minimised is not hidden";
    EXPECT_EQ(desktop_.Foreground(), kNoWindow);

    desktop_.SetMinimised(window, false);
    desktop_.SetForeground(window);
    desktop_.SetVisible(window, false);
    EXPECT_EQ(desktop_.Foreground(), kNoWindow);
}

TEST_F(SimDesktopTest, OwnWindowsIncludeTheirChildren) {
    WindowSpec spec = TopLevel({0, 0, 50, 50});
    spec.ownProcess = true;
    const WindowId own = desktop_.AddWindow(spec);
    const WindowId ownChild = desktop_.AddWindow(Child(own, {0, 0, 5, 5}));
    const WindowId other = desktop_.AddWindow(TopLevel({0, 0, 50, 50}));
    EXPECT_TRUE(desktop_.IsOwnWindow(own));
    EXPECT_TRUE(desktop_.IsOwnWindow(ownChild));
    EXPECT_FALSE(desktop_.IsOwnWindow(other));
    EXPECT_FALSE(desktop_.IsOwnWindow(0x9999));
}

TEST_F(SimDesktopTest, SyntheticInputIsRecordedWithVirtualTimes) {
    sim::VirtualTime time(5000);
    desktop_.AttachClock(&time);
    int heard = 0;
    desktop_.SetInputListener([&](const InputEvent&) { ++heard; });

    desktop_.MovePointer({30, 40});
    time.SleepMs(10);
    desktop_.SendButton(MouseButton::Right, true);
    time.SleepMs(9);
    desktop_.SendButton(MouseButton::Right, false);
    desktop_.SendKey(platform::Key::Control, true);
    desktop_.MovePointer({500, -20});  // clamped to the 200 x 100 screen

    const auto& events = desktop_.RecordedInput();
    ASSERT_EQ(events.size(), 5U);
    EXPECT_EQ(events[0].type, InputEvent::Type::Move);
    EXPECT_EQ(events[0].timeMs, 5000U);
    EXPECT_EQ(events[1].type, InputEvent::Type::ButtonDown);
    EXPECT_EQ(events[1].button, MouseButton::Right);
    EXPECT_EQ(events[1].position, (Point{30, 40}));
    EXPECT_EQ(events[1].timeMs, 5010U);
    EXPECT_EQ(events[2].type, InputEvent::Type::ButtonUp);
    EXPECT_EQ(events[2].timeMs, 5019U);
    EXPECT_EQ(events[3].type, InputEvent::Type::KeyDown);
    EXPECT_EQ(events[3].key, platform::Key::Control);
    EXPECT_EQ(events[4].position, (Point{199, 0}));
    EXPECT_EQ(desktop_.CursorPos(), (Point{199, 0}));
    EXPECT_EQ(heard, 5);
    EXPECT_EQ(desktop_.RecordedClicks(),
              (std::vector<sim::RecordedClick>{{MouseButton::Right, {30, 40}}}));

    desktop_.ClearRecordedInput();
    EXPECT_TRUE(desktop_.RecordedInput().empty());
    desktop_.AttachClock(nullptr);
    desktop_.MovePointer({1, 1});
    EXPECT_EQ(desktop_.RecordedInput().back().timeMs, std::nullopt);
}

TEST_F(SimDesktopTest, ButtonStateFollowsSyntheticAndUserPresses) {
    desktop_.SendButton(MouseButton::Left, true);
    EXPECT_TRUE(desktop_.IsButtonDown(MouseButton::Left)) << "held until released";
    EXPECT_FALSE(desktop_.IsButtonDown(MouseButton::Right));
    desktop_.SendButton(MouseButton::Left, false);
    EXPECT_FALSE(desktop_.IsButtonDown(MouseButton::Left));

    desktop_.ClearRecordedInput();
    desktop_.PressUserButton(MouseButton::Middle, true);
    desktop_.SetCursorPos({7, 8});
    EXPECT_TRUE(desktop_.IsButtonDown(MouseButton::Middle));
    EXPECT_EQ(desktop_.CursorPos(), (Point{7, 8}));
    EXPECT_TRUE(desktop_.RecordedInput().empty()) << "the user's own hand is not synthetic";

    EXPECT_FALSE(desktop_.ButtonsSwapped());
    desktop_.SetButtonsSwapped(true);
    EXPECT_TRUE(desktop_.ButtonsSwapped());
}

TEST_F(SimDesktopTest, ScreenSettings) {
    EXPECT_EQ(desktop_.ScreenSize(), (platform::Size{200, 100}));
    EXPECT_EQ(desktop_.Dpi(), 96);
    desktop_.SetCursorPos({150, 90});
    desktop_.SetScreenSize({100, 50});
    desktop_.SetDpi(144);
    EXPECT_EQ(desktop_.Dpi(), 144);
    EXPECT_EQ(desktop_.CursorPos(), (Point{99, 49})) << "the pointer stays on a shrunk screen";
}

}  // namespace

namespace {

TEST(ImageFromRgb, KeepsTopDownRgbPixelsWhereTheyArePainted) {
    // 2 x 2: red, green on top; blue, white below.
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const platform::Image24 image = sim::ImageFromRgb(2, 2, rgb);
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ(sim::PixelAt(image, 0, 0), (sim::Rgb{255, 0, 0}));
    EXPECT_EQ(sim::PixelAt(image, 1, 0), (sim::Rgb{0, 255, 0}));
    EXPECT_EQ(sim::PixelAt(image, 0, 1), (sim::Rgb{0, 0, 255}));
    EXPECT_EQ(sim::PixelAt(image, 1, 1), (sim::Rgb{255, 255, 255}));
    EXPECT_EQ(sim::ImageFromRgb(3, 2, rgb).width, 0) << "sizes that disagree give nothing";
}

TEST(PixelAt, PicturesThatDoNotHoldTheirPixelsReadBlack) {
    // Each picture claims more pixels than its rows hold; a read must stay inside the rows.
    struct Case {
        const char* what;
        platform::Image24 picture;
    };
    const std::vector<Case> cases = {
        {"rows of one byte a pixel (an 8-bit image's)",
         {800, 600, 800, std::vector<std::uint8_t>(800 * 600, 7)}},
        {"rows of half a byte a pixel", {801, 3, 404, std::vector<std::uint8_t>(404 * 3, 7)}},
        {"fewer rows than the height", {4, 4, 12, std::vector<std::uint8_t>(12 * 3, 7)}},
        {"negative stride", {4, 4, -12, std::vector<std::uint8_t>(48, 7)}},
    };
    for (const Case& c : cases) {
        platform::Image24 picture = c.picture;
        for (const auto& [x, y] : {std::pair{0, 0},
                                   {c.picture.width - 1, 0},
                                   {c.picture.width - 1, c.picture.height - 1}}) {
            EXPECT_EQ(sim::PixelAt(picture, x, y), (sim::Rgb{}))
                << c.what << " at " << x << "," << y;
            sim::SetPixel(picture, x, y, {1, 2, 3});
        }
        EXPECT_EQ(picture.bits, c.picture.bits) << c.what << ": nothing written";
    }
}

}  // namespace
