#include "app/win32/BitmapButton.h"

namespace app::win32 {

namespace {
constexpr const wchar_t* kClassName = L"ZindleBitmapButton";

bool RegisterButtonClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // IDC_HAND
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    return registered;
}
}  // namespace

BitmapButton::~BitmapButton() {
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    }
}

bool BitmapButton::Create(HWND parent, int controlId, const wchar_t* text, const RECT& place) {
    if (!RegisterButtonClass(&BitmapButton::WindowProc)) {
        return false;
    }
    controlId_ = controlId;
    window_ = ::CreateWindowExW(
        0, kClassName, text, WS_CHILD | WS_VISIBLE, place.left, place.top,
        place.right - place.left, place.bottom - place.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), ::GetModuleHandleW(nullptr),
        this);
    return window_ != nullptr;
}

void BitmapButton::SetBitmaps(int normal, int hover, int pressed, int disabled) {
    pictures_ = {GdiPicture::FromResource(normal), GdiPicture::FromResource(hover),
                 GdiPicture::FromResource(pressed), GdiPicture::FromResource(disabled)};
    hover_ = false;
    if (window_ != nullptr && ::GetCapture() == window_) {
        ::ReleaseCapture();
    }
    if (window_ != nullptr) {
        ::InvalidateRect(window_, nullptr, FALSE);
    }
}

void BitmapButton::SetDefaultButtonLook() { SetHover(true); }

void BitmapButton::SetText(const std::wstring& text) {
    if (window_ != nullptr) {
        ::SetWindowTextW(window_, text.c_str());
    }
}

void BitmapButton::Enable(bool enabled) {
    if (window_ != nullptr && IsEnabled() != enabled) {
        ::EnableWindow(window_, enabled ? TRUE : FALSE);
        ::InvalidateRect(window_, nullptr, FALSE);
    }
}

bool BitmapButton::IsEnabled() const {
    return window_ != nullptr && ::IsWindowEnabled(window_) != FALSE;
}

void BitmapButton::MoveBy(int dy) {
    const RECT place = Place();
    ::SetWindowPos(window_, nullptr, place.left, place.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT BitmapButton::Place() const {
    RECT place{};
    if (window_ == nullptr) {
        return place;
    }
    ::GetWindowRect(window_, &place);
    ::MapWindowPoints(nullptr, ::GetParent(window_), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

ButtonLook BitmapButton::CurrentLook() const {
    return skin::ChooseLook(pressed_, hover_, !IsEnabled());
}

void BitmapButton::SetHover(bool hover) {
    if (hover_ != hover) {
        hover_ = hover;
        if (window_ != nullptr) {
            ::InvalidateRect(window_, nullptr, FALSE);
        }
    }
}

LRESULT CALLBACK BitmapButton::WindowProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* button = static_cast<BitmapButton*>(create->lpCreateParams);
        button->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(button));
    }
    auto* button = reinterpret_cast<BitmapButton*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (button == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return button->OnMessage(message, wParam, lParam);
}

LRESULT BitmapButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE:
            // A press on the button activates the main window but never focuses the button.
            return MA_ACTIVATE;
        case WM_MOUSEMOVE: {
            if (!tracking_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
                tracking_ = ::TrackMouseEvent(&track) != FALSE;
            }
            // The pointer lights the button only while the program is active, and not while
            // the left button is held from a drag that started elsewhere.
            const bool active = ::GetActiveWindow() != nullptr;
            const bool dragging = (wParam & MK_LBUTTON) != 0 && ::GetCapture() != window_;
            if (!hover_ && active && !dragging) {
                SetHover(true);
            }
            if (::GetCapture() == window_) {
                RECT client;
                ::GetClientRect(window_, &client);
                const POINT at{static_cast<short>(LOWORD(lParam)),
                               static_cast<short>(HIWORD(lParam))};
                const bool inside = ::PtInRect(&client, at) != FALSE;
                if (pressed_ != inside) {
                    pressed_ = inside;
                    ::InvalidateRect(window_, nullptr, FALSE);
                }
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            tracking_ = false;
            SetHover(false);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ::SetCapture(window_);
            pressed_ = true;
            ::InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP: {
            const bool click = pressed_ && ::GetCapture() == window_;
            pressed_ = false;
            if (::GetCapture() == window_) {
                ::ReleaseCapture();
            }
            ::InvalidateRect(window_, nullptr, FALSE);
            if (click && IsEnabled()) {
                ::SendMessageW(::GetParent(window_), WM_COMMAND,
                               MAKEWPARAM(controlId_, BN_CLICKED),
                               reinterpret_cast<LPARAM>(window_));
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (pressed_) {
                pressed_ = false;
                ::InvalidateRect(window_, nullptr, FALSE);
            }
            return 0;
        case WM_ENABLE: ::InvalidateRect(window_, nullptr, FALSE); return 0;
        case WM_NCDESTROY: {
            const LRESULT result = ::DefWindowProcW(window_, message, wParam, lParam);
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            return result;
        }
        default: return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void BitmapButton::Paint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window_, &paint);
    RECT client;
    ::GetClientRect(window_, &client);
    const GdiPicture& picture = pictures_[static_cast<std::size_t>(CurrentLook())];
    if (picture.IsEmpty()) {
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    } else {
        // Unscaled, from the top-left corner, as large as the button.
        picture.Draw(dc, 0, 0, 0, 0, client.right, client.bottom);
    }
    ::EndPaint(window_, &paint);
}

}  // namespace app::win32
