#include "ui/CBitmapBtn.h"

#include <QApplication>
#include <QPainter>
#include <utility>

#include "ui/BitmapResources.h"

namespace ui {

CBitmapBtn::CBitmapBtn(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
}

CBitmapBtn::~CBitmapBtn() = default;

ButtonLook CBitmapBtn::ChooseLook(bool selected, bool hover, bool disabled) {
    return app::skin::ChooseLook(selected, hover, disabled);
}

void CBitmapBtn::SetBitmaps(int normal, int hover, int pressed, int disabled) {
    SetBitmaps({LoadBitmapImage(normal), LoadBitmapImage(hover), LoadBitmapImage(pressed),
                LoadBitmapImage(disabled)});
}

void CBitmapBtn::SetBitmaps(std::array<QImage, 4> pictures) {
    pictures_ = std::move(pictures);
    hover_ = false;
    if (QWidget::mouseGrabber() == this) {
        releaseMouse();
    }
}

void CBitmapBtn::SetDefaultButtonLook() { hover_ = true; }

QSize CBitmapBtn::sizeHint() const {
    const QImage& normal = Picture(ButtonLook::Normal);
    return normal.isNull() ? QSize(96, 31) : normal.size();
}

void CBitmapBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& picture = Picture(CurrentLook());
    if (!picture.isNull()) {
        // Unscaled, from the top-left corner, as large as the button.
        painter.drawImage(QPoint(0, 0), picture, QRect(QPoint(0, 0), size()));
    }
}

bool CBitmapBtn::LightsOnEnter(bool programActive, bool leftButtonDown) {
    return programActive && !leftButtonDown;
}

void CBitmapBtn::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (!hover_ && LightsOnEnter(QApplication::activeWindow() != nullptr,
                                 QApplication::mouseButtons().testFlag(Qt::LeftButton))) {
        hover_ = true;
        update();
    }
}

void CBitmapBtn::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (hover_) {
        hover_ = false;
        update();
    }
}

void CBitmapBtn::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    hover_ = false;
    update();
}

}  // namespace ui
