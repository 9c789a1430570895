#include "ui/CSkinDialog.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/SkinGeometry.h"
#include "ui/BitmapResources.h"

namespace ui {

namespace {

using app::skin::kAutoPlayIdleLook;
using app::skin::kAutoPlayRunningLook;
using app::skin::kCollapseLook;
using app::skin::kExpandLook;
using app::skin::kPlayHintLook;
using app::skin::kShowHintLook;

void SetLook(CBitmapBtn& button, const app::skin::LookIds& ids) {
    button.SetBitmaps(ids[0], ids[1], ids[2], ids[3]);
}

}  // namespace

/// The client area: paints through its dialog and reports its size changes. It never erases
/// its background: the skin covers it whole.
class CSkinDialog::SkinSurface : public QWidget {
public:
    explicit SkinSurface(CSkinDialog& owner) : QWidget(&owner), owner_(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // A window of its own, as a dialog's client area is: the desktop can then tell its
        // size apart from the menu bar's.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        owner_.PaintClient(painter);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        owner_.OnClientResize(event->size().width(), event->size().height());
    }

private:
    CSkinDialog& owner_;
};

CSkinDialog::CSkinDialog(int skinBitmapId, QWidget* parent)
    : QDialog(parent), skin_(LoadBitmapImage(skinBitmapId)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The dialog is as large as its menu bar and client, and the user cannot resize it.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    client_ = new SkinSurface(*this);
    const QSize skinSize = skin_.isNull() ? QSize(227, 328) : skin_.size();
    client_->setFixedSize(skinSize);
    layout_->addWidget(client_);
    for (CBitmapBtn* button :
         {&autoPlayButton_, &playHintButton_, &showHintButton_, &collapseButton_}) {
        button->setParent(client_);
    }
    OnClientResize(skinSize.width(), skinSize.height());
}

CSkinDialog::~CSkinDialog() {
    // The buttons are members: take them out of the widget tree before Qt deletes children.
    for (CBitmapBtn* button :
         {&autoPlayButton_, &playHintButton_, &showHintButton_, &collapseButton_}) {
        button->setParent(nullptr);
    }
}

std::array<platform::Rect, CSkinDialog::kTextSlots> CSkinDialog::TextRects(int w, int h) {
    return app::skin::TextRects(w, h);
}

void CSkinDialog::InitSkinDialog() {
    expanded_ = true;
    OnClientResize(client_->width(), client_->height());
    SetLook(autoPlayButton_, kAutoPlayIdleLook);
    SetLook(playHintButton_, kPlayHintLook);
    SetLook(showHintButton_, kShowHintLook);
    SetLook(collapseButton_, kCollapseLook);
}

bool CSkinDialog::SetText(unsigned slot, const std::string& text, bool invalidate) {
    if (slot >= kTextSlots) {
        return false;
    }
    texts_[slot] = text;
    if (invalidate) {
        client_->update(ToQRect(textRects_[slot]));
    }
    return true;
}

void CSkinDialog::SetAutoPlayLook(bool running) {
    SetLook(autoPlayButton_, running ? kAutoPlayRunningLook : kAutoPlayIdleLook);
    showHintButton_.setEnabled(!running && expanded_);
    playHintButton_.setEnabled(!running);
    update();
    client_->update();
    autoPlayButton_.update();
}

void CSkinDialog::SetCollapseLook(bool expanded) {
    SetLook(collapseButton_, expanded ? kCollapseLook : kExpandLook);
    update();
    client_->update();
    collapseButton_.update();
}

QWidget* CSkinDialog::Client() const { return client_; }

void CSkinDialog::ResizeClient(int width, int height) {
    client_->setFixedSize(width, height);
    // A hidden window gets its resize event only when shown; the texts follow at once.
    OnClientResize(width, height);
}

void CSkinDialog::OnClientResize(int width, int height) {
    // Minimising reports a zero height: keep the rectangles as they were.
    if (height <= 0) {
        return;
    }
    textRects_ = TextRects(width, height);
}

void CSkinDialog::PaintClient(QPainter& painter) {
    const QRect client = client_->rect();
    const int sourceTop = expanded_ ? 0 : collapseOffset_;
    // Beyond the skin's edge (a client enlarged for a dense screen) stays black.
    painter.fillRect(client, Qt::black);
    painter.drawImage(QPoint(0, 0), skin_, QRect(0, sourceTop, client.width(), client.height()));

    if (!fontMade_) {
        // Arial 10 points at a fixed 96 pixels per inch: 13 pixels high, normal weight.
        textFont_ = QFont(QStringLiteral("Arial"));
        textFont_.setPixelSize(13);
        textFont_.setWeight(QFont::Normal);
        fontMade_ = true;
    }
    painter.setFont(textFont_);
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    for (unsigned slot = 0; slot < kTextSlots; ++slot) {
        painter.setPen(slot < 2 ? Qt::white : Qt::black);
        painter.drawText(ToQRect(textRects_[slot]), kFlags, QString::fromStdString(texts_[slot]));
    }
}

}  // namespace ui
