#pragma once

#include <cstddef>
#include <span>

namespace res {

/// One bitmap resource built into the program: its integer id and the bytes of its BMP file.
struct EmbeddedBitmap {
    int id = 0;
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

/// The template pictures (res/templates/<id>.bmp), embedded at build time, in id order.
std::span<const EmbeddedBitmap> EmbeddedTemplates();

}  // namespace res
