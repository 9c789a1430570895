#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/Colour.h"
#include "image/CxImage.h"

// Small helpers for tests that build pictures pixel by pixel, in top-left-origin coordinates
// as people read a picture.
namespace pictures {

inline screen::CxImage Filled(int width, int height, screen::Colour colour) {
    screen::CxImage image;
    image.Create(width, height, 24, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.SetPixel(x, y, colour);
        }
    }
    return image;
}

/// Sets the pixel at (x, y) counted from the top row.
inline void Put(screen::CxImage& image, int x, int y, screen::Colour colour) {
    image.SetPixel(x, image.Height() - 1 - y, colour);
}

/// The pixel at (x, y) counted from the top row.
inline screen::Colour At(const screen::CxImage& image, int x, int y) {
    return screen::FromQuad(image.PixelColor(x, image.Height() - 1 - y));
}

/// Copies `part` into `image` with its top-left corner at (left, top), clipped.
inline void Paste(screen::CxImage& image, const screen::CxImage& part, int left, int top) {
    for (int y = 0; y < part.Height(); ++y) {
        for (int x = 0; x < part.Width(); ++x) {
            const int tx = left + x;
            const int ty = top + y;
            if (tx >= 0 && ty >= 0 && tx < image.Width() && ty < image.Height()) {
                Put(image, tx, ty, At(part, x, y));
            }
        }
    }
}

/// A picture drawn from text rows: '#' is `ink`, anything else `paper`.
inline screen::CxImage FromRows(const std::vector<std::string>& rows, screen::Colour ink,
                                screen::Colour paper) {
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows[0].size());
    screen::CxImage image = Filled(width, height, paper);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
                Put(image, x, y, ink);
            }
        }
    }
    return image;
}

}  // namespace pictures
