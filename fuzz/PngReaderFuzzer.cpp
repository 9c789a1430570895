// Fuzzes the PNG reader (over libpng): whatever it accepts is an RGB picture within the size
// bound; whatever it refuses leaves an empty picture and a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "PngReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gen::SpriteImage image;
    std::string error;
    if (!gen::DecodePng({data, size}, image, error)) {
        fuzz::Check(!error.empty() && image.width == 0 && image.height == 0 && image.rgb.empty());
        return 0;
    }
    fuzz::Check(error.empty());
    fuzz::Check(image.width > 0 && image.height > 0 && image.width <= gen::kMaxPngSide &&
                image.height <= gen::kMaxPngSide);
    fuzz::Check(image.rgb.size() ==
                static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    fuzz::Check(static_cast<std::int64_t>(image.rgb.size()) <= gen::kMaxPngPixelBytes);
    return 0;
}
