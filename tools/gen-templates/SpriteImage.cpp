#include "SpriteImage.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace gen {

namespace {

constexpr int kMaxSide = 8192;

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t Read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

bool ReadBmp24(const std::string& path, SpriteImage& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        error = path + ": not a BMP file";
        return false;
    }
    const std::uint32_t offset = Read32(b, 10);
    const auto width = static_cast<std::int32_t>(Read32(b, 18));
    const auto rawHeight = static_cast<std::int32_t>(Read32(b, 22));
    const std::uint16_t bits = Read16(b, 28);
    const std::uint32_t compression = Read32(b, 30);
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    if (bits != 24 || compression != 0) {
        error = path + ": only uncompressed 24-bit BMP is supported";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = path + ": bad size";
        return false;
    }
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (offset + stride * static_cast<std::size_t>(height) > b.size()) {
        error = path + ": truncated pixel data";
        return false;
    }
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width * height * 3), 0);
    for (int y = 0; y < height; ++y) {
        const int stored = topDown ? y : height - 1 - y;
        const std::size_t row = offset + stride * static_cast<std::size_t>(stored);
        for (int x = 0; x < width; ++x) {
            const std::size_t src = row + static_cast<std::size_t>(x) * 3;
            const std::size_t dst = static_cast<std::size_t>((y * width + x) * 3);
            image.rgb[dst] = b[src + 2];
            image.rgb[dst + 1] = b[src + 1];
            image.rgb[dst + 2] = b[src];
        }
    }
    return true;
}

std::vector<std::uint8_t> EncodeBmp24(const SpriteImage& image) {
    const std::size_t stride = (static_cast<std::size_t>(image.width) * 3 + 3) & ~std::size_t{3};
    const auto body = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(image.height));
    std::vector<std::uint8_t> b;
    b.reserve(54 + body);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + body);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(image.width));
    Put32(b, static_cast<std::uint32_t>(image.height));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, body);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
        }
        for (std::size_t pad = static_cast<std::size_t>(image.width) * 3; pad < stride; ++pad) {
            b.push_back(0);
        }
    }
    return b;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

bool Crop(const SpriteImage& image, int left, int top, int width, int height, SpriteImage& out) {
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > image.width ||
        top + height > image.height) {
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgb.clear();
    out.rgb.reserve(static_cast<std::size_t>(width * height * 3));
    for (int y = top; y < top + height; ++y) {
        const std::uint8_t* row = image.Pixel(left, y);
        out.rgb.insert(out.rgb.end(), row, row + width * 3);
    }
    return true;
}

}  // namespace gen
