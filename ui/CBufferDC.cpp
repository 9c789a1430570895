#include "ui/CBufferDC.h"

#include <QWidget>

namespace ui {

CBufferDC::CBufferDC(QWidget& window) : window_(window), clientRect_(window.rect()) {
    const qreal ratio = window.devicePixelRatioF();
    buffer_ = QPixmap(clientRect_.size() * ratio);
    buffer_.setDevicePixelRatio(ratio);
    // The buffer starts undefined; the user paints every pixel, starting with a background.
    bufferPainter_.begin(&buffer_);
}

CBufferDC::~CBufferDC() {
    bufferPainter_.end();
    QPainter windowPainter(&window_);
    windowPainter.drawPixmap(clientRect_.topLeft(), buffer_);
}

}  // namespace ui
