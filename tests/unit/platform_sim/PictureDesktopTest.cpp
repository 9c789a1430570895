// The one-picture desktop the reader reads captured pictures through: one browser window the
// size of the picture, its pixels captured as they are, black beyond them, nothing pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/PictureDesktop.h"
#include "platform/sim/Pixels.h"

namespace {

using platform::PictureDesktop;

platform::Image24 Gradient(int width, int height) {
    platform::Image24 picture = sim::MakeImage(width, height, sim::Rgb{});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            sim::SetPixel(picture, x, y,
                          {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
        }
    }
    return picture;
}

TEST(PictureDesktop, ShowsThePictureAsTheOneBrowserWindowFillingTheScreen) {
    PictureDesktop desktop;
    EXPECT_TRUE(desktop.TopLevelWindows().empty());
    desktop.Show(Gradient(50, 30));
    const platform::WindowId window = PictureDesktop::kWindowId;
    EXPECT_EQ(desktop.TopLevelWindows(), std::vector<platform::WindowId>{window});
    EXPECT_EQ(desktop.Foreground(), window);
    EXPECT_EQ(desktop.ClassName(window), "Chromium");
    EXPECT_EQ(desktop.OuterRect(window), (platform::Rect{0, 0, 50, 30}));
    EXPECT_EQ(desktop.ScreenSize(), (platform::Size{50, 30}));
    EXPECT_EQ(desktop.WindowAt({49, 29}), window);
    EXPECT_EQ(desktop.WindowAt({50, 0}), platform::kNoWindow);
    EXPECT_EQ(desktop.Parent(window), desktop.DesktopWindow());
    // Another id answers as a window that is gone; the window never moves.
    EXPECT_FALSE(desktop.OuterRect(window + 1).has_value());
    EXPECT_FALSE(desktop.MoveWindow(window, {10, 10, 60, 40}));
    desktop.SendButton(platform::MouseButton::Left, true);
    EXPECT_FALSE(desktop.IsButtonDown(platform::MouseButton::Left));
}

struct CaptureCase {
    const char* name;
    platform::Point topLeft;
    int width;
    int height;
};

const CaptureCase kCaptures[] = {
    {"whole", {0, 0}, 50, 30},
    {"inside", {7, 5}, 13, 9},
    {"over-the-top-left", {-4, -3}, 10, 8},
    {"over-the-bottom-right", {45, 27}, 9, 6},
    {"all-beyond", {60, 40}, 5, 5},
};

void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class PictureDesktopCaptureTest : public testing::TestWithParam<CaptureCase> {};

TEST_P(PictureDesktopCaptureTest, GivesThePicturesPixelsAndBlackBeyondThem) {
    const CaptureCase& c = GetParam();
    PictureDesktop desktop;
    const platform::Image24 picture = Gradient(50, 30);
    desktop.Show(picture);
    platform::Image24 out;
    ASSERT_TRUE(desktop.Capture(c.topLeft, c.width, c.height, out));
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const int sx = c.topLeft.x + x;
            const int sy = c.topLeft.y + y;
            const bool inside = sx >= 0 && sy >= 0 && sx < 50 && sy < 30;
            ASSERT_EQ(sim::PixelAt(out, x, y), inside ? sim::PixelAt(picture, sx, sy) : sim::Rgb{})
                << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, PictureDesktopCaptureTest, testing::ValuesIn(kCaptures),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(PictureDesktop, AMalformedPictureOrCaptureShowsNothing) {
    PictureDesktop desktop;
    platform::Image24 torn = Gradient(20, 20);
    torn.bits.resize(torn.bits.size() / 2);
    desktop.Show(torn);
    EXPECT_TRUE(desktop.TopLevelWindows().empty());
    platform::Image24 out;
    EXPECT_FALSE(desktop.Capture({0, 0}, 0, 10, out));
    EXPECT_FALSE(desktop.Capture({0, 0}, PictureDesktop::kMaxCaptureSide + 1, 1, out));
    EXPECT_TRUE(out.bits.empty());
}

}  // namespace
