#include "ui/CTransBmp.h"

#include <utility>

#include "image/CxImage.h"
#include "ui/BitmapResources.h"

namespace ui {

namespace {
constexpr QRgb kTransparentWhite = 0xFFFFFFFFu;
}

CTransBmp::CTransBmp(QImage image) { Attach(std::move(image)); }

CTransBmp::~CTransBmp() = default;

bool CTransBmp::LoadBitmap(int id) {
    Attach(LoadBitmapImage(id));
    return !IsEmpty();
}

void CTransBmp::Attach(QImage image) {
    image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    drawn_ = std::make_shared<Drawn>();
}

void CTransBmp::Attach(const screen::CxImage& image) { Attach(ToQImage(image)); }

QImage CTransBmp::CreateMask() const {
    if (image_.isNull()) {
        return QImage();
    }
    // MaskInColor: pixels of the colour become 1.
    return image_.createMaskFromColor(kTransparentWhite, Qt::MaskInColor);
}

QImage CTransBmp::Masked(const QImage& colour, const QImage& mask) {
    QImage out = colour.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (mask.pixelIndex(x, y) == 1) {
                row[x] = 0;
            }
        }
    }
    return out;
}

void CTransBmp::Draw(QPainter& dc, int x, int y) const {
    if (image_.isNull()) {
        return;
    }
    if (drawn_->masked.isNull()) {
        drawn_->masked = Masked(image_, CreateMask());
    }
    dc.drawImage(x, y, drawn_->masked);
}

void CTransBmp::StretchDraw(QPainter& dc, int x, int y, int width, int height) const {
    if (image_.isNull() || width <= 0 || height <= 0) {
        return;
    }
    QImage& stretched = drawn_->stretched;
    if (stretched.size() != QSize(width, height)) {
        const QImage colour =
            image_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage mask =
            CreateMask().scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        stretched = Masked(colour, mask);
    }
    dc.drawImage(x, y, stretched);
}

QImage ToQImage(const screen::CxImage& image) {
    if (!image.IsValid() || image.Width() <= 0 || image.Height() <= 0) {
        return QImage();
    }
    const int width = image.Width();
    const int height = image.Height();
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Stored row 0 is the bottom row of the picture.
        const int storedRow = height - 1 - y;
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (image.BitsPerPixel() == 24) {
            const std::uint8_t* source = image.RowPointer(storedRow);
            for (int x = 0; x < width; ++x) {
                target[x] = qRgb(source[3 * x + 2], source[3 * x + 1], source[3 * x]);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const screen::RgbQuad colour = image.PixelColor(x, storedRow);
                target[x] = qRgb(colour.red, colour.green, colour.blue);
            }
        }
    }
    return out;
}

}  // namespace ui
