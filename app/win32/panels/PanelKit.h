#pragma once

// What the Coach and calibration windows share: text between UTF-8 and the wide API, the
// window's DPI and its fonts, making a control, and the keyboard navigation's list of windows.
#include <windows.h>

#include <string>
#include <string_view>

namespace app::win32::panel {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

/// The window's DPI (per monitor where the system says it), 96 when it cannot be told.
int WindowDpi(HWND window);
/// `pixels` at 96 DPI, at `dpi`.
inline int Scaled(int pixels, int dpi) { return ::MulDiv(pixels, dpi, 96); }

/// The fonts of one window at one DPI: the message font (Segoe UI 9 pt on a current system)
/// and a fixed-pitch one for aligned columns. Deleted with the object.
class Fonts {
public:
    Fonts() = default;
    ~Fonts() { Release(); }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    /// Makes the fonts anew for `dpi`.
    void Make(int dpi);
    HFONT Ui() const { return ui_; }
    HFONT Fixed() const { return fixed_; }
    /// The height of a line of the UI font, in pixels.
    int LineHeight() const { return lineHeight_; }

private:
    void Release();
    HFONT ui_ = nullptr;
    HFONT fixed_ = nullptr;
    int lineHeight_ = 16;
};

/// A child control with the font set; `id` is its GetDlgItem id.
HWND MakeControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                 HFONT font, DWORD exStyle = 0);
/// Sets a control's text from UTF-8; "\n" becomes the "\r\n" that edit controls break on.
void SetControlText(HWND control, std::string_view utf8);
/// A control's text as UTF-8, "\r\n" read back as "\n".
std::string ControlText(HWND control);
/// The height `text` takes in `font`, wrapped at `width` pixels; at least one line.
int WrappedHeight(HWND window, HFONT font, const std::wstring& text, int width);
/// The width of one line of `text` in `font`.
int TextWidth(HWND window, HFONT font, const std::wstring& text);
/// Registers a window class once per process; false when the system refused it.
bool RegisterPanelClass(const wchar_t* name, WNDPROC procedure, HBRUSH background);

/// A window procedure for a window made with CreateWindowExW(..., panel) where `Panel` has
/// `HWND window` and `LRESULT Handle(UINT, WPARAM, LPARAM)`: the panel is set at WM_NCCREATE
/// and found in GWLP_USERDATA afterwards (cleared by DestroyPanel before the window goes).
template <typename Panel>
LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* panel = static_cast<Panel*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        panel->window = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel));
    }
    auto* panel = reinterpret_cast<Panel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return panel != nullptr ? panel->Handle(message, wParam, lParam)
                            : ::DefWindowProcW(window, message, wParam, lParam);
}

/// The paint messages of a control drawn whole by `paint(HDC)`: no background erase, WM_PAINT
/// and WM_PRINTCLIENT. True with `result` set when `message` was one of them.
template <typename Paint>
bool HandlePaint(HWND window, UINT message, WPARAM wParam, Paint paint, LRESULT& result) {
    switch (message) {
        case WM_ERASEBKGND:
            result = 1;  // the paint covers every pixel
            return true;
        case WM_PAINT: {
            PAINTSTRUCT painting;
            const HDC dc = ::BeginPaint(window, &painting);
            paint(dc);
            ::EndPaint(window, &painting);
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT:
            paint(reinterpret_cast<HDC>(wParam));
            result = 0;
            return true;
        default:
            return false;
    }
}

/// Shows a top-level window restored, raised and active.
void ShowAndRaise(HWND window);
/// Destroys a panel's window: out of the keyboard navigation's list, its procedure cut off
/// from the panel first.
void DestroyPanel(HWND window);

/// The modeless windows whose keyboard navigation TakeDialogMessage does.
void AddDialogWindow(HWND window);
void RemoveDialogWindow(HWND window);

}  // namespace app::win32::panel
