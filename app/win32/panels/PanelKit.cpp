#include "app/win32/panels/PanelKit.h"

#include <algorithm>
#include <vector>

#include "app/win32/WideText.h"
#include "app/win32/panels/CalibrationWindow.h"

namespace app::win32 {

namespace panel {

namespace {

/// A function of a system DLL that older systems lack; nullptr then.
template <typename Function>
Function Lookup(const wchar_t* module, const char* name) {
    const HMODULE loaded = ::GetModuleHandleW(module);
    return loaded != nullptr
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(loaded, name)))
               : nullptr;
}

std::vector<HWND>& DialogWindows() {
    static std::vector<HWND> windows;
    return windows;
}

}  // namespace

std::wstring Widen(std::string_view utf8) { return app::win32::Widen(utf8); }

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int units = static_cast<int>(std::min<std::size_t>(wide.size(), 1u << 30));
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

int WindowDpi(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto forWindow = Lookup<GetDpiForWindow>(L"user32.dll", "GetDpiForWindow");
    if (forWindow != nullptr && window != nullptr) {
        if (const UINT dpi = forWindow(window); dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

void Fonts::Release() {
    if (ui_ != nullptr) {
        ::DeleteObject(ui_);
    }
    if (fixed_ != nullptr) {
        ::DeleteObject(fixed_);
    }
    ui_ = fixed_ = nullptr;
}

void Fonts::Make(int dpi) {
    Release();
    // The system's message font at this DPI; Segoe UI 9 pt when the system will not say.
    using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi =
        Lookup<ParametersForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW ui{};
    if (forDpi != nullptr &&
        forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
        ui = metrics.lfMessageFont;
    } else {
        ui.lfHeight = -::MulDiv(9, dpi, 72);
        ui.lfWeight = FW_NORMAL;
        ui.lfCharSet = DEFAULT_CHARSET;
        ui.lfQuality = CLEARTYPE_QUALITY;
        ::lstrcpynW(ui.lfFaceName, L"Segoe UI", LF_FACESIZE);
    }
    ui_ = ::CreateFontIndirectW(&ui);
    LOGFONTW fixed{};
    fixed.lfHeight = -::MulDiv(9, dpi, 72);
    fixed.lfWeight = FW_NORMAL;
    fixed.lfCharSet = DEFAULT_CHARSET;
    fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    fixed.lfQuality = CLEARTYPE_QUALITY;
    ::lstrcpynW(fixed.lfFaceName, L"Consolas", LF_FACESIZE);
    fixed_ = ::CreateFontIndirectW(&fixed);
    if (ui_ == nullptr) {
        ui_ = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }
    if (fixed_ == nullptr) {
        fixed_ = static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT));
    }

    lineHeight_ = ::MulDiv(16, dpi, 96);
    if (const HDC screen = ::GetDC(nullptr); screen != nullptr) {
        const HGDIOBJ old = ::SelectObject(screen, ui_);
        TEXTMETRICW text{};
        if (::GetTextMetricsW(screen, &text)) {
            lineHeight_ = text.tmHeight + text.tmExternalLeading;
        }
        ::SelectObject(screen, old);
        ::ReleaseDC(nullptr, screen);
    }
}

HWND MakeControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                 HFONT font, DWORD exStyle) {
    const HWND control = ::CreateWindowExW(
        exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (control != nullptr) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return control;
}

void SetControlText(HWND control, std::string_view utf8) {
    std::wstring wide;
    for (const wchar_t unit : Widen(utf8)) {
        if (unit == L'\n') {
            wide += L'\r';
        }
        wide += unit;
    }
    ::SetWindowTextW(control, wide.c_str());
}

std::string ControlText(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(control, wide.data(), length + 1);
    wide.resize(static_cast<std::size_t>(std::max(copied, 0)));
    std::wstring lines;
    for (const wchar_t unit : wide) {
        if (unit != L'\r') {
            lines += unit;
        }
    }
    return Narrow(lines);
}

int WrappedHeight(HWND window, HFONT font, const std::wstring& text, int width) {
    const HDC dc = ::GetDC(window);
    if (dc == nullptr) {
        return 16;
    }
    const HGDIOBJ old = ::SelectObject(dc, font);
    RECT box{0, 0, std::max(width, 1), 0};
    const wchar_t* shown = text.empty() ? L" " : text.c_str();
    const int height =
        ::DrawTextW(dc, shown, -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return std::max(height, 1);
}

int TextWidth(HWND window, HFONT font, const std::wstring& text) {
    const HDC dc = ::GetDC(window);
    if (dc == nullptr) {
        return 0;
    }
    const HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}

bool RegisterPanelClass(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (::GetClassInfoExW(instance, name, &existing)) {
        return true;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    return ::RegisterClassExW(&windowClass) != 0;
}

void ShowAndRaise(HWND window) {
    if (::IsIconic(window)) {
        ::ShowWindow(window, SW_RESTORE);
    }
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
}

void DestroyPanel(HWND window) {
    RemoveDialogWindow(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
}

void AddDialogWindow(HWND window) {
    std::vector<HWND>& windows = DialogWindows();
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) {
        windows.push_back(window);
    }
}

void RemoveDialogWindow(HWND window) {
    std::vector<HWND>& windows = DialogWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

}  // namespace panel

bool TakeDialogMessage(void* msg) {
    auto* message = static_cast<MSG*>(msg);
    if (message == nullptr) {
        return false;
    }
    // A copy: a message taken here may close a window and change the list.
    const std::vector<HWND> windows = panel::DialogWindows();
    for (const HWND window : windows) {
        if (::IsWindow(window) && ::IsWindowVisible(window) &&
            (message->hwnd == window || ::IsChild(window, message->hwnd)) &&
            ::IsDialogMessageW(window, message)) {
            return true;
        }
    }
    return false;
}

}  // namespace app::win32
