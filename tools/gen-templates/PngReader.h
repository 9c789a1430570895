#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "SpriteImage.h"

namespace gen {

/// Largest width or height of a PNG that is read.
inline constexpr int kMaxPngSide = 8192;
/// Largest picture read, in bytes of RGB pixels (64 MiB); checked from the header before any
/// pixel is allocated.
inline constexpr std::int64_t kMaxPngPixelBytes = std::int64_t{64} << 20;

/// Reads a PNG of any colour type, depth and interlacing into `image` as 8-bit RGB; alpha is
/// dropped. On failure returns false, leaves `image` empty and says why in `error` (which names
/// the file).
bool ReadPng(const std::string& path, SpriteImage& image, std::string& error);

/// The same from the bytes of a PNG file; `error` does not name a file.
bool DecodePng(std::span<const std::uint8_t> bytes, SpriteImage& image, std::string& error);

}  // namespace gen
