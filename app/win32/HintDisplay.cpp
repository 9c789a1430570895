#include "app/win32/HintDisplay.h"

#include "app/win32/BufferDc.h"
#include "screen/GameScreen.h"

namespace app::win32 {

namespace {
constexpr const wchar_t* kClassName = L"ZindleHintDisplay";
constexpr int kSkinBitmap = 156;
constexpr int kMarkBitmap = 158;
constexpr int kEngineClickPointId = 22;
constexpr int kElementCount = 23;
}  // namespace

HintDisplay::HintDisplay(const config::Settings& settings, const screen::GameScreen& screen)
    : settings_(settings),
      screen_(screen),
      background_(GdiPicture::FromResource(kSkinBitmap)),
      mark_(GdiPicture::FromResource(kMarkBitmap)) {
    hintPoints_.fill(kNoPoint);
}

HintDisplay::~HintDisplay() {
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    }
}

bool HintDisplay::Create(HWND parent, int controlId, const RECT& place) {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &HintDisplay::WindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered) {
        return false;
    }
    window_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, place.left,
                                place.top, place.right - place.left, place.bottom - place.top,
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                                ::GetModuleHandleW(nullptr), this);
    return window_ != nullptr;
}

LRESULT CALLBACK HintDisplay::WindowProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* display = reinterpret_cast<HintDisplay*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (display != nullptr) {
        switch (message) {
            case WM_ERASEBKGND: return 1;
            case WM_PAINT: {
                BufferDc buffer(window);
                display->Paint(buffer.Dc(), buffer.ClientRect().right,
                               buffer.ClientRect().bottom);
                return 0;
            }
            case WM_NCDESTROY: display->window_ = nullptr; break;
            default: break;
        }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void HintDisplay::Repaint() {
    if (window_ != nullptr) {
        ::InvalidateRect(window_, nullptr, FALSE);
    }
}

void HintDisplay::SetState(const std::string& state) {
    state_ = state;
    Repaint();
}

void HintDisplay::SetMoves(const std::vector<int>& moves) {
    paintCount_ = 0;
    hintPoints_.fill(kNoPoint);
    if (!moves.empty()) {
        const int first = moves.front();
        if (first == kEngineClickPointId) {
            const auto& snapshot = screen_.GameSnapshot();
            const platform::Rect rect = snapshot ? snapshot->rect : platform::Rect{};
            const platform::Point click = clickPoint_ ? clickPoint_() : kNoPoint;
            hintPoints_[0] = skin::MapClickPoint(rect, click);
        } else {
            hintPoints_[0] = skin::ElementPosition(first);
        }
    }
    // A new point starts its blinking with a drawn mark; the same point keeps the rhythm.
    if (hintPoints_ != previousHintPoints_) {
        blinkPhase_ = false;
    }
    previousHintPoints_ = hintPoints_;
    Repaint();
}

const GdiPicture& HintDisplay::GameThumbnail() {
    const auto& snapshot = screen_.GameSnapshot();
    const std::uint64_t serial = snapshot ? snapshot->serial : 0;
    if (serial != gamePictureSerial_) {
        gamePicture_ = snapshot ? GdiPicture::FromImage(snapshot->image) : GdiPicture();
        gamePictureSerial_ = serial;
    }
    return gamePicture_;
}

void HintDisplay::Paint(HDC dc, int width, int height) {
    background_.Draw(dc, 0, 0, kBackgroundOrigin.x, kBackgroundOrigin.y, width, height);
    if (state_.empty()) {
        return;
    }
    const auto shows = [this](int id) {
        return static_cast<std::size_t>(id) < state_.size() &&
               state_[static_cast<std::size_t>(id)] == 'X';
    };
    const auto drawElement = [this, dc](int id) {
        if (id < 0 || id >= kElementCount) {
            return;
        }
        if (const auto& snapshot = screen_.ElementSnapshot(id)) {
            const platform::Point at = skin::ElementPosition(id);
            GdiPicture::FromImage(*snapshot).DrawTransparent(dc, at.x, at.y);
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
        if (shows(id) && hintPoints_[0] == skin::ElementPosition(id)) {
            drawElement(id);
            shown = true;
        }
    }
    if (!shown) {
        const auto& snapshot = screen_.GameSnapshot();
        if (snapshot) {
            const platform::Size thumb = skin::ThumbnailSize(snapshot->rect);
            GameThumbnail().StretchTransparent(dc, kThumbnailOrigin.x, kThumbnailOrigin.y,
                                               thumb.width, thumb.height);
        }
    }

    for (platform::Point& point : hintPoints_) {
        if (point.x < 0 || point.y < 0) {
            continue;
        }
        if (!blinkPhase_ || !settings_.AlwaysHint) {
            mark_.DrawTransparent(dc, point.x - kMarkOffset, point.y - kMarkOffset);
        }
        if (paintCount_ > kBlinkLimit || !settings_.AlwaysHint) {
            point = kNoPoint;
        }
    }
    ++paintCount_;
    blinkPhase_ = !blinkPhase_;
}

}  // namespace app::win32
