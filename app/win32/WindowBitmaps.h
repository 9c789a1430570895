#pragma once

#include <span>

#include "res/EmbeddedTemplates.h"

namespace res {

/// The window's bitmaps (res/bitmaps/<id>.bmp: the skin, the button looks, the hint mark),
/// embedded at build time for the Windows front end, in id order.
std::span<const EmbeddedBitmap> EmbeddedWindowBitmaps();

}  // namespace res
