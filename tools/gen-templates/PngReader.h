#pragma once

#include <string>

#include "SpriteImage.h"

namespace gen {

/// Reads an 8-bit, non-interlaced RGB or RGBA PNG (what Chromium's screenshots are) into
/// `image`; alpha is dropped. On failure returns false and says why in `error`.
bool ReadPng(const std::string& path, SpriteImage& image, std::string& error);

}  // namespace gen
