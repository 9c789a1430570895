#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "ticker/TickerWindowHost.h"
#include "ticker/qt/TickerStripWidget.h"

namespace ticker {

/// The anchor control `controlId` among the descendants of `parent`: the widget whose
/// property "controlId" equals it, else the one whose object name is its decimal form.
QWidget* FindTickerAnchor(QWidget* parent, int controlId);

/// The main window as the ticker's parent. Made on the GUI thread and given to
/// StatusBarTicker::Configure; the ticker thread's hand-over is queued to the GUI thread,
/// where the strip is placed over the anchor control and started.
/// The QApplication must outlive the StatusBarTicker.
class QtTickerWindowHost : public TickerWindowHost,
                           public std::enable_shared_from_this<QtTickerWindowHost> {
public:
    explicit QtTickerWindowHost(QWidget* parent);

    /// Ticker thread: queues the strip's creation to the GUI thread and returns.
    void Present(TickerPresentation presentation) override;

    /// GUI thread: the strip while it exists, else nullptr.
    TickerStripWidget* Strip() const { return strip.data(); }

private:
    void PresentOnGuiThread(TickerPresentation presentation);

    QPointer<QWidget> parent;
    QPointer<TickerStripWidget> strip;
};

}  // namespace ticker
