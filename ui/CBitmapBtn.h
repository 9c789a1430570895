#pragma once

#include <QAbstractButton>
#include <QImage>
#include <array>

#include "app/SkinGeometry.h"

namespace ui {

/// Which of its four pictures a bitmap button shows.
using ButtonLook = app::skin::ButtonLook;

/// A push button drawn entirely from four pictures: normal, hover, pressed and disabled. The
/// pointer over it is a pointing hand. It takes no keyboard focus and is not reached with Tab.
class CBitmapBtn : public QAbstractButton {
public:
    explicit CBitmapBtn(QWidget* parent = nullptr);
    ~CBitmapBtn() override;

    /// The look for a button state: pressed first, then hover (which wins over disabled),
    /// then disabled, else normal.
    static ButtonLook ChooseLook(bool selected, bool hover, bool disabled);
    /// Whether the pointer coming over the button lights it: only while the program is active,
    /// and not while the left button is held (a drag from elsewhere passing over it).
    static bool LightsOnEnter(bool programActive, bool leftButtonDown);

    /// Loads the four pictures by bitmap resource id, clears hover and releases the mouse.
    /// It does not repaint; the caller does. A missing bitmap leaves that look empty.
    void SetBitmaps(int normal, int hover, int pressed, int disabled);
    void SetBitmaps(std::array<QImage, 4> pictures);

    /// A dialog's default button starts in its hover look.
    void SetDefaultButtonLook();

    bool IsHover() const { return hover_; }
    ButtonLook CurrentLook() const { return ChooseLook(isDown(), hover_, !isEnabled()); }
    const QImage& Picture(ButtonLook look) const {
        return pictures_[static_cast<std::size_t>(look)];
    }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool hover_ = false;
    std::array<QImage, 4> pictures_;
};

}  // namespace ui
