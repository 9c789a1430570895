#include "platform/sim/Pixels.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>

namespace sim {
namespace {

int StrideFor(int width) {
    return (width * 3 + 3) / 4 * 4;
}

// A picture whose rows are shorter than three bytes a pixel (an indexed image's rows, say) has
// no pixel inside it: reading it as 24-bit would run past the rows.
bool Inside(const platform::Image24& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height &&
           static_cast<std::int64_t>(image.stride) >= std::int64_t{3} * image.width &&
           image.bits.size() >= static_cast<std::size_t>(image.stride) * image.height;
}

// Rows are stored bottom-up, so the top row of the picture is the last stored row.
std::size_t OffsetOf(const platform::Image24& image, int x, int y) {
    const auto storedRow = static_cast<std::size_t>(image.height - 1 - y);
    return storedRow * static_cast<std::size_t>(image.stride) + static_cast<std::size_t>(x) * 3;
}

}  // namespace

platform::Image24 MakeImage(int width, int height, Rgb fill) {
    platform::Image24 image;
    if (width <= 0 || height <= 0) {
        return image;
    }
    image.width = width;
    image.height = height;
    image.stride = StrideFor(width);
    image.bits.assign(static_cast<std::size_t>(image.stride) * height, 0);
    if (fill.red == 0 && fill.green == 0 && fill.blue == 0) {
        return image;
    }
    // Fill one row, then copy it: pictures are made for every capture.
    std::uint8_t* first = image.bits.data();
    for (int x = 0; x < width; ++x) {
        first[3 * x] = fill.blue;
        first[3 * x + 1] = fill.green;
        first[3 * x + 2] = fill.red;
    }
    for (int y = 1; y < height; ++y) {
        std::copy_n(first, image.stride, image.bits.data() + static_cast<std::size_t>(y) * image.stride);
    }
    return image;
}

Rgb PixelAt(const platform::Image24& image, int x, int y) {
    if (!Inside(image, x, y)) {
        return {};
    }
    const std::size_t offset = OffsetOf(image, x, y);
    return {image.bits[offset + 2], image.bits[offset + 1], image.bits[offset]};
}

void SetPixel(platform::Image24& image, int x, int y, Rgb colour) {
    if (!Inside(image, x, y)) {
        return;
    }
    const std::size_t offset = OffsetOf(image, x, y);
    image.bits[offset] = colour.blue;
    image.bits[offset + 1] = colour.green;
    image.bits[offset + 2] = colour.red;
}

platform::Image24 ImageFromRgb(int width, int height, const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return {};
    }
    platform::Image24 image = MakeImage(width, height, Rgb{});
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        std::uint8_t* row =
            image.bits.data() + static_cast<std::size_t>(height - 1 - y) * image.stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
    }
    return image;
}

}  // namespace sim
