#include "platform/win32/Win32Desktop.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <dwmapi.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::win32 {

namespace {

HWND ToHandle(WindowId window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

WindowId ToId(HWND window) {
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
}

/// A live window, or null: every query answers "none" for a window that has gone.
HWND Live(WindowId window) {
    const HWND handle = ToHandle(window);
    return window != kNoWindow && ::IsWindow(handle) ? handle : nullptr;
}

/// Functions of newer systems, looked up at run time so that the program still starts where
/// they are missing.
template <typename Function>
Function Lookup(const wchar_t* module, const char* name) {
    HMODULE handle = ::GetModuleHandleW(module);
    if (handle == nullptr) {
        handle = ::LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    if (handle == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(handle, name)));
}

/// The invisible part of a window's frame: how far its window rectangle reaches beyond the
/// visible frame on each side. Zero where the desktop window manager gives no frame bounds.
RECT InvisibleBorders(HWND window) {
    RECT borders{0, 0, 0, 0};
    RECT windowRect{};
    RECT frame{};
    if (!::GetWindowRect(window, &windowRect) ||
        FAILED(::DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame,
                                       sizeof(frame)))) {
        return borders;
    }
    // A frame that does not lie inside the window rectangle is not trusted.
    if (frame.left < windowRect.left || frame.top < windowRect.top ||
        frame.right > windowRect.right || frame.bottom > windowRect.bottom) {
        return borders;
    }
    borders.left = frame.left - windowRect.left;
    borders.top = frame.top - windowRect.top;
    borders.right = windowRect.right - frame.right;
    borders.bottom = windowRect.bottom - frame.bottom;
    return borders;
}

bool ClassIs(HWND window, const wchar_t* name) {
    wchar_t buffer[64];
    const int length = ::GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
    return length > 0 && std::wcscmp(buffer, name) == 0;
}

struct EnumState {
    std::vector<WindowId>* windows;
    std::size_t limit;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM state) {
    auto* collected = reinterpret_cast<EnumState*>(state);
    if (collected->windows->size() >= collected->limit) {
        return FALSE;
    }
    collected->windows->push_back(ToId(window));
    return TRUE;
}

void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof(INPUT));
}

}  // namespace

DpiAwareness EnableDpiAwareness() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    using SetProcessAwareness = HRESULT(WINAPI*)(int);
    using SetAware = BOOL(WINAPI*)();
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _PER_MONITOR_AWARE, as the system
    // defines them: small negative handle values.
    const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-4));
    const auto perMonitor = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-3));
    constexpr int kProcessPerMonitorDpiAware = 2;

    if (const auto setContext = Lookup<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        if (setContext(perMonitorV2)) {
            return DpiAwareness::PerMonitorV2;
        }
        if (::GetLastError() == ERROR_ACCESS_DENIED) {
            // Already set, by a manifest or an earlier call: the level it has stands.
            return DpiAwareness::PerMonitor;
        }
        if (setContext(perMonitor)) {
            return DpiAwareness::PerMonitor;
        }
    }
    if (const auto setAwareness =
            Lookup<SetProcessAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
        const HRESULT result = setAwareness(kProcessPerMonitorDpiAware);
        if (SUCCEEDED(result) || result == E_ACCESSDENIED) {
            return DpiAwareness::PerMonitor;
        }
    }
    if (const auto setAware = Lookup<SetAware>(L"user32.dll", "SetProcessDPIAware")) {
        if (setAware()) {
            return DpiAwareness::System;
        }
    }
    return DpiAwareness::Unaware;
}

int NormalisedCoordinate(int offset, int extent) {
    if (extent <= 0) {
        return 0;
    }
    const long long clamped = std::clamp(offset, 0, extent - 1);
    const long long coordinate = (clamped * 65536 + extent - 1) / extent;
    return static_cast<int>(std::min<long long>(coordinate, 65535));
}

std::string ToUtf8(const wchar_t* text, std::size_t length) {
    if (length == 0) {
        return {};
    }
    const int units = static_cast<int>(std::min<std::size_t>(length, 1u << 30));
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string result(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, units, result.data(), bytes, nullptr, nullptr);
    return result;
}

Win32Desktop::Win32Desktop() = default;
Win32Desktop::~Win32Desktop() = default;

void Win32Desktop::Remember(const char* call) const {
    lastError_ = std::string(call) + ": error " + std::to_string(::GetLastError());
}

std::vector<WindowId> Win32Desktop::TopLevelWindows() const {
    std::vector<WindowId> windows;
    EnumState state{&windows, kMaxWindows};
    if (!::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&state)) &&
        windows.size() < kMaxWindows) {
        Remember("EnumWindows");
    }
    return windows;
}

bool Win32Desktop::IsWindow(WindowId window) const { return Live(window) != nullptr; }

bool Win32Desktop::IsVisible(WindowId window) const {
    const HWND handle = Live(window);
    return handle != nullptr && ::IsWindowVisible(handle);
}

bool Win32Desktop::IsMinimised(WindowId window) const {
    const HWND handle = Live(window);
    return handle != nullptr && ::IsIconic(handle);
}

std::string Win32Desktop::ClassName(WindowId window) const {
    const HWND handle = Live(window);
    if (handle == nullptr) {
        return {};
    }
    // Class names are at most 256 characters.
    wchar_t buffer[257];
    const int length = ::GetClassNameW(handle, buffer, static_cast<int>(std::size(buffer)));
    return length > 0 ? ToUtf8(buffer, static_cast<std::size_t>(length)) : std::string();
}

std::string Win32Desktop::InstanceName(WindowId) const { return {}; }

std::string Win32Desktop::Title(WindowId window) const {
    const HWND handle = Live(window);
    if (handle == nullptr) {
        return {};
    }
    // For another process's window GetWindowTextW reads the stored caption without sending it
    // a message, so a hung program cannot hang the caller.
    const int length = std::min(::GetWindowTextLengthW(handle), kMaxTextUnits);
    if (length <= 0) {
        return {};
    }
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(handle, buffer.data(), length + 1);
    return copied > 0 ? ToUtf8(buffer.data(), static_cast<std::size_t>(copied)) : std::string();
}

WindowKind Win32Desktop::Kind(WindowId window) const {
    const HWND handle = Live(window);
    if (handle == nullptr) {
        return WindowKind::Other;
    }
    const LONG_PTR style = ::GetWindowLongPtrW(handle, GWL_STYLE);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(handle, GWL_EXSTYLE);
    if ((style & WS_CHILD) != 0) {
        return WindowKind::Other;
    }
    // Tool windows (palettes, the shell's floating bars) and windows that never take the
    // focus (notifications, on-screen keyboards) cannot show a game; an application window
    // that asks for a taskbar button is one whatever else it says.
    if ((exStyle & WS_EX_APPWINDOW) == 0 &&
        ((exStyle & WS_EX_TOOLWINDOW) != 0 || (exStyle & WS_EX_NOACTIVATE) != 0)) {
        return WindowKind::Other;
    }
    // Menus and tooltips.
    if (ClassIs(handle, L"#32768") || ClassIs(handle, L"tooltips_class32")) {
        return WindowKind::Other;
    }
    if (ClassIs(handle, L"#32770")) {
        return WindowKind::Dialog;
    }
    return WindowKind::Normal;
}

std::optional<Rect> Win32Desktop::OuterRect(WindowId window) const {
    const HWND handle = Live(window);
    RECT rect{};
    if (handle == nullptr || !::GetWindowRect(handle, &rect)) {
        return std::nullopt;
    }
    const RECT borders = InvisibleBorders(handle);
    return Rect{rect.left + borders.left, rect.top + borders.top, rect.right - borders.right,
                rect.bottom - borders.bottom};
}

std::optional<Point> Win32Desktop::ClientOrigin(WindowId window) const {
    const HWND handle = Live(window);
    POINT origin{0, 0};
    if (handle == nullptr || !::ClientToScreen(handle, &origin)) {
        return std::nullopt;
    }
    return Point{origin.x, origin.y};
}

WindowId Win32Desktop::Parent(WindowId window) const {
    const HWND handle = Live(window);
    if (handle == nullptr) {
        return kNoWindow;
    }
    const HWND parent = ::GetAncestor(handle, GA_PARENT);
    return parent != nullptr ? ToId(parent) : DesktopWindow();
}

WindowId Win32Desktop::DesktopWindow() const { return ToId(::GetDesktopWindow()); }

WindowId Win32Desktop::WindowAt(Point screen) const {
    return ToId(::WindowFromPoint(POINT{screen.x, screen.y}));
}

std::vector<WindowId> Win32Desktop::Descendants(WindowId window) const {
    std::vector<WindowId> windows;
    const HWND handle = Live(window);
    if (handle == nullptr) {
        return windows;
    }
    EnumState state{&windows, kMaxWindows};
    ::EnumChildWindows(handle, CollectWindow, reinterpret_cast<LPARAM>(&state));
    return windows;
}

WindowId Win32Desktop::Foreground() const { return ToId(::GetForegroundWindow()); }

bool Win32Desktop::BringToFront(WindowId window) {
    const HWND handle = Live(window);
    if (handle == nullptr) {
        return false;
    }
    if (::IsIconic(handle)) {
        ::ShowWindow(handle, SW_RESTORE);
    }
    // The system may refuse to hand over the foreground (it flashes the taskbar button
    // instead); the caller sees that in Foreground().
    if (!::SetForegroundWindow(handle)) {
        Remember("SetForegroundWindow");
    }
    return true;
}

bool Win32Desktop::MoveWindow(WindowId window, const Rect& outer) {
    const HWND handle = Live(window);
    if (handle == nullptr) {
        return false;
    }
    const RECT borders = InvisibleBorders(handle);
    if (!::SetWindowPos(handle, nullptr, outer.left - borders.left, outer.top - borders.top,
                        outer.Width() + borders.left + borders.right,
                        outer.Height() + borders.top + borders.bottom,
                        SWP_NOZORDER | SWP_NOACTIVATE)) {
        Remember("SetWindowPos");
        return ::IsWindow(handle) != FALSE;
    }
    return true;
}

bool Win32Desktop::IsOwnWindow(WindowId window) const {
    const std::optional<long> process = ProcessOf(window);
    return process && static_cast<DWORD>(*process) == ::GetCurrentProcessId();
}

std::optional<long> Win32Desktop::ProcessOf(WindowId window) const {
    const HWND handle = Live(window);
    DWORD process = 0;
    if (handle == nullptr || ::GetWindowThreadProcessId(handle, &process) == 0) {
        return std::nullopt;
    }
    return static_cast<long>(process);
}

bool Win32Desktop::Capture(Point topLeft, int width, int height, Image24& out) const {
    out = Image24{};
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        lastError_ = "Capture: no picture of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels";
        return false;
    }
    const int stride = (width * 3 + 3) & ~3;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows bottom-up, as Image24 keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    const HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) {
        Remember("GetDC");
        return false;
    }
    const HDC memory = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP section =
        memory != nullptr ? ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                          : nullptr;
    bool ok = false;
    if (section == nullptr || bits == nullptr) {
        Remember(memory == nullptr ? "CreateCompatibleDC" : "CreateDIBSection");
    } else {
        // Pixels off the virtual screen stay black: a fresh section is zeroed, and only the
        // part on the screen is copied.
        const HGDIOBJ old = ::SelectObject(memory, section);
        const int screenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int screenTop = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        const int screenRight = screenLeft + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        const int screenBottom = screenTop + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
        const int left = std::max(topLeft.x, screenLeft);
        const int top = std::max(topLeft.y, screenTop);
        const int right = std::min(topLeft.x + width, screenRight);
        const int bottom = std::min(topLeft.y + height, screenBottom);
        ok = true;
        if (left < right && top < bottom) {
            ok = ::BitBlt(memory, left - topLeft.x, top - topLeft.y, right - left, bottom - top,
                          screen, left, top, SRCCOPY | CAPTUREBLT) != FALSE;
            if (!ok) {
                Remember("BitBlt");
            }
        }
        ::GdiFlush();
        if (ok) {
            out.width = width;
            out.height = height;
            out.stride = stride;
            const auto* first = static_cast<const std::uint8_t*>(bits);
            out.bits.assign(first, first + static_cast<std::size_t>(stride) * height);
        }
        ::SelectObject(memory, old);
    }
    if (section != nullptr) {
        ::DeleteObject(section);
    }
    if (memory != nullptr) {
        ::DeleteDC(memory);
    }
    ::ReleaseDC(nullptr, screen);
    return ok;
}

void Win32Desktop::MovePointer(Point screen) {
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK,
              NormalisedCoordinate(screen.x - left, width),
              NormalisedCoordinate(screen.y - top, height));
}

void Win32Desktop::SendButton(MouseButton button, bool down) {
    switch (button) {
        case MouseButton::Left:
            SendMouse(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
            break;
        case MouseButton::Right:
            SendMouse(down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
            break;
        case MouseButton::Middle:
            SendMouse(down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP);
            break;
    }
}

void Win32Desktop::SendKey(Key key, bool down) {
    const WORD virtualKey = key == Key::Control ? VK_CONTROL : static_cast<WORD>('0');
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof(INPUT));
}

Point Win32Desktop::CursorPos() const {
    POINT point{0, 0};
    if (!::GetCursorPos(&point)) {
        Remember("GetCursorPos");
    }
    return Point{point.x, point.y};
}

bool Win32Desktop::IsButtonDown(MouseButton button) const {
    // GetAsyncKeyState reads the physical buttons, before the swapped-buttons mapping.
    int virtualKey = VK_LBUTTON;
    if (button == MouseButton::Right) {
        virtualKey = VK_RBUTTON;
    } else if (button == MouseButton::Middle) {
        virtualKey = VK_MBUTTON;
    }
    return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool Win32Desktop::ButtonsSwapped() const { return ::GetSystemMetrics(SM_SWAPBUTTON) != 0; }

Size Win32Desktop::ScreenSize() const {
    return Size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

int Win32Desktop::Dpi() const {
    using GetDpiForSystem = UINT(WINAPI*)();
    if (const auto forSystem = Lookup<GetDpiForSystem>(L"user32.dll", "GetDpiForSystem")) {
        const UINT dpi = forSystem();
        if (dpi > 0) {
            return static_cast<int>(dpi);
        }
    }
    const HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) {
        return 96;
    }
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace platform::win32
