#pragma once

#include <cstdint>

namespace screen {

/// A colour passed between operations: red in the low byte, then green, then blue
/// (0x00BBGGRR). Pixel rows inside images are blue-green-red instead.
using Colour = std::uint32_t;

constexpr Colour MakeColour(int red, int green, int blue) {
    return static_cast<Colour>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(Colour colour) { return static_cast<int>(colour & 0xFF); }
constexpr int GreenOf(Colour colour) { return static_cast<int>((colour >> 8) & 0xFF); }
constexpr int BlueOf(Colour colour) { return static_cast<int>((colour >> 16) & 0xFF); }

/// One colour as images store it: blue, green, red, reserved. Pixel reads report reserved 0.
struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

constexpr RgbQuad ToQuad(Colour colour) {
    return RgbQuad{static_cast<std::uint8_t>(BlueOf(colour)),
                   static_cast<std::uint8_t>(GreenOf(colour)),
                   static_cast<std::uint8_t>(RedOf(colour)), 0};
}
constexpr Colour FromQuad(const RgbQuad& quad) {
    return MakeColour(quad.red, quad.green, quad.blue);
}

}  // namespace screen
