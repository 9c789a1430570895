#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

/// An RGB picture, rows from the top, three bytes per pixel in red, green, blue order.
struct SpriteImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* Pixel(int x, int y) const {
        return &rgb[static_cast<std::size_t>((y * width + x) * 3)];
    }
};

/// Reads an uncompressed 24-bit BMP (bottom-up or top-down). On failure returns false and
/// says why in `error`.
bool ReadBmp24(const std::string& path, SpriteImage& image, std::string& error);

/// The bytes of a 24-bit bottom-up BMP with a 40-byte info header and fixed resolution fields,
/// so equal pictures give equal files.
std::vector<std::uint8_t> EncodeBmp24(const SpriteImage& image);

/// Writes EncodeBmp24 to `path`; false with `error` on failure.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
               std::string& error);

/// The part of `image` at (left, top) of the given size; false when it does not lie inside.
bool Crop(const SpriteImage& image, int left, int top, int width, int height, SpriteImage& out);

}  // namespace gen
