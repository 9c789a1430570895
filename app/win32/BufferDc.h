#pragma once

#include <windows.h>

namespace app::win32 {

/// A window's paint drawn off screen: between BeginPaint and EndPaint, everything goes into a
/// memory bitmap of the client's size, copied to the window in one BitBlt when this ends, so
/// the window never shows a half-drawn frame. Without the memory bitmap (GDI refused it) the
/// drawing goes to the window directly.
class BufferDc {
public:
    explicit BufferDc(HWND window) : window_(window) {
        target_ = ::BeginPaint(window_, &paint_);
        ::GetClientRect(window_, &client_);
        memory_ = ::CreateCompatibleDC(target_);
        bitmap_ = memory_ != nullptr
                      ? ::CreateCompatibleBitmap(target_, client_.right, client_.bottom)
                      : nullptr;
        if (bitmap_ != nullptr) {
            oldBitmap_ = ::SelectObject(memory_, bitmap_);
        }
    }
    ~BufferDc() {
        if (bitmap_ != nullptr) {
            ::BitBlt(target_, 0, 0, client_.right, client_.bottom, memory_, 0, 0, SRCCOPY);
            ::SelectObject(memory_, oldBitmap_);
            ::DeleteObject(bitmap_);
        }
        if (memory_ != nullptr) {
            ::DeleteDC(memory_);
        }
        ::EndPaint(window_, &paint_);
    }
    BufferDc(const BufferDc&) = delete;
    BufferDc& operator=(const BufferDc&) = delete;

    /// Where to draw.
    HDC Dc() const { return bitmap_ != nullptr ? memory_ : target_; }
    const RECT& ClientRect() const { return client_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC target_ = nullptr;
    RECT client_{};
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

}  // namespace app::win32
