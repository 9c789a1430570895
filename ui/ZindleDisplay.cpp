#include "ui/ZindleDisplay.h"

#include <QPainter>
#include "app/SkinGeometry.h"
#include "ui/BitmapResources.h"
#include "ui/CBufferDC.h"

namespace ui {

namespace {
constexpr int kSkinBitmap = 156;
constexpr int kMarkBitmap = 158;
constexpr int kEngineClickPointId = 22;
}  // namespace

ZindleDisplay::ZindleDisplay(const config::Settings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), background_(LoadBitmapImage(kSkinBitmap)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    hintPoints_.fill(kNoPoint);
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
    state_ = state;
    update();
}

void ZindleDisplay::SetMoves(const std::vector<int>& moves) {
    paintCount_ = 0;
    hintPoints_.fill(kNoPoint);
    if (!moves.empty()) {
        const int first = moves.front();
        if (first == kEngineClickPointId) {
            const platform::Rect rect =
                pictures_ != nullptr ? pictures_->GameSnapshotRect() : platform::Rect{};
            const platform::Point click = clickPoint_ ? clickPoint_() : kNoPoint;
            hintPoints_[0] = MapClickPoint(rect, click);
        } else {
            hintPoints_[0] = ElementPosition(first);
        }
    }
    // A new point starts its blinking with a drawn mark; the same point keeps the rhythm.
    if (hintPoints_ != previousHintPoints_) {
        blinkPhase_ = false;
    }
    previousHintPoints_ = hintPoints_;
    update();
}

void ZindleDisplay::paintEvent(QPaintEvent*) {
    CBufferDC dc(*this);
    Paint(dc.Painter(), dc.ClientRect().size());
}

void ZindleDisplay::Paint(QPainter& dc, QSize size) {
    dc.drawImage(QPoint(0, 0), background_,
                 QRect(kBackgroundOrigin.x, kBackgroundOrigin.y, size.width(), size.height()));
    if (state_.empty()) {
        return;
    }
    const auto shows = [this](int id) {
        return static_cast<std::size_t>(id) < state_.size() && state_[static_cast<std::size_t>(id)] == 'X';
    };
    const auto drawElement = [this, &dc](int id) {
        if (pictures_ != nullptr) {
            const platform::Point at = ElementPosition(id);
            pictures_->ElementSnapshot(id).Draw(dc, at.x, at.y);
        }
    };

    bool shown = false;
    for (int id = 12; id <= 14 && !shown; ++id) {
        if (shows(id)) {
            drawElement(id);
            shown = true;
        }
    }
    for (int id = 15; id <= 19 && !shown; ++id) {
        if (shows(id) && hintPoints_[0] == ElementPosition(id)) {
            drawElement(id);
            shown = true;
        }
    }
    if (!shown && pictures_ != nullptr) {
        const QSize thumb = ThumbnailSize(pictures_->GameSnapshotRect());
        pictures_->GameSnapshot().StretchDraw(dc, kThumbnailOrigin.x, kThumbnailOrigin.y,
                                              thumb.width(), thumb.height());
    }

    for (platform::Point& point : hintPoints_) {
        if (point.x < 0 || point.y < 0) {
            continue;
        }
        if (!blinkPhase_ || !settings_.AlwaysHint) {
            mark_.Draw(dc, point.x - kMarkOffset, point.y - kMarkOffset);
        }
        if (paintCount_ > kBlinkLimit || !settings_.AlwaysHint) {
            point = kNoPoint;
        }
    }
    ++paintCount_;
    blinkPhase_ = !blinkPhase_;
}

}  // namespace ui
