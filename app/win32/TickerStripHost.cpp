#include "app/win32/TickerStripHost.h"

#include <string>
#include <string_view>
#include <utility>

#include "app/Commands.h"
#include "ticker/TickerMessages.h"
#include "ticker/TickerSession.h"

namespace app::win32 {

namespace {
constexpr const wchar_t* kStripClass = L"MyStatusBarClass";
/// Timer 1 drives the scroll; timer 2 rebuilds the text once a second.
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT_PTR kSecondTimer = 2;
constexpr UINT kScrollTimerMs = 150;
constexpr UINT kSecondTimerMs = 1000;

COLORREF ToColorref(ticker::Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }
}  // namespace

/// The strip: a child window of the main window over the anchor's place, moving one
/// character every 150 ms while the text does not fit. Lives on the window's thread.
class TickerStripHost::StripWindow {
public:
    explicit StripWindow(ticker::TickerPresentation presentation)
        : session_(std::move(presentation.entries), std::move(presentation.tags),
                   std::move(presentation.now)),
          text_(ToColorref(presentation.textColour)),
          background_(ToColorref(presentation.backgroundColour)),
          status_(std::move(presentation.status)) {}

    ~StripWindow() {
        if (window_ != nullptr) {
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            ::DestroyWindow(window_);
        }
        if (status_) {
            status_->SetState(ticker::TickerState::Ended);
        }
    }

    bool Create(HWND parent, const RECT& place) {
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = &StripWindow::WindowProc;
            windowClass.hInstance = ::GetModuleHandleW(nullptr);
            windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
            windowClass.lpszClassName = kStripClass;
            return ::RegisterClassExW(&windowClass) != 0;
        }();
        if (!registered) {
            return false;
        }
        window_ = ::CreateWindowExW(
            0, kStripClass, L"", WS_CHILD, place.left, place.top, place.right - place.left,
            place.bottom - place.top, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTickerControl)),
            ::GetModuleHandleW(nullptr), this);
        return window_ != nullptr;
    }

    /// The first build: shown when the text is not empty; then both timers start.
    void Begin() {
        const bool shown = session_.Begin();
        if (shown) {
            ::SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
            ::InvalidateRect(window_, nullptr, FALSE);
        }
        ::SetTimer(window_, kScrollTimer, kScrollTimerMs, nullptr);
        ::SetTimer(window_, kSecondTimer, kSecondTimerMs, nullptr);
        if (status_) {
            status_->SetState(shown ? ticker::TickerState::Showing : ticker::TickerState::Idle);
        }
    }

    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* strip = reinterpret_cast<StripWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (strip != nullptr) {
            switch (message) {
                case WM_ERASEBKGND: return 1;
                case WM_PAINT: strip->Paint(); return 0;
                case WM_TIMER:
                    if (wParam == kScrollTimer) {
                        ::InvalidateRect(window, nullptr, FALSE);
                    } else if (wParam == kSecondTimer) {
                        strip->OnSecondTimer();
                    }
                    return 0;
                case WM_NCDESTROY:
                    strip->window_ = nullptr;
                    if (strip->status_) {
                        strip->status_->SetState(ticker::TickerState::Ended);
                    }
                    break;
                default: break;
            }
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    void OnSecondTimer() {
        if (!session_.OnSecondTimer()) {
            // The text became empty: the strip ends; the timers go with the window.
            ::DestroyWindow(window_);
        }
    }

    void Paint() {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window_, &paint);
        RECT client;
        ::GetClientRect(window_, &client);
        HBRUSH brush = ::CreateSolidBrush(background_);
        ::FillRect(dc, &client, brush);
        ::DeleteObject(brush);
        HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        // The file's bytes are narrow characters: one byte, one character, so the scroll index
        // and the width measure count the same things. Drawn as plain text.
        const std::string frame = session_.PaintText([dc, &client](std::string_view text) {
            std::size_t count = 0;
            int used = 0;
            for (const char c : text) {
                SIZE size{};
                ::GetTextExtentPoint32A(dc, &c, 1, &size);
                used += size.cx;
                if (used > client.right) {
                    break;
                }
                ++count;
            }
            return count;
        });
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, text_);
        ::DrawTextA(dc, frame.c_str(), static_cast<int>(frame.size()), &client,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, oldFont);
        ::EndPaint(window_, &paint);
    }

    ticker::TickerSession session_;
    COLORREF text_;
    COLORREF background_;
    std::shared_ptr<ticker::TickerStatus> status_;
    HWND window_ = nullptr;
};

TickerStripHost::TickerStripHost(HWND parent, std::shared_ptr<PostQueue> queue)
    : parent_(parent), queue_(std::move(queue)) {}

TickerStripHost::~TickerStripHost() = default;

RECT TickerStripHost::AnchorPlace(HWND parent) {
    RECT client{};
    ::GetClientRect(parent, &client);
    return {client.right - 75, client.bottom - 17, client.right - 75 + 71, client.bottom - 17 + 14};
}

HWND TickerStripHost::Strip() const { return strip_ ? strip_->Handle() : nullptr; }

void TickerStripHost::Present(ticker::TickerPresentation presentation) {
    std::shared_ptr<ticker::TickerStatus> status = presentation.status;
    std::shared_ptr<TickerStripHost> self = weak_from_this().lock();
    // The presentation is moved into the task; the queue drops it if the window is gone.
    auto task = std::make_shared<ticker::TickerPresentation>(std::move(presentation));
    if (!self || !queue_->Post([self, task] { self->PresentHere(std::move(*task)); })) {
        status->Fail(ticker::kFailedToCreateWindow);
    }
}

void TickerStripHost::PresentHere(ticker::TickerPresentation presentation) {
    const std::shared_ptr<ticker::TickerStatus> status = presentation.status;
    if (status->IsCancelled()) {
        status->SetState(ticker::TickerState::Ended);
        return;
    }
    if (parent_ == nullptr || ::IsWindow(parent_) == FALSE) {
        status->Fail(ticker::kWrongResourceId);
        return;
    }
    const RECT place = AnchorPlace(parent_);
    if (place.right <= place.left || place.bottom <= place.top) {
        status->Fail(ticker::kFailedToGetSize);
        return;
    }
    auto strip = std::make_unique<StripWindow>(std::move(presentation));
    if (!strip->Create(parent_, place)) {
        status->Fail(ticker::kFailedToCreateWindow);
        return;
    }
    strip_ = std::move(strip);
    strip_->Begin();
}

}  // namespace app::win32
