// Server pixels to Image24 rows without a server: every pixel layout a TrueColor visual can
// have comes out as the same blue-green-red bytes, bottom row first.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <string>
#include <vector>

#include "platform/x11/ScreenCapture.h"

namespace {

struct Layout {
    const char* name;
    int depth;
    int bitsPerPixel;
    int byteOrder;
    unsigned long red;
    unsigned long green;
    unsigned long blue;
};

class ConvertXImageTest : public ::testing::TestWithParam<Layout> {};

// Full-intensity channels and zero survive any mask width exactly; so does each channel's
// own maximum, which is what a narrower mask can carry.
TEST_P(ConvertXImageTest, EveryLayoutGivesTheSameBgrRows) {
    const Layout layout = GetParam();
    constexpr int kWidth = 37;  // past the 16-pixel fast steps, with a ragged tail
    constexpr int kHeight = 3;
    const int bytesPerLine = (kWidth * layout.bitsPerPixel + 31) / 32 * 4;
    std::vector<char> data(static_cast<std::size_t>(bytesPerLine) * kHeight);
    XImage image{};
    image.width = kWidth;
    image.height = kHeight;
    image.format = ZPixmap;
    image.data = data.data();
    image.byte_order = layout.byteOrder;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = MSBFirst;
    image.bitmap_pad = 32;
    image.depth = layout.depth;
    image.bytes_per_line = bytesPerLine;
    image.bits_per_pixel = layout.bitsPerPixel;
    image.red_mask = layout.red;
    image.green_mask = layout.green;
    image.blue_mask = layout.blue;
    ASSERT_NE(XInitImage(&image), 0);
    Visual visual{};
    visual.c_class = TrueColor;
    visual.red_mask = layout.red;
    visual.green_mask = layout.green;
    visual.blue_mask = layout.blue;

    // Pixel (x, y): red full when x is odd, green full when y is odd, blue full when x % 3 == 0.
    auto expected = [](int x, int y) {
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(x % 3 == 0 ? 255 : 0),
                                           static_cast<std::uint8_t>(y % 2 == 1 ? 255 : 0),
                                           static_cast<std::uint8_t>(x % 2 == 1 ? 255 : 0)};
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto bgr = expected(x, y);
            XPutPixel(&image, x, y,
                      (bgr[2] != 0 ? layout.red : 0) | (bgr[1] != 0 ? layout.green : 0) |
                          (bgr[0] != 0 ? layout.blue : 0));
        }
    }
    // Placed at column 2, row 1 of a larger picture, which stays as it was around it.
    platform::Image24 out;
    out.width = kWidth + 4;
    out.height = kHeight + 2;
    out.stride = (out.width * 3 + 3) / 4 * 4;
    out.bits.assign(static_cast<std::size_t>(out.stride) * out.height, 0xEE);
    platform::x11::ConvertXImage(image, visual, 2, 1, out);
    for (int row = 0; row < out.height; ++row) {
        const std::uint8_t* stored = out.bits.data() + (out.height - 1 - row) * out.stride;
        for (int column = 0; column < out.width; ++column) {
            const int x = column - 2;
            const int y = row - 1;
            const bool inside = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
            const auto want = inside ? expected(x, y) : std::array<std::uint8_t, 3>{0xEE, 0xEE, 0xEE};
            const std::array<std::uint8_t, 3> got{stored[3 * column], stored[3 * column + 1],
                                                  stored[3 * column + 2]};
            ASSERT_EQ(got, want) << layout.name << " at " << column << "," << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ConvertXImageTest,
    ::testing::Values(Layout{"Xrgb32", 24, 32, LSBFirst, 0xff0000, 0xff00, 0xff},
                      Layout{"Xbgr32", 24, 32, LSBFirst, 0xff, 0xff00, 0xff0000},
                      Layout{"Rgbx32BigEndian", 24, 32, MSBFirst, 0xff0000, 0xff00, 0xff},
                      Layout{"Rgb24Packed", 24, 24, LSBFirst, 0xff0000, 0xff00, 0xff},
                      Layout{"Rgb565", 16, 16, LSBFirst, 0xf800, 0x07e0, 0x001f},
                      Layout{"Rgb101010", 30, 32, LSBFirst, 0x3ff00000, 0xffc00, 0x3ff}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
