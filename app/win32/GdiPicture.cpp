#include "app/win32/GdiPicture.h"

#include <cstdint>
#include <span>

#include "app/win32/WindowBitmaps.h"
#include "image/CxImage.h"

namespace app::win32 {

namespace {

constexpr COLORREF kTransparentWhite = RGB(255, 255, 255);

std::uint32_t Pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
           blue;
}

/// Runs `draw` with the picture selected into a memory device context compatible with `dc`.
template <typename Draw>
void WithSourceDc(HDC dc, HBITMAP bitmap, Draw draw) {
    HDC source = ::CreateCompatibleDC(dc);
    if (source == nullptr) {
        return;
    }
    HGDIOBJ old = ::SelectObject(source, bitmap);
    draw(source);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

}  // namespace

GdiPicture::Bitmap::~Bitmap() {
    if (handle != nullptr) {
        ::DeleteObject(handle);
    }
}

GdiPicture GdiPicture::Blank(int width, int height, std::uint32_t*& pixels) {
    pixels = nullptr;
    if (width <= 0 || height <= 0) {
        return {};
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP handle = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (handle == nullptr || bits == nullptr) {
        if (handle != nullptr) {
            ::DeleteObject(handle);
        }
        return {};
    }
    GdiPicture picture;
    picture.bitmap_ = std::make_shared<Bitmap>();
    picture.bitmap_->handle = handle;
    picture.width_ = width;
    picture.height_ = height;
    pixels = static_cast<std::uint32_t*>(bits);
    return picture;
}

GdiPicture GdiPicture::FromResource(int id) {
    for (const res::EmbeddedBitmap& embedded : res::EmbeddedWindowBitmaps()) {
        if (embedded.id != id) {
            continue;
        }
        screen::CxImage image;
        if (!image.Decode(std::span<const std::uint8_t>(embedded.bytes, embedded.size))) {
            return {};
        }
        return FromImage(image);
    }
    return {};
}

GdiPicture GdiPicture::FromImage(const screen::CxImage& image) {
    if (!image.IsValid() || image.Width() <= 0 || image.Height() <= 0) {
        return {};
    }
    const int width = image.Width();
    const int height = image.Height();
    std::uint32_t* pixels = nullptr;
    GdiPicture picture = Blank(width, height, pixels);
    if (pixels == nullptr) {
        return {};
    }
    for (int y = 0; y < height; ++y) {
        // Stored row 0 is the bottom row of the picture.
        const int storedRow = height - 1 - y;
        std::uint32_t* target = pixels + static_cast<std::ptrdiff_t>(y) * width;
        if (image.BitsPerPixel() == 24) {
            const std::uint8_t* source = image.RowPointer(storedRow);
            for (int x = 0; x < width; ++x) {
                target[x] = Pixel(source[3 * x + 2], source[3 * x + 1], source[3 * x]);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const screen::RgbQuad colour = image.PixelColor(x, storedRow);
                target[x] = Pixel(colour.red, colour.green, colour.blue);
            }
        }
    }
    ::GdiFlush();
    return picture;
}

void GdiPicture::Draw(HDC dc, int x, int y, int sourceX, int sourceY, int width,
                      int height) const {
    if (IsEmpty()) {
        return;
    }
    // Clip the source to the picture; the destination moves with it.
    if (sourceX < 0) {
        x -= sourceX;
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        y -= sourceY;
        height += sourceY;
        sourceY = 0;
    }
    if (sourceX + width > width_) {
        width = width_ - sourceX;
    }
    if (sourceY + height > height_) {
        height = height_ - sourceY;
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    WithSourceDc(dc, Handle(), [&](HDC source) {
        ::BitBlt(dc, x, y, width, height, source, sourceX, sourceY, SRCCOPY);
    });
}

void GdiPicture::DrawTransparent(HDC dc, int x, int y) const {
    StretchTransparent(dc, x, y, width_, height_);
}

void GdiPicture::StretchTransparent(HDC dc, int x, int y, int width, int height) const {
    if (IsEmpty() || width <= 0 || height <= 0) {
        return;
    }
    // The colour key is tested per destination pixel on the nearest source pixel, so a white
    // source pixel stays fully transparent and any other fully opaque, scaled or not.
    WithSourceDc(dc, Handle(), [&](HDC source) {
        ::TransparentBlt(dc, x, y, width, height, source, 0, 0, width_, height_,
                         kTransparentWhite);
    });
}

}  // namespace app::win32
