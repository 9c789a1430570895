#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

#include <memory>

namespace screen {
class CxImage;
}

namespace ui {

/// A picture drawn with pure white (255, 255, 255) transparent, at its own size or stretched.
/// Every other colour, near-white included, is opaque. Holds one image (null when empty);
/// copies share the pixels.
class CTransBmp {
public:
    CTransBmp() = default;
    explicit CTransBmp(QImage image);
    virtual ~CTransBmp();
    CTransBmp(const CTransBmp&) = default;
    CTransBmp& operator=(const CTransBmp&) = default;

    /// Replaces the picture with bitmap resource `id`; false (and empty) when it is missing.
    bool LoadBitmap(int id);
    /// Replaces the picture; the old one is released first.
    void Attach(QImage image);
    /// Replaces the picture with a copy of a captured image; an empty or unreadable image
    /// leaves this empty.
    void Attach(const screen::CxImage& image);
    void DeleteObject() { Attach(QImage()); }

    bool IsEmpty() const { return image_.isNull(); }
    /// Width and height in pixels; 0 x 0 when empty.
    QSize GetSize() const { return image_.isNull() ? QSize(0, 0) : image_.size(); }
    const QImage& Image() const { return image_; }

    /// A one-bit mask of the picture's size: 1 where the picture is pure white.
    QImage CreateMask() const;

    /// Draws the picture at its own size with its top-left corner at (x, y).
    void Draw(QPainter& dc, int x, int y) const;
    /// Draws the whole picture scaled to width x height at (x, y), smoothly scaled; the mask
    /// is scaled without blending, so a white source pixel stays fully transparent and a
    /// non-white one fully opaque.
    void StretchDraw(QPainter& dc, int x, int y, int width, int height) const;

private:
    static QImage Masked(const QImage& colour, const QImage& mask);

    QImage image_;
    // What the draws made of image_, kept until it is replaced: the hint display paints the
    // same pictures on every blink, and masking and smooth scaling cost far more than the
    // drawing itself. Copies share it as they share image_; Attach starts a new one.
    struct Drawn {
        QImage masked;
        QImage stretched;
    };
    std::shared_ptr<Drawn> drawn_ = std::make_shared<Drawn>();
};

/// A captured image (24-bit BGR rows bottom-up, or indexed) as a 32-bit top-down image; null
/// for an empty image.
QImage ToQImage(const screen::CxImage& image);

}  // namespace ui
