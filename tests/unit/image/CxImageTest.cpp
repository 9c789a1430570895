#include "image/CxImage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Pictures.h"

namespace {

using screen::CxImage;
using screen::MakeColour;
using screen::RgbQuad;

TEST(CxImageCreate, ZeroSideFailsWithItsMessage) {
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}}) {
        CxImage image;
        EXPECT_EQ(image.Create(width, height, 24, 0), nullptr);
        EXPECT_EQ(image.LastError(), "CxImage::Create : width and height must be greater than zero");
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.DibSize(), 0u);
    }
}

TEST(CxImageCreate, HugeImageFailsWithoutAllocating) {
    CxImage image;
    EXPECT_EQ(image.Create(20000, 20000, 24, 0), nullptr);
    EXPECT_EQ(image.LastError(), "CxImage::Create can't allocate memory");
    EXPECT_FALSE(image.IsValid());
}

TEST(CxImageCreate, FailedCreateLeavesTheImageEmpty) {
    CxImage image;
    ASSERT_NE(image.Create(4, 4, 24, 0), nullptr);
    EXPECT_EQ(image.Create(0, 4, 24, 0), nullptr);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.Width(), 0);
}

struct DepthCase {
    int askedBits;
    int width;
    int bits;
    int paletteEntries;
    int stride;
};

class CxImageDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(CxImageDepth, NormalisesBitsAndSizesRows) {
    const DepthCase& c = GetParam();
    CxImage image;
    ASSERT_NE(image.Create(c.width, 2, c.askedBits, 0), nullptr);
    EXPECT_EQ(image.BitsPerPixel(), c.bits);
    EXPECT_EQ(image.PaletteSize(), c.paletteEntries);
    EXPECT_EQ(image.HasPalette(), c.paletteEntries != 0);
    EXPECT_EQ(image.Stride(), c.stride);
    EXPECT_EQ(image.Header().sizeImage, static_cast<std::uint32_t>(c.stride * 2));
    EXPECT_EQ(image.DibSize(), 40u + 4u * c.paletteEntries + 2u * c.stride);
    EXPECT_EQ(image.Header().size, 40u);
    EXPECT_EQ(image.Header().planes, 1);
    EXPECT_EQ(image.Header().compression, 0u);
    EXPECT_EQ(image.Header().clrUsed, static_cast<std::uint32_t>(c.paletteEntries));
    EXPECT_EQ(image.Header().clrImportant, 0u);
    EXPECT_EQ(image.Header().xPelsPerMeter, 3780);
    EXPECT_EQ(image.Header().yPelsPerMeter, 3780);
    for (int i = 0; i < c.paletteEntries; ++i) {
        EXPECT_EQ(image.PaletteColor(i), RgbQuad{});
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CxImageDepth,
                         testing::Values(DepthCase{-5, 3, 1, 2, 4}, DepthCase{0, 3, 1, 2, 4},
                                         DepthCase{1, 33, 1, 2, 8}, DepthCase{2, 3, 4, 16, 4},
                                         DepthCase{4, 9, 4, 16, 8}, DepthCase{5, 3, 8, 256, 4},
                                         DepthCase{8, 5, 8, 256, 8}, DepthCase{9, 3, 24, 0, 12},
                                         DepthCase{24, 1, 24, 0, 4}, DepthCase{32, 3, 24, 0, 12},
                                         DepthCase{24, 4, 24, 0, 12}, DepthCase{24, 5, 24, 0, 16}));

TEST(CxImageRows, RowPointerCountsStoredRowsFromTheBottom) {
    CxImage image;
    std::uint8_t* bits = image.Create(3, 2, 24, 0);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(image.RowPointer(0), bits);
    EXPECT_EQ(image.RowPointer(1), bits + 12);
    EXPECT_EQ(image.RowPointer(2), nullptr);
    EXPECT_EQ(image.RowPointer(-1), nullptr);
    image.SetPixel(1, 1, MakeColour(10, 20, 30));  // y = 1: the top row of the picture
    EXPECT_EQ(bits[12 + 3], 30);                    // blue first
    EXPECT_EQ(bits[12 + 4], 20);
    EXPECT_EQ(bits[12 + 5], 10);
}

TEST(CxImageRows, ContainsIsHalfOpen) {
    CxImage image;
    image.Create(3, 2, 24, 0);
    EXPECT_TRUE(image.Contains(0, 0));
    EXPECT_TRUE(image.Contains(2, 1));
    EXPECT_FALSE(image.Contains(3, 0));
    EXPECT_FALSE(image.Contains(0, 2));
    EXPECT_FALSE(image.Contains(-1, 0));
    EXPECT_FALSE(image.Contains(0, -1));
}

struct OutOfRangeCase {
    const char* name;
    int x;
    int y;
};

class CxImageOutOfRange : public testing::TestWithParam<OutOfRangeCase> {};

TEST_P(CxImageOutOfRange, ReadsFollowTheBackgroundRule) {
    const OutOfRangeCase& c = GetParam();
    CxImage image;
    image.Create(3, 2, 24, 0);
    image.SetPixel(0, 0, MakeColour(1, 2, 3));
    image.SetPixel(2, 1, MakeColour(9, 9, 9));
    // No background: the colour of pixel (0, 0).
    EXPECT_EQ(image.PixelColor(c.x, c.y), (RgbQuad{3, 2, 1, 0}));
    // A background on a 24-bit image: the background colour, reserved reported as 0.
    image.SetBackgroundIndex(0);
    image.SetBackgroundColor(RgbQuad{7, 8, 9, 200});
    EXPECT_EQ(image.PixelColor(c.x, c.y), (RgbQuad{7, 8, 9, 0}));

    CxImage indexed;
    indexed.Create(3, 2, 8, 0);
    indexed.SetPaletteColor(0, RgbQuad{0, 0, 0, 0});
    indexed.SetPaletteColor(5, RgbQuad{50, 60, 70, 0});
    indexed.SetPaletteColor(6, RgbQuad{11, 12, 13, 0});
    indexed.SetPixel(0, 0, MakeColour(70, 60, 50));
    EXPECT_EQ(indexed.PixelColor(c.x, c.y), (RgbQuad{50, 60, 70, 0}));
    indexed.SetBackgroundIndex(6);
    EXPECT_EQ(indexed.PixelColor(c.x, c.y), (RgbQuad{11, 12, 13, 0}));
}

INSTANTIATE_TEST_SUITE_P(Table, CxImageOutOfRange,
                         testing::Values(OutOfRangeCase{"left", -1, 0},
                                         OutOfRangeCase{"right", 3, 0},
                                         OutOfRangeCase{"below", 0, -1},
                                         OutOfRangeCase{"above", 1, 2},
                                         OutOfRangeCase{"far", 100000, -100000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CxImagePixels, WritesOutsideThePictureChangeNothing) {
    CxImage image = pictures::Filled(3, 2, MakeColour(4, 5, 6));
    const std::vector<std::uint8_t> before(image.Bits(), image.Bits() + image.Header().sizeImage);
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
        image.SetPixel(x, y, MakeColour(255, 255, 255));
    }
    const std::vector<std::uint8_t> after(image.Bits(), image.Bits() + image.Header().sizeImage);
    EXPECT_EQ(before, after);
}

TEST(CxImagePixels, EmptyImageReadsBlackAndIgnoresWrites) {
    CxImage image;
    image.SetPixel(0, 0, MakeColour(1, 2, 3));
    EXPECT_EQ(image.PixelColor(0, 0), RgbQuad{});
    EXPECT_EQ(image.PixelColor(-1, 0), RgbQuad{});
}

TEST(CxImagePixels, IndexedWriteTakesTheNearestPaletteEntryFirstMinimumWinning) {
    CxImage image;
    image.Create(4, 1, 8, 0);
    image.SetPaletteColor(1, RgbQuad{0, 0, 100, 0});  // red 100
    image.SetPaletteColor(2, RgbQuad{0, 0, 110, 0});  // red 110
    image.SetPaletteColor(3, RgbQuad{0, 0, 120, 0});  // red 120
    // Entry 0 is black. 105 is as near to 100 as to 110: the first in palette order wins.
    image.SetPixel(0, 0, MakeColour(105, 0, 0));
    image.SetPixel(1, 0, MakeColour(119, 0, 0));
    image.SetPixel(2, 0, MakeColour(110, 0, 0));
    image.SetPixel(3, 0, MakeColour(4, 0, 0));
    EXPECT_EQ(image.Bits()[0], 1);
    EXPECT_EQ(image.Bits()[1], 3);
    EXPECT_EQ(image.Bits()[2], 2);
    EXPECT_EQ(image.Bits()[3], 0);
    // The cache must not survive a palette change.
    image.SetPaletteColor(0, RgbQuad{0, 0, 4, 0});
    image.SetPaletteColor(2, RgbQuad{0, 0, 5, 0});
    image.SetPixel(2, 0, MakeColour(110, 0, 0));
    EXPECT_EQ(image.Bits()[2], 1);
}

TEST(CxImagePixels, PackedIndicesAreMostSignificantBitsFirst) {
    CxImage fourBit;
    fourBit.Create(3, 1, 4, 0);
    fourBit.SetPaletteColor(0xA, RgbQuad{1, 1, 1, 0});
    fourBit.SetPaletteColor(0x5, RgbQuad{2, 2, 2, 0});
    fourBit.Bits()[0] = 0;
    fourBit.Bits()[1] = 0;
    fourBit.SetPixel(0, 0, MakeColour(1, 1, 1));
    fourBit.SetPixel(1, 0, MakeColour(2, 2, 2));
    fourBit.SetPixel(2, 0, MakeColour(1, 1, 1));
    EXPECT_EQ(fourBit.Bits()[0], 0xA5);
    EXPECT_EQ(fourBit.Bits()[1], 0xA0);
    EXPECT_EQ(fourBit.PixelColor(1, 0), (RgbQuad{2, 2, 2, 0}));

    CxImage oneBit;
    oneBit.Create(10, 1, 1, 0);
    oneBit.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
    oneBit.Bits()[0] = 0;
    oneBit.Bits()[1] = 0;
    oneBit.SetPixel(0, 0, MakeColour(255, 255, 255));
    oneBit.SetPixel(9, 0, MakeColour(250, 250, 250));
    EXPECT_EQ(oneBit.Bits()[0], 0x80);
    EXPECT_EQ(oneBit.Bits()[1], 0x40);
    EXPECT_EQ(oneBit.PixelColor(9, 0), (RgbQuad{255, 255, 255, 0}));
    EXPECT_EQ(oneBit.PixelColor(8, 0), RgbQuad{});
}

TEST(CxImageResolution, PixelsPerMetreFollowTheDpi) {
    CxImage image;
    image.Create(1, 1, 24, 0);
    EXPECT_EQ(image.XDpi(), 96);
    image.SetXDpi(72);
    image.SetYDpi(300);
    EXPECT_EQ(image.Header().xPelsPerMeter, 2835);
    EXPECT_EQ(image.Header().yPelsPerMeter, 11811);
}

TEST(CxImageBitmap, AdoptsACaptureWithoutCopyingItsRows) {
    platform::Image24 capture;
    capture.width = 5;
    capture.height = 3;
    capture.stride = 16;
    capture.bits.assign(48, 0);
    capture.bits[16 * 2 + 3] = 77;  // stored row 2, pixel 1, blue
    const std::uint8_t* rows = capture.bits.data();
    CxImage image;
    ASSERT_TRUE(image.CreateFromBitmap(std::move(capture)));
    EXPECT_EQ(image.Bits(), rows);
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(image.Stride(), 16);
    EXPECT_EQ(image.Header().sizeImage, 48u);
    EXPECT_EQ(image.PixelColor(1, 2).blue, 77);

    platform::Image24 back = image.ReleaseBitmap();
    EXPECT_EQ(back.bits.data(), rows);
    EXPECT_FALSE(image.IsValid());
}

TEST(CxImageBitmap, RepacksACaptureWithWiderRows) {
    platform::Image24 capture;
    capture.width = 2;
    capture.height = 2;
    capture.stride = 12;  // the container's stride for width 2 is 8
    capture.bits.assign(24, 0);
    capture.bits[12] = 9;
    CxImage image;
    ASSERT_TRUE(image.CreateFromBitmap(capture));
    EXPECT_EQ(image.Stride(), 8);
    EXPECT_EQ(image.PixelColor(0, 1).blue, 9);
}

TEST(CxImageBitmap, RejectsInconsistentCaptures) {
    platform::Image24 empty;
    platform::Image24 shortRows{4, 2, 8, std::vector<std::uint8_t>(16)};  // 8 < 4 * 3
    platform::Image24 missingBytes{4, 2, 12, std::vector<std::uint8_t>(20)};
    for (const platform::Image24& capture : {empty, shortRows, missingBytes}) {
        CxImage image;
        EXPECT_FALSE(image.CreateFromBitmap(capture));
        EXPECT_FALSE(image.IsValid());
    }
}

}  // namespace
