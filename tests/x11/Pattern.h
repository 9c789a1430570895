#pragma once

#include <cstdint>

namespace x11test {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// The colour of pixel (x, y) of a test window painted with pattern `pattern`: every pixel
/// of a window differs from its neighbours, so a capture off by one row or column shows.
inline Rgb PatternPixel(int pattern, int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 7 + pattern * 40),
               static_cast<std::uint8_t>(y * 5 + pattern * 80),
               static_cast<std::uint8_t>((x ^ y) + pattern)};
}

}  // namespace x11test
