#pragma once

#include <cstdint>
#include <memory>

#include <windows.h>

namespace screen {
class CxImage;
}

namespace app::win32 {

/// A picture as a 32-bit top-down DIB section, drawn with GDI. Pure white (255, 255, 255) is
/// transparent when drawn with DrawTransparent or StretchTransparent; every other colour,
/// near-white included, is opaque. Copies share the bitmap; the last one deletes it.
class GdiPicture {
public:
    GdiPicture() = default;

    /// Bitmap resource `id` (res/bitmaps/<id>.bmp, built into the program); empty when there
    /// is no such bitmap or its bytes do not decode.
    static GdiPicture FromResource(int id);
    /// A copy of a captured image; empty for an empty or unreadable image.
    static GdiPicture FromImage(const screen::CxImage& image);

    bool IsEmpty() const { return !bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    HBITMAP Handle() const { return bitmap_ ? bitmap_->handle : nullptr; }

    /// Copies the part of the picture from (sourceX, sourceY) of width x height to (x, y);
    /// what lies outside the picture is left as it was.
    void Draw(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) const;
    /// The whole picture, white left out, at its own size at (x, y).
    void DrawTransparent(HDC dc, int x, int y) const;
    /// The whole picture scaled to width x height at (x, y), white left out.
    void StretchTransparent(HDC dc, int x, int y, int width, int height) const;

private:
    struct Bitmap {
        HBITMAP handle = nullptr;
        ~Bitmap();
    };
    /// A blank picture of the size with its pixels to fill in; empty when GDI refuses.
    static GdiPicture Blank(int width, int height, std::uint32_t*& pixels);

    std::shared_ptr<Bitmap> bitmap_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace app::win32
