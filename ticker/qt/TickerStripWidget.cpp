#include "ticker/qt/TickerStripWidget.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

namespace ticker {
namespace {

QColor ToQColor(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// The file's bytes are narrow characters: one byte, one character, so the scroll index and
// the width measure count the same things. Drawn as plain text, never as markup.
QString ToDisplayText(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TickerStripWidget::TickerStripWidget(QWidget* parent, TickerPresentation presentation)
    : QWidget(parent),
      session(std::move(presentation.entries), std::move(presentation.tags),
              std::move(presentation.now)),
      textColour(ToQColor(presentation.textColour)),
      backgroundColour(ToQColor(presentation.backgroundColour)),
      status(std::move(presentation.status)) {
    setObjectName(QStringLiteral("MyStatusBarClass"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    hide();
    scrollTimer.setInterval(kScrollTimerMs);
    secondTimer.setInterval(kSecondTimerMs);
    connect(&scrollTimer, &QTimer::timeout, this, &TickerStripWidget::OnScrollTimer);
    connect(&secondTimer, &QTimer::timeout, this, &TickerStripWidget::OnSecondTimer);
}

TickerStripWidget::~TickerStripWidget() {
    if (status) {
        status->SetState(TickerState::Ended);
    }
}

void TickerStripWidget::Begin() {
    const bool shown = session.Begin();
    if (shown) {
        raise();
        show();
        update();
    }
    scrollTimer.start();
    secondTimer.start();
    if (status) {
        status->SetState(shown ? TickerState::Showing : TickerState::Idle);
    }
}

void TickerStripWidget::OnScrollTimer() {
    update();
}

void TickerStripWidget::OnSecondTimer() {
    if (ended) {
        return;
    }
    if (!session.OnSecondTimer()) {
        ended = true;
        scrollTimer.stop();
        secondTimer.stop();
        hide();
        deleteLater();
    }
}

std::size_t TickerStripWidget::FitCount(std::string_view text) const {
    const QFontMetrics metrics(font());
    const int available = contentsRect().width();
    int used = 0;
    std::size_t count = 0;
    for (const char c : text) {
        used += metrics.horizontalAdvance(QChar(static_cast<unsigned char>(c)));
        if (used > available) {
            break;
        }
        ++count;
    }
    return count;
}

void TickerStripWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColour);
    const std::string frame =
        session.PaintText([this](std::string_view text) { return FitCount(text); });
    painter.setClipRect(rect());
    painter.setPen(textColour);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ToDisplayText(frame));
}

}  // namespace ticker
