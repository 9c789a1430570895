#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Desktop.h"

namespace app {

/// A captured picture kept packed, lossless: runs of one colour (most of a game's screen) take
/// four bytes, other pixels a byte in 128 more than their own three. The calibration keeps its
/// captures this way between teaching and the read-back, which unpacks one at a time.
class PackedPicture {
public:
    PackedPicture() = default;
    /// Packs a picture laid out as platform::Image24 says; an empty or malformed one packs to
    /// an empty picture.
    explicit PackedPicture(const platform::Image24& picture);

    /// The picture again, pixel for pixel (rows padded to a multiple of 4 bytes, padding 0).
    platform::Image24 Unpack() const;
    /// The bytes kept for it.
    std::size_t PackedBytes() const { return bytes_.size(); }

private:
    int width_ = 0;
    int height_ = 0;
    /// Blocks: a head byte h < 128 followed by h + 1 pixels as they are; a head h >= 128
    /// followed by one pixel that stands h - 126 times (2 to 129). Pixels are 3 bytes, blue
    /// first, rows bottom-up without their padding.
    std::vector<std::uint8_t> bytes_;
};

}  // namespace app
