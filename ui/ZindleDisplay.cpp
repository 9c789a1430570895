#include "ui/ZindleDisplay.h"

#include <QPainter>

#include "app/SkinGeometry.h"
#include "ui/BitmapResources.h"
#include "ui/CBufferDC.h"

namespace ui {

namespace {
constexpr int kSkinBitmap = 156;
constexpr int kMarkBitmap = 158;
}  // namespace

ZindleDisplay::ZindleDisplay(const config::Settings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), background_(LoadBitmapImage(kSkinBitmap)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    mark_.LoadBitmap(kMarkBitmap);
}

ZindleDisplay::~ZindleDisplay() = default;

platform::Point ZindleDisplay::ElementPosition(int id) { return app::skin::ElementPosition(id); }

QSize ZindleDisplay::ThumbnailSize(const platform::Rect& r) {
    const platform::Size size = app::skin::ThumbnailSize(r);
    return {size.width, size.height};
}

platform::Point ZindleDisplay::MapClickPoint(const platform::Rect& r, platform::Point click) {
    return app::skin::MapClickPoint(r, click);
}

void ZindleDisplay::SetState(const std::string& state) {
    frames_.SetState(state);
    update();
}

void ZindleDisplay::SetMoves(const std::vector<int>& moves) {
    frames_.SetMoves(moves, [this] {
        const platform::Rect rect =
            pictures_ != nullptr ? pictures_->GameSnapshotRect() : platform::Rect{};
        const platform::Point click = clickPoint_ ? clickPoint_() : kNoPoint;
        return MapClickPoint(rect, click);
    });
    update();
}

void ZindleDisplay::paintEvent(QPaintEvent*) {
    CBufferDC dc(*this);
    Paint(dc.Painter(), dc.ClientRect().size());
}

void ZindleDisplay::Paint(QPainter& dc, QSize size) {
    dc.drawImage(QPoint(0, 0), background_,
                 QRect(kBackgroundOrigin.x, kBackgroundOrigin.y, size.width(), size.height()));
    const app::HintFrames::Frame frame = frames_.NextFrame(settings_.AlwaysHint);
    if (frame.backgroundOnly) {
        return;
    }
    if (pictures_ != nullptr) {
        if (frame.element >= 0) {
            const platform::Point at = ElementPosition(frame.element);
            pictures_->ElementSnapshot(frame.element).Draw(dc, at.x, at.y);
        } else {
            const QSize thumb = ThumbnailSize(pictures_->GameSnapshotRect());
            pictures_->GameSnapshot().StretchDraw(dc, kThumbnailOrigin.x, kThumbnailOrigin.y,
                                                  thumb.width(), thumb.height());
        }
    }
    for (const platform::Point& at : frame.marks) {
        mark_.Draw(dc, at.x, at.y);
    }
}

}  // namespace ui
