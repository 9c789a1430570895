// Fuzzes the image container's BMP reader. What it accepts must be a consistent picture whose
// every pixel can be read, and must come back unchanged through the BMP writer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "image/CxImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    screen::CxImage image;
    if (!image.Decode({data, size})) {
        fuzz::Check(!image.IsValid() && !image.LastError().empty());
        return 0;
    }
    const int bits = image.BitsPerPixel();
    fuzz::Check(bits == 1 || bits == 4 || bits == 8 || bits == 24);
    fuzz::Check(image.Width() > 0 && image.Height() > 0);
    fuzz::Check(static_cast<std::int64_t>(image.Width()) * image.Height() <=
                screen::CxImage::kMaxPixels);
    fuzz::Check(image.Stride() >= (image.Width() * bits + 7) / 8 && image.Stride() % 4 == 0);
    fuzz::Check(image.RowPointer(image.Height() - 1) != nullptr);
    fuzz::Check(image.RowPointer(image.Height()) == nullptr);

    const std::vector<std::uint8_t> encoded = image.EncodeBmp();
    screen::CxImage again;
    fuzz::Check(again.Decode(encoded));
    fuzz::Check(again.Width() == image.Width() && again.Height() == image.Height() &&
                again.BitsPerPixel() == bits);
    // Every pixel for small pictures, the four corners and a diagonal for large ones.
    const bool every = static_cast<std::int64_t>(image.Width()) * image.Height() <= 4096;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const bool corner =
                (x == 0 || x == image.Width() - 1) && (y == 0 || y == image.Height() - 1);
            if (every || corner || x == y) {
                fuzz::Check(image.PixelColor(x, y) == again.PixelColor(x, y));
            }
        }
    }
    // Outside the picture reads the colour of pixel (0, 0).
    fuzz::Check(image.PixelColor(-1, image.Height()) == image.PixelColor(0, 0));
    return 0;
}
