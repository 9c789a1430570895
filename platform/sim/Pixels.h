#pragma once

#include <cstdint>
#include <vector>

#include "platform/Desktop.h"

namespace sim {

/// One 24-bit colour as the sim desktop stores it.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// A width x height picture filled with one colour, laid out as platform::Image24 says
/// (blue-green-red, bottom-up rows, stride a multiple of 4). An empty image for a size <= 0.
platform::Image24 MakeImage(int width, int height, Rgb fill);

/// The pixel at (x, y) counted from the top-left corner, as people read a picture; black
/// outside the picture.
Rgb PixelAt(const platform::Image24& image, int x, int y);

/// Writes the pixel at (x, y) counted from the top-left corner; nothing outside the picture.
void SetPixel(platform::Image24& image, int x, int y, Rgb colour);

/// A picture from red-green-blue bytes, rows from the top (as PNG files and screenshots hold
/// them); `rgb` has width x height x 3 bytes. An empty image when the sizes do not agree.
platform::Image24 ImageFromRgb(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace sim
