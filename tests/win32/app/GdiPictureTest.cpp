// The Windows front end's pictures drawn with GDI: pure white is transparent and nothing else
// is, the rows come out the right way up, and the embedded bitmaps are there.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/win32/GdiPicture.h"
#include "image/CxImage.h"

namespace {

using app::win32::GdiPicture;

constexpr COLORREF kBackground = RGB(10, 20, 30);

/// A memory device context over a 32-bit surface filled with kBackground.
class Surface {
public:
    Surface(int width, int height) {
        dc_ = ::CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = ::SelectObject(dc_, bitmap_);
        const RECT all{0, 0, width, height};
        HBRUSH brush = ::CreateSolidBrush(kBackground);
        ::FillRect(dc_, &all, brush);
        ::DeleteObject(brush);
    }
    ~Surface() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    COLORREF At(int x, int y) const {
        ::GdiFlush();
        return ::GetPixel(dc_, x, y);
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

/// A 3 x 2 picture: top row white, near-white, red; bottom row blue, white, black.
screen::CxImage TestImage() {
    screen::CxImage image;
    image.Create(3, 2, 24, screen::kCxImageTypeBmp);
    // Stored row 0 is the picture's bottom row.
    image.SetPixel(0, 1, screen::MakeColour(255, 255, 255));
    image.SetPixel(1, 1, screen::MakeColour(254, 255, 255));
    image.SetPixel(2, 1, screen::MakeColour(255, 0, 0));
    image.SetPixel(0, 0, screen::MakeColour(0, 0, 255));
    image.SetPixel(1, 0, screen::MakeColour(255, 255, 255));
    image.SetPixel(2, 0, screen::MakeColour(0, 0, 0));
    return image;
}

TEST(GdiPictureTest, WhiteAloneIsTransparentAndRowsStayTheRightWayUp) {
    const GdiPicture picture = GdiPicture::FromImage(TestImage());
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);
    Surface surface(8, 8);
    picture.DrawTransparent(surface.Dc(), 2, 3);
    EXPECT_EQ(surface.At(2, 3), kBackground);              // white: the background shows
    EXPECT_EQ(surface.At(3, 3), RGB(254, 255, 255));       // near-white is opaque
    EXPECT_EQ(surface.At(4, 3), RGB(255, 0, 0));
    EXPECT_EQ(surface.At(2, 4), RGB(0, 0, 255));
    EXPECT_EQ(surface.At(3, 4), kBackground);
    EXPECT_EQ(surface.At(4, 4), RGB(0, 0, 0));             // black is a colour, not a hole
    EXPECT_EQ(surface.At(5, 3), kBackground);              // nothing beyond the picture
}

TEST(GdiPictureTest, StretchedWhiteStaysFullyTransparent) {
    const GdiPicture picture = GdiPicture::FromImage(TestImage());
    Surface surface(12, 8);
    picture.StretchTransparent(surface.Dc(), 0, 0, 6, 4);
    // Each source pixel covers 2 x 2: none of them blends with the white beside it.
    EXPECT_EQ(surface.At(0, 0), kBackground);
    EXPECT_EQ(surface.At(1, 1), kBackground);
    EXPECT_EQ(surface.At(2, 0), RGB(254, 255, 255));
    EXPECT_EQ(surface.At(5, 1), RGB(255, 0, 0));
    EXPECT_EQ(surface.At(0, 3), RGB(0, 0, 255));
    EXPECT_EQ(surface.At(3, 2), kBackground);
}

TEST(GdiPictureTest, DrawCopiesOnlyThePartInsideThePicture) {
    const GdiPicture picture = GdiPicture::FromImage(TestImage());
    Surface surface(8, 8);
    // From source (1, 1), 4 x 4 asked: only 2 x 1 exists.
    picture.Draw(surface.Dc(), 0, 0, 1, 1, 4, 4);
    EXPECT_EQ(surface.At(0, 0), RGB(255, 255, 255));  // opaque copy: white is drawn
    EXPECT_EQ(surface.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(surface.At(2, 0), kBackground);
    EXPECT_EQ(surface.At(0, 1), kBackground);
    // A source left of the picture moves the destination with it.
    picture.Draw(surface.Dc(), 4, 4, -1, 0, 2, 1);
    EXPECT_EQ(surface.At(4, 4), kBackground);
    EXPECT_EQ(surface.At(5, 4), RGB(255, 255, 255));
}

TEST(GdiPictureTest, EmbeddedBitmapsAreThereAndAMissingOneIsEmpty) {
    const GdiPicture skin = GdiPicture::FromResource(156);
    EXPECT_EQ(skin.Width(), 227);
    EXPECT_EQ(skin.Height(), 328);
    for (const int id : {138, 147, 150, 158, 164}) {
        EXPECT_FALSE(GdiPicture::FromResource(id).IsEmpty()) << id;
    }
    EXPECT_TRUE(GdiPicture::FromResource(157).IsEmpty());
    EXPECT_TRUE(GdiPicture::FromImage(screen::CxImage()).IsEmpty());
    Surface surface(2, 2);
    GdiPicture().DrawTransparent(surface.Dc(), 0, 0);  // an empty picture draws nothing
    EXPECT_EQ(surface.At(0, 0), kBackground);
}

}  // namespace
