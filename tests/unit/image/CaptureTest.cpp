#include "image/Capture.h"

#include <gtest/gtest.h>

#include "Pictures.h"
#include "platform/sim/SimDesktop.h"
#include "image/WindowCapture.h"

namespace {

using pictures::At;
using screen::CxImage;
using screen::MakeColour;

constexpr screen::Colour kBlack = MakeColour(0, 0, 0);

class CaptureTest : public testing::Test {
protected:
    void SetUp() override {
        desktop_.SetBackground(sim::Rgb{1, 1, 1});
        sim::WindowSpec spec;
        spec.className = "Navigator";
        spec.outer = {100, 50, 300, 150};
        spec.fill = sim::Rgb{200, 100, 50};
        window_ = desktop_.AddWindow(spec);
        // Mark the window's corners and one inner pixel in window coordinates.
        desktop_.FillRect(window_, {0, 0, 1, 1}, sim::Rgb{10, 20, 30});
        desktop_.FillRect(window_, {199, 99, 200, 100}, sim::Rgb{40, 50, 60});
        desktop_.FillRect(window_, {10, 20, 11, 21}, sim::Rgb{70, 80, 90});
    }

    sim::SimDesktop desktop_{{1280, 1024}};
    platform::WindowId window_ = platform::kNoWindow;
};

TEST_F(CaptureTest, InclusiveRectangleOfOnePixel) {
    CxImage out;
    ASSERT_TRUE(screen::CaptureScreenRect(desktop_, {110, 70, 110, 70}, out));
    EXPECT_EQ(screen::BitmapSize(out), (platform::Size{1, 1}));
    EXPECT_EQ(At(out, 0, 0), MakeColour(70, 80, 90));
}

// The reader captures into the picture it is replacing, whatever that held before.
TEST_F(CaptureTest, ReplacesAPictureOfAnotherSizeOrKind) {
    CxImage bigger = pictures::Filled(300, 300, MakeColour(9, 9, 9));
    CxImage indexed;
    ASSERT_NE(indexed.Create(7, 3, 8, screen::kCxImageTypeBmp), nullptr);
    for (CxImage* out : {&bigger, &indexed}) {
        ASSERT_TRUE(screen::CaptureScreenRect(desktop_, {109, 69, 111, 70}, *out));
        EXPECT_EQ(screen::BitmapSize(*out), (platform::Size{3, 2}));
        EXPECT_EQ(out->BitsPerPixel(), 24);
        EXPECT_EQ(At(*out, 1, 1), MakeColour(70, 80, 90));
        EXPECT_EQ(At(*out, 0, 0), MakeColour(200, 100, 50));
    }
}

TEST_F(CaptureTest, InvertedRectangleCapturesNothing) {
    CxImage out = pictures::Filled(2, 2, 0);
    EXPECT_FALSE(screen::CaptureScreenRect(desktop_, {10, 10, 9, 20}, out));
    EXPECT_FALSE(out.IsValid());
}

TEST_F(CaptureTest, WindowCaptureIsWindowRelativeAndOneLargerThanTheWindow) {
    screen::WindowCapture capture(desktop_);
    ASSERT_TRUE(screen::RefreshWindowCapture(capture, window_));
    EXPECT_EQ(capture.Window(), window_);
    const CxImage& image = capture.Image();
    EXPECT_EQ(screen::BitmapSize(image), (platform::Size{201, 101}));
    EXPECT_EQ(At(image, 0, 0), MakeColour(10, 20, 30));
    EXPECT_EQ(At(image, 199, 99), MakeColour(40, 50, 60));
    EXPECT_EQ(At(image, 10, 20), MakeColour(70, 80, 90));
    EXPECT_EQ(At(image, 200, 100), MakeColour(1, 1, 1));  // the desktop beyond the window
}

TEST_F(CaptureTest, CropsShowTheScreenAtTheLastRefresh) {
    screen::WindowCapture capture(desktop_);
    ASSERT_TRUE(screen::RefreshWindowCapture(capture, window_));
    desktop_.FillRect(window_, {10, 20, 11, 21}, sim::Rgb{0, 0, 0});
    CxImage out;
    ASSERT_TRUE(screen::CaptureRect(capture, window_, {9, 19, 11, 21}, out));
    EXPECT_EQ(screen::BitmapSize(out), (platform::Size{3, 3}));
    EXPECT_EQ(At(out, 1, 1), MakeColour(70, 80, 90));
    EXPECT_EQ(At(out, 0, 0), MakeColour(200, 100, 50));
    // The desktop window reads the screen now, in screen coordinates.
    ASSERT_TRUE(screen::CaptureRect(capture, desktop_.DesktopWindow(), {110, 70, 110, 70}, out));
    EXPECT_EQ(At(out, 0, 0), kBlack);
}

TEST_F(CaptureTest, WindowPartlyOffTheScreenCapturesBlackThere) {
    desktop_.MoveTo(window_, {-50, -20});
    screen::WindowCapture capture(desktop_);
    ASSERT_TRUE(screen::RefreshWindowCapture(capture, window_));
    EXPECT_EQ(At(capture.Image(), 0, 0), kBlack);
    EXPECT_EQ(At(capture.Image(), 49, 19), kBlack);
    EXPECT_EQ(At(capture.Image(), 50, 20), MakeColour(200, 100, 50));
}

TEST_F(CaptureTest, VanishedWindowDropsTheCapture) {
    screen::WindowCapture capture(desktop_);
    ASSERT_TRUE(screen::RefreshWindowCapture(capture, window_));
    desktop_.DestroyWindow(window_);
    EXPECT_FALSE(screen::RefreshWindowCapture(capture, window_));
    EXPECT_TRUE(capture.IsEmpty());
    EXPECT_EQ(capture.Window(), platform::kNoWindow);
    CxImage out;
    EXPECT_FALSE(screen::CaptureRect(capture, window_, {0, 0, 5, 5}, out));
    EXPECT_FALSE(screen::RefreshWindowCapture(capture, platform::kNoWindow));
}

struct CropCase {
    const char* name;
    platform::Rect rect;
    int width;
    int height;
    screen::Colour topLeft;
    screen::Colour bottomRight;
};

class CropTest : public testing::TestWithParam<CropCase> {};

TEST_P(CropTest, PixelsOutsideTheSourceAreBlack) {
    // 4 x 3 source whose pixel (x, y) is (x * 10, y * 10, 5).
    CxImage source = pictures::Filled(4, 3, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            pictures::Put(source, x, y, MakeColour(x * 10 + 1, y * 10 + 1, 5));
        }
    }
    const CropCase& c = GetParam();
    CxImage out;
    ASSERT_TRUE(screen::CropBitmap(source, c.rect, out));
    EXPECT_EQ(screen::BitmapSize(out), (platform::Size{c.width, c.height}));
    EXPECT_EQ(At(out, 0, 0), c.topLeft);
    EXPECT_EQ(At(out, c.width - 1, c.height - 1), c.bottomRight);
    // Row padding stays zero, so saved crops are byte-for-byte repeatable.
    for (int row = 0; row < out.Height(); ++row) {
        for (int pad = out.Width() * 3; pad < out.Stride(); ++pad) {
            EXPECT_EQ(out.RowPointer(row)[pad], 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CropTest,
    testing::Values(
        CropCase{"inside", {1, 1, 2, 2}, 2, 2, MakeColour(11, 11, 5), MakeColour(21, 21, 5)},
        CropCase{"whole", {0, 0, 3, 2}, 4, 3, MakeColour(1, 1, 5), MakeColour(31, 21, 5)},
        CropCase{"left_top_out", {-2, -1, 0, 0}, 3, 2, kBlack, MakeColour(1, 1, 5)},
        CropCase{"right_bottom_out", {3, 2, 5, 4}, 3, 3, MakeColour(31, 21, 5), kBlack},
        CropCase{"wholly_out", {10, 10, 12, 11}, 3, 2, kBlack, kBlack},
        CropCase{"single", {2, 1, 2, 1}, 1, 1, MakeColour(21, 11, 5), MakeColour(21, 11, 5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Crop, EmptyOrOversizedRectanglesFail) {
    CxImage source = pictures::Filled(4, 3, 0);
    CxImage out;
    EXPECT_FALSE(screen::CropBitmap(source, {2, 0, 1, 2}, out));
    EXPECT_FALSE(screen::CropBitmap(source, {0, 2, 3, 1}, out));
    EXPECT_FALSE(screen::CropBitmap(source, {0, 0, 19999, 19999}, out));
    EXPECT_FALSE(screen::CropBitmap(source, {-2147483647, 0, 2147483647, 0}, out));
    EXPECT_FALSE(screen::CropBitmap(CxImage{}, {0, 0, 1, 1}, out));
    EXPECT_FALSE(out.IsValid());
}

TEST(DrawFrame, RingOfEightAroundACentre) {
    CxImage image = pictures::Filled(5, 5, MakeColour(9, 9, 9));
    screen::DrawFrameOnBitmap(image, {1, 1, 3, 3});
    const screen::Colour green = MakeColour(0, 255, 0);
    int greens = 0;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool onRing = x >= 1 && x <= 3 && y >= 1 && y <= 3 && !(x == 2 && y == 2);
            EXPECT_EQ(At(image, x, y), onRing ? green : MakeColour(9, 9, 9)) << x << "," << y;
            greens += At(image, x, y) == green;
        }
    }
    EXPECT_EQ(greens, 8);
}

TEST(DrawFrame, ClippedToThePicture) {
    CxImage image = pictures::Filled(3, 3, 0);
    screen::DrawFrameOnBitmap(image, {-1, -1, 1, 1});
    EXPECT_EQ(At(image, 1, 0), MakeColour(0, 255, 0));
    EXPECT_EQ(At(image, 0, 1), MakeColour(0, 255, 0));
    EXPECT_EQ(At(image, 1, 1), MakeColour(0, 255, 0));
    EXPECT_EQ(At(image, 0, 0), 0u);
    screen::DrawFrameOnBitmap(image, {-1000000, -1000000, 1000000, 1000000});  // nothing visible
    EXPECT_EQ(At(image, 2, 2), 0u);
}

}  // namespace
