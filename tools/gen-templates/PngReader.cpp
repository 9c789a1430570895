#include "PngReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace gen {

namespace {

constexpr std::size_t kMaxPngBytes = 64u << 20;
constexpr int kMaxSide = 8192;

std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

}  // namespace

bool ReadPng(const std::string& path, gen::SpriteImage& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 8 || b.size() > kMaxPngBytes || !std::equal(kSignature, kSignature + 8, b.begin())) {
        error = path + ": not a PNG file";
        return false;
    }
    std::size_t pos = 8;
    std::vector<std::uint8_t> idat;
    int width = 0;
    int height = 0;
    int channels = 0;
    while (pos + 12 <= b.size()) {
        const std::uint32_t length = Be32(b, pos);
        if (length > b.size() - pos - 12) {
            error = path + ": truncated chunk";
            return false;
        }
        const std::string kind(b.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(pos + 8));
        const std::size_t body = pos + 8;
        if (kind == "IHDR" && length >= 13) {
            width = static_cast<int>(Be32(b, body));
            height = static_cast<int>(Be32(b, body + 4));
            const int depth = b[body + 8];
            const int colour = b[body + 9];
            const int interlace = b[body + 12];
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0 || width <= 0 ||
                height <= 0 || width > kMaxSide || height > kMaxSide) {
                error = path + ": only 8-bit non-interlaced RGB/RGBA PNG is supported";
                return false;
            }
            channels = colour == 2 ? 3 : 4;
        } else if (kind == "IDAT") {
            idat.insert(idat.end(), b.begin() + static_cast<std::ptrdiff_t>(body),
                        b.begin() + static_cast<std::ptrdiff_t>(body + length));
        } else if (kind == "IEND") {
            break;
        }
        pos += 12 + length;
    }
    if (channels == 0) {
        error = path + ": no header";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
        rawSize != raw.size()) {
        error = path + ": bad image data";
        return false;
    }
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    std::vector<std::uint8_t> previous(stride, 0);
    std::vector<std::uint8_t> line(stride);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = &raw[static_cast<std::size_t>(y) * (stride + 1)];
        const int filter = src[0];
        for (std::size_t i = 0; i < stride; ++i) {
            const int left = i >= static_cast<std::size_t>(channels) ? line[i - channels] : 0;
            const int up = previous[i];
            const int upLeft = i >= static_cast<std::size_t>(channels) ? previous[i - channels] : 0;
            int predictor = 0;
            switch (filter) {
            case 0: predictor = 0; break;
            case 1: predictor = left; break;
            case 2: predictor = up; break;
            case 3: predictor = (left + up) / 2; break;
            case 4: predictor = Paeth(left, up, upLeft); break;
            default:
                error = path + ": bad filter";
                return false;
            }
            line[i] = static_cast<std::uint8_t>(src[1 + i] + predictor);
        }
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) * 3 + static_cast<std::size_t>(c)] =
                    line[static_cast<std::size_t>(x * channels + c)];
            }
        }
        previous = line;
    }
    return true;
}


}  // namespace gen
