#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "ticker/TickerSession.h"
#include "ticker/TickerStatus.h"
#include "ticker/TickerWindowHost.h"

namespace ticker {

/// The ticker strip: a child of the main window over the anchor control, white text on red,
/// moving one character every 150 ms while the text does not fit. Lives on the GUI thread,
/// with both timers; destroys itself when the text becomes empty.
class TickerStripWidget : public QWidget {
    Q_OBJECT

public:
    /// Timer 1 drives the scroll; timer 2 rebuilds the text once a second.
    static constexpr int kScrollTimerMs = 150;
    static constexpr int kSecondTimerMs = 1000;

    /// Created hidden; Begin shows it (or keeps it hidden) and starts the timers.
    TickerStripWidget(QWidget* parent, TickerPresentation presentation);
    ~TickerStripWidget() override;

    /// The first build: shown when the text is not empty; then both timers start.
    void Begin();

    const TickerSession& Session() const { return session; }
    const QTimer& ScrollTimer() const { return scrollTimer; }
    const QTimer& SecondTimer() const { return secondTimer; }
    /// How many leading characters of `text` fit the strip's width with its font.
    std::size_t FitCount(std::string_view text) const;

public slots:
    /// Timer 1: repaint the whole strip (the paint moves the scroll on).
    void OnScrollTimer();
    /// Timer 2: rebuild the text; an empty text destroys the strip.
    void OnSecondTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TickerSession session;
    QColor textColour;
    QColor backgroundColour;
    std::shared_ptr<TickerStatus> status;
    QTimer scrollTimer;
    QTimer secondTimer;
    bool ended = false;
};

}  // namespace ticker
