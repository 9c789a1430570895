#pragma once

#include <memory>

#include <windows.h>

#include "app/win32/PostQueue.h"
#include "ticker/TickerWindowHost.h"

namespace app::win32 {

/// The main window as the news ticker's parent: the ticker thread's hand-over is queued to the
/// window's thread, where the strip (a child window over the anchor's place, white on red,
/// drawn with GDI) is made and started. The strip ends itself when its text becomes empty.
class TickerStripHost final : public ticker::TickerWindowHost,
                              public std::enable_shared_from_this<TickerStripHost> {
public:
    /// `parent` is the main window; `queue` runs work on its thread.
    TickerStripHost(HWND parent, std::shared_ptr<PostQueue> queue);
    ~TickerStripHost() override;

    /// Ticker thread: queues the strip's creation to the window's thread and returns.
    void Present(ticker::TickerPresentation presentation) override;

    /// The window's thread: the strip's window while it exists, else nullptr.
    HWND Strip() const;
    /// The anchor's place (control 1010) in the parent's client pixels.
    static RECT AnchorPlace(HWND parent);

private:
    class StripWindow;
    void PresentHere(ticker::TickerPresentation presentation);

    HWND parent_;
    std::shared_ptr<PostQueue> queue_;
    std::unique_ptr<StripWindow> strip_;
};

}  // namespace app::win32
