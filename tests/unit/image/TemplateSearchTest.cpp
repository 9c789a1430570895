#include "image/TemplateSearch.h"

#include <gtest/gtest.h>

#include <random>

#include "Pictures.h"
#include "platform/sim/SimDesktop.h"
#include "image/Capture.h"

namespace {

using pictures::At;
using pictures::Filled;
using pictures::Paste;
using pictures::Put;
using screen::CxImage;
using screen::MakeColour;

constexpr screen::Colour kPaper = MakeColour(100, 100, 100);

/// A template with distinct pixels, so a match can only be a real copy of it.
CxImage Pattern(int width, int height, int seed = 0) {
    CxImage image = Filled(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Put(image, x, y, MakeColour(50 + x * 7 + seed, 60 + y * 5, 120 + (x ^ y)));
        }
    }
    return image;
}

class MatcherTest : public testing::Test {
protected:
    void TearDown() override { screen::SetMatcherTolerance(0); }
};

using MatchTemplateTest = MatcherTest;

TEST_F(MatchTemplateTest, TemplateAsLargeAsThePictureIsTestedOnce) {
    const CxImage templ = Pattern(6, 4);
    platform::Point point{-7, -7};
    EXPECT_TRUE(screen::MatchTemplate(templ, templ, point));
    EXPECT_EQ(point, (platform::Point{3, 2}));
}

TEST_F(MatchTemplateTest, TemplateLargerThanThePictureFails) {
    const CxImage picture = Filled(6, 4, kPaper);
    for (const CxImage& templ : {Pattern(7, 4), Pattern(6, 5), Pattern(9, 9)}) {
        platform::Point point{-7, -7};
        EXPECT_FALSE(screen::MatchTemplate(picture, templ, point));
        EXPECT_EQ(point, (platform::Point{-7, -7}));
    }
    platform::Point point;
    EXPECT_FALSE(screen::MatchTemplate(CxImage{}, Pattern(1, 1), point));
    EXPECT_FALSE(screen::MatchTemplate(picture, CxImage{}, point));
}

struct OrderCase {
    const char* name;
    platform::Point first;   // top-left corners of the two copies
    platform::Point second;
    platform::Point expectedCorner;
};

class MatchOrder : public MatcherTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(MatchOrder, FirstCandidateInRowMajorOrderWins) {
    const OrderCase& c = GetParam();
    CxImage picture = Filled(40, 30, kPaper);
    const CxImage templ = Pattern(5, 3);
    Paste(picture, templ, c.first.x, c.first.y);
    Paste(picture, templ, c.second.x, c.second.y);
    platform::Point point;
    ASSERT_TRUE(screen::MatchTemplate(picture, templ, point));
    EXPECT_EQ(point, (platform::Point{c.expectedCorner.x + 2, c.expectedCorner.y + 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatchOrder,
    testing::Values(OrderCase{"higher_wins", {30, 20}, {2, 21}, {30, 20}},
                    OrderCase{"higher_wins_even_far_right", {35, 5}, {0, 6}, {35, 5}},
                    OrderCase{"same_height_left_wins", {20, 10}, {3, 10}, {3, 10}},
                    OrderCase{"stacked", {10, 13}, {10, 10}, {10, 10}},
                    OrderCase{"corners", {35, 27}, {0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CentreCase {
    int width;
    int height;
    platform::Point corner;
    platform::Point centre;
};

class CentreRule : public MatcherTest, public testing::WithParamInterface<CentreCase> {};

TEST_P(CentreRule, CentreIsCornerPlusHalfSizeRoundedDown) {
    const CentreCase& c = GetParam();
    CxImage picture = Filled(60, 50, kPaper);
    const CxImage templ = Pattern(c.width, c.height);
    Paste(picture, templ, c.corner.x, c.corner.y);
    platform::Point point;
    ASSERT_TRUE(screen::MatchTemplate(picture, templ, point));
    EXPECT_EQ(point, c.centre);
}

INSTANTIATE_TEST_SUITE_P(Table, CentreRule,
                         testing::Values(CentreCase{12, 3, {5, 7}, {11, 8}},
                                         CentreCase{13, 3, {5, 7}, {11, 8}},
                                         CentreCase{1, 1, {0, 0}, {0, 0}},
                                         CentreCase{2, 2, {58, 48}, {59, 49}},
                                         CentreCase{7, 23, {40, 20}, {43, 31}},
                                         CentreCase{15, 15, {45, 35}, {52, 42}}));

struct ToleranceCase {
    const char* name;
    int tolerance;
    int channel;  // 0 red, 1 green, 2 blue
    int delta;
    bool found;
};

class ToleranceRule : public MatcherTest, public testing::WithParamInterface<ToleranceCase> {};

TEST_P(ToleranceRule, EachChannelWithinTheToleranceInclusive) {
    const ToleranceCase& c = GetParam();
    const CxImage templ = Pattern(4, 3);
    CxImage picture = Filled(20, 10, MakeColour(0, 0, 0));
    Paste(picture, templ, 9, 4);
    // Shift one channel of one pixel of the copy.
    const screen::Colour original = At(picture, 11, 5);
    int rgb[3] = {screen::RedOf(original), screen::GreenOf(original), screen::BlueOf(original)};
    rgb[c.channel] += c.delta;
    Put(picture, 11, 5, MakeColour(rgb[0], rgb[1], rgb[2]));
    screen::SetMatcherTolerance(c.tolerance);
    platform::Point point{-1, -1};
    EXPECT_EQ(screen::MatchTemplate(picture, templ, point), c.found);
    EXPECT_EQ(point, (c.found ? platform::Point{11, 5} : platform::Point{-1, -1}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToleranceRule,
    testing::Values(ToleranceCase{"exact", 0, 0, 0, true},
                    ToleranceCase{"off_by_one_red_at_0", 0, 0, 1, false},
                    ToleranceCase{"off_by_one_green_at_0", 0, 1, -1, false},
                    ToleranceCase{"off_by_one_blue_at_0", 0, 2, 1, false},
                    ToleranceCase{"red_25_at_25", 25, 0, 25, true},
                    ToleranceCase{"red_26_at_25", 25, 0, 26, false},
                    ToleranceCase{"green_minus_25_at_25", 25, 1, -25, true},
                    ToleranceCase{"green_minus_26_at_25", 25, 1, -26, false},
                    ToleranceCase{"blue_25_at_25", 25, 2, 25, true},
                    ToleranceCase{"blue_26_at_25", 25, 2, 26, false},
                    ToleranceCase{"blue_35_at_35", 35, 2, -35, true},
                    ToleranceCase{"blue_36_at_35", 35, 2, -36, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchTemplateTest, ToleranceNearTheEndsOfTheChannelRange) {
    CxImage templ = Filled(2, 1, MakeColour(250, 3, 128));
    CxImage picture = Filled(5, 1, MakeColour(255, 0, 128));
    screen::SetMatcherTolerance(5);
    platform::Point point;
    EXPECT_TRUE(screen::MatchTemplate(picture, templ, point));
    screen::SetMatcherTolerance(4);
    EXPECT_FALSE(screen::MatchTemplate(picture, templ, point));
    screen::SetMatcherTolerance(255);
    EXPECT_TRUE(screen::MatchTemplate(Filled(5, 1, MakeColour(0, 255, 0)), templ, point));
    EXPECT_EQ(point, (platform::Point{1, 0}));
    screen::SetMatcherTolerance(-1);
    EXPECT_FALSE(screen::MatchTemplate(templ, templ, point));
}

TEST_F(MatchTemplateTest, PaletteImagesNeedExactColoursWhateverTheTolerance) {
    CxImage picture;
    picture.Create(8, 6, 8, 0);
    picture.SetPaletteColor(0, {100, 100, 100, 0});
    picture.SetPaletteColor(1, {10, 20, 30, 0});
    picture.SetPaletteColor(2, {11, 20, 30, 0});
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            picture.SetPixel(x, y, MakeColour(100, 100, 100));
        }
    }
    CxImage templ = Filled(2, 2, MakeColour(30, 20, 11));  // palette entry 2
    Put(picture, 5, 3, MakeColour(30, 20, 10));  // entry 1: one off in blue
    Put(picture, 6, 3, MakeColour(30, 20, 10));
    Put(picture, 5, 4, MakeColour(30, 20, 10));
    Put(picture, 6, 4, MakeColour(30, 20, 10));
    screen::SetMatcherTolerance(25);
    platform::Point point{-1, -1};
    EXPECT_FALSE(screen::MatchTemplate(picture, templ, point));
    // Made exact, it is found; the 24-bit picture with the same pixels finds both ways.
    Put(picture, 5, 3, MakeColour(30, 20, 11));
    Put(picture, 6, 3, MakeColour(30, 20, 11));
    Put(picture, 5, 4, MakeColour(30, 20, 11));
    Put(picture, 6, 4, MakeColour(30, 20, 11));
    EXPECT_TRUE(screen::MatchTemplate(picture, templ, point));
    EXPECT_EQ(point, (platform::Point{6, 4}));
    point = {-1, -1};
    EXPECT_TRUE(screen::MatchTemplate(templ, picture.HasPalette() ? templ : picture, point));
}

/// The search as plainly written: candidates row-major, pixels in reading order.
bool ReferenceMatch(const CxImage& picture, const CxImage& templ, int tolerance,
                    platform::Point& point) {
    for (int y = 0; y + templ.Height() <= picture.Height(); ++y) {
        for (int x = 0; x + templ.Width() <= picture.Width(); ++x) {
            bool match = true;
            for (int r = 0; r < templ.Height() && match; ++r) {
                for (int c = 0; c < templ.Width() && match; ++c) {
                    const screen::Colour a = At(picture, x + c, y + r);
                    const screen::Colour b = At(templ, c, r);
                    match = std::abs(screen::RedOf(a) - screen::RedOf(b)) <= tolerance &&
                            std::abs(screen::GreenOf(a) - screen::GreenOf(b)) <= tolerance &&
                            std::abs(screen::BlueOf(a) - screen::BlueOf(b)) <= tolerance;
                }
            }
            if (match) {
                point = {x + templ.Width() / 2, y + templ.Height() / 2};
                return true;
            }
        }
    }
    return false;
}

TEST_F(MatchTemplateTest, AgreesWithThePlainSearchOnBusyPictures) {
    // Few colours, so partial matches are everywhere and large pictures take the path that
    // reorders the template's pixels.
    std::mt19937 random(1234);
    const int palette[4][3] = {{0, 0, 0}, {40, 40, 40}, {200, 30, 30}, {30, 200, 30}};
    for (int round = 0; round < 24; ++round) {
        const int width = 20 + static_cast<int>(random() % 140);
        const int height = 10 + static_cast<int>(random() % 90);
        const int tolerance = static_cast<int>(random() % 3) * 20;
        const int colours = 2 + static_cast<int>(random() % 3);
        CxImage picture = Filled(width, height, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int* rgb = palette[random() % colours];
                Put(picture, x, y, MakeColour(rgb[0] + static_cast<int>(random() % 8), rgb[1], rgb[2]));
            }
        }
        const int tw = 2 + static_cast<int>(random() % 5);
        const int th = 1 + static_cast<int>(random() % 4);
        CxImage templ;
        const int left = static_cast<int>(random() % (width - tw));
        const int top = static_cast<int>(random() % (height - th));
        ASSERT_TRUE(screen::CropBitmap(picture, {left, top, left + tw - 1, top + th - 1}, templ));
        // Sometimes disturb the template so that it may not occur at all.
        if (round % 3 == 0) {
            Put(templ, 0, 0, MakeColour(250, 250, 250));
        }
        screen::SetMatcherTolerance(tolerance);
        platform::Point expected{-1, -1};
        platform::Point got{-1, -1};
        const bool expectedFound = ReferenceMatch(picture, templ, tolerance, expected);
        EXPECT_EQ(screen::MatchTemplate(picture, templ, got), expectedFound) << round;
        EXPECT_EQ(got, expected) << round;
    }
}

// --- through the window capture ------------------------------------------------------------------

class FindTest : public MatcherTest {
protected:
    void SetUp() override {
        sim::WindowSpec spec;
        spec.className = "Navigator";
        spec.outer = {20, 30, 420, 330};
        spec.fill = sim::Rgb{100, 100, 100};
        window_ = desktop_.AddWindow(spec);
    }

    void Show(const CxImage& part, int left, int top) {
        CxImage contents;
        ASSERT_TRUE(screen::RefreshWindowCapture(capture_, window_));
        contents = capture_.Image();
        Paste(contents, part, left, top);
        desktop_.SetContents(window_, contents.ToBitmap());
        ASSERT_TRUE(screen::RefreshWindowCapture(capture_, window_));
    }

    sim::SimDesktop desktop_{{1280, 1024}};
    screen::WindowCapture capture_{desktop_};
    platform::WindowId window_ = platform::kNoWindow;
};

TEST_F(FindTest, FoundCentreIsInWindowCoordinates) {
    const CxImage* templ = screen::LoadTemplate(998);
    ASSERT_NE(templ, nullptr);
    Show(*templ, 150, 100);
    platform::Point point{-1, -1};
    ASSERT_TRUE(screen::FindTemplate(capture_, window_, 998, point, {100, 50, 300, 200}));
    EXPECT_EQ(point, (platform::Point{153, 111}));
    // Rectangles are inclusive: the template's last column on the rectangle's right edge.
    EXPECT_TRUE(screen::FindTemplate(capture_, window_, 998, point, {0, 0, 156, 122}));
    point = {-1, -1};
    EXPECT_FALSE(screen::FindTemplate(capture_, window_, 998, point, {0, 0, 155, 122}));
    EXPECT_EQ(point, (platform::Point{-1, -1}));
}

TEST_F(FindTest, NotFoundLeavesThePointAsItWas) {
    platform::Point point{12, 34};
    EXPECT_FALSE(screen::FindTemplate(capture_, window_, 157, point, {0, 0, 399, 299}));
    EXPECT_FALSE(screen::FindTemplate(capture_, window_, 12345, point, {0, 0, 399, 299}));
    EXPECT_FALSE(screen::FindTemplate(capture_, window_, 157, point, {5, 5, 4, 4}));
    EXPECT_FALSE(screen::FindTemplate(capture_, window_, 157, point, {-500, -500, -400, -400}));
    EXPECT_FALSE(screen::FindTemplateInBitmap(Filled(3, 3, 0), 157, point));
    EXPECT_EQ(point, (platform::Point{12, 34}));
}

TEST_F(FindTest, RectanglePartlyOutsideTheCaptureStillFindsWhatIsInside) {
    const CxImage* templ = screen::LoadTemplate(181);
    ASSERT_NE(templ, nullptr);
    Show(*templ, 387, 286);  // touches the window's right and bottom edges
    platform::Point point;
    ASSERT_TRUE(screen::FindTemplate(capture_, window_, 181, point, {380, 280, 480, 380}));
    EXPECT_EQ(point, (platform::Point{393, 293}));
}

TEST_F(FindTest, EmptyCaptureFindsNothing) {
    screen::WindowCapture empty(desktop_);
    platform::Point point{1, 2};
    EXPECT_FALSE(screen::FindTemplate(empty, window_, 157, point, {0, 0, 100, 100}));
    EXPECT_EQ(screen::CountColour(empty, window_, 0, {0, 0, 100, 100}, 255), 0);
}

TEST_F(FindTest, FindTemplateInBitmapUsesTheBitmapsCoordinates) {
    CxImage picture = Filled(50, 40, kPaper);
    Paste(picture, *screen::LoadTemplate(181), 20, 10);
    platform::Point point;
    ASSERT_TRUE(screen::FindTemplateInBitmap(picture, 181, point));
    EXPECT_EQ(point, (platform::Point{26, 17}));
    // Painting the ring removes that occurrence, as the pick-target loop relies on.
    screen::DrawFrameOnBitmap(picture, {point.x - 1, point.y - 1, point.x + 1, point.y + 1});
    EXPECT_FALSE(screen::FindTemplateInBitmap(picture, 181, point));
}

TEST_F(FindTest, CountColourCountsInclusiveRectanglesAndUnclippedBounds) {
    CxImage spots = Filled(10, 1, MakeColour(0, 0, 0));
    const screen::Colour values[] = {MakeColour(5, 5, 5), MakeColour(6, 0, 0),
                                     MakeColour(0, 0, 5), MakeColour(0, 6, 0),
                                     MakeColour(3, 4, 5)};
    for (int i = 0; i < 5; ++i) {
        Put(spots, i, 0, values[i]);
    }
    Show(spots, 50, 60);
    // Black within 5: (5,5,5), (0,0,5), (3,4,5) and the five black pixels in columns 55-59.
    EXPECT_EQ(screen::CountColour(capture_, window_, MakeColour(0, 0, 0), {50, 60, 59, 60}, 5), 8);
    EXPECT_EQ(screen::CountColour(capture_, window_, MakeColour(0, 0, 0), {50, 60, 50, 60}, 5), 1);
    EXPECT_EQ(screen::CountColour(capture_, window_, MakeColour(0, 0, 0), {50, 60, 59, 60}, 0), 5);
    EXPECT_EQ(screen::CountColour(capture_, window_, MakeColour(0, 0, 0), {50, 60, 59, 60}, -1), 0);
    // The window's fill (100,100,100) within 0 over an inclusive 3 x 2 block.
    EXPECT_EQ(screen::CountColour(capture_, window_, kPaper, {0, 0, 2, 1}, 0), 6);
    // Off the capture: black pixels that are counted like any other.
    EXPECT_EQ(screen::CountColour(capture_, window_, 0, {-3, 0, -1, 0}, 0), 3);
    EXPECT_EQ(screen::CountColour(capture_, window_, 0, {5, 5, 4, 5}, 255), 0);
}

TEST_F(FindTest, SearchInPlaceAgreesWithSearchingACrop) {
    // Rectangles on the capture are searched in place; the answer must be the crop's.
    CxImage busy = Filled(200, 150, kPaper);
    std::mt19937 random(7);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (random() % 2) Put(busy, x, y, MakeColour(90, 100, 110));
        }
    }
    const CxImage* templ = screen::LoadTemplate(181);
    Paste(busy, *templ, 120, 90);
    Paste(busy, *templ, 30, 100);
    Show(busy, 10, 10);
    for (int round = 0; round < 40; ++round) {
        const int left = static_cast<int>(random() % 200);
        const int top = static_cast<int>(random() % 150);
        const platform::Rect rect{left, top, left + static_cast<int>(random() % 220),
                                  top + static_cast<int>(random() % 170)};
        screen::SetMatcherTolerance(static_cast<int>(random() % 2) * 25);
        CxImage crop;
        ASSERT_TRUE(screen::CropBitmap(capture_.Image(), rect, crop));
        platform::Point expected{-1, -1};
        const bool expectedFound = screen::MatchTemplate(crop, *templ, expected);
        if (expectedFound) {
            expected = {expected.x + rect.left, expected.y + rect.top};
        }
        platform::Point got{-1, -1};
        EXPECT_EQ(screen::FindTemplate(capture_, window_, 181, got, rect), expectedFound);
        EXPECT_EQ(got, expected);
    }
}

TEST(MatcherTolerance, RestsAtZeroAndScopesPutItBack) {
    EXPECT_EQ(screen::MatcherTolerance(), 0);
    {
        screen::ScopedMatcherTolerance scoped(35);
        EXPECT_EQ(screen::MatcherTolerance(), 35);
    }
    EXPECT_EQ(screen::MatcherTolerance(), 0);
}

}  // namespace
