#include "app/win32/HintDisplay.h"

#include "app/win32/BufferDc.h"
#include "screen/GameScreen.h"

namespace app::win32 {

namespace {
constexpr const wchar_t* kClassName = L"ZindleHintDisplay";
constexpr int kSkinBitmap = 156;
constexpr int kMarkBitmap = 158;
constexpr int kElementCount = 23;
}  // namespace

HintDisplay::HintDisplay(const config::Settings& settings, const screen::GameScreen& screen)
    : settings_(settings),
      screen_(screen),
      background_(GdiPicture::FromResource(kSkinBitmap)),
      mark_(GdiPicture::FromResource(kMarkBitmap)) {}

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
    frames_.SetState(state);
    Repaint();
}

void HintDisplay::SetMoves(const std::vector<int>& moves) {
    frames_.SetMoves(moves, [this] {
        const auto& snapshot = screen_.GameSnapshot();
        const platform::Rect rect = snapshot ? snapshot->rect : platform::Rect{};
        return skin::MapClickPoint(rect, clickPoint_ ? clickPoint_() : skin::kNoPoint);
    });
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
    const HintFrames::Frame frame = frames_.NextFrame(settings_.AlwaysHint);
    if (frame.backgroundOnly) {
        return;
    }
    if (frame.element >= 0 && frame.element < kElementCount) {
        if (const auto& snapshot = screen_.ElementSnapshot(frame.element)) {
            const platform::Point at = skin::ElementPosition(frame.element);
            GdiPicture::FromImage(*snapshot).DrawTransparent(dc, at.x, at.y);
        }
    } else if (const auto& snapshot = screen_.GameSnapshot()) {
        const platform::Size thumb = skin::ThumbnailSize(snapshot->rect);
        GameThumbnail().StretchTransparent(dc, kThumbnailOrigin.x, kThumbnailOrigin.y,
                                           thumb.width, thumb.height);
    }
    for (const platform::Point& at : frame.marks) {
        mark_.DrawTransparent(dc, at.x, at.y);
    }
}

}  // namespace app::win32
