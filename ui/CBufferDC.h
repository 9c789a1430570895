#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>

class QWidget;

namespace ui {

/// A paint context with an off-screen buffer, made on the stack in a paint handler: every
/// drawing call goes through Painter() into the buffer, and the destructor copies the whole
/// buffer to the window in one step, so a picture built from several layers never shows
/// half-drawn. Nothing is kept between paints.
class CBufferDC {
public:
    /// `window` is the widget being painted (inside its paintEvent).
    explicit CBufferDC(QWidget& window);
    /// Copies the buffer to the window at the client rectangle's top-left corner.
    virtual ~CBufferDC();
    CBufferDC(const CBufferDC&) = delete;
    CBufferDC& operator=(const CBufferDC&) = delete;

    /// The painter that draws into the buffer.
    QPainter& Painter() { return bufferPainter_; }
    /// The window's client area at construction.
    const QRect& ClientRect() const { return clientRect_; }

private:
    QWidget& window_;
    QRect clientRect_;
    QPixmap buffer_;
    QPainter bufferPainter_;
};

}  // namespace ui
