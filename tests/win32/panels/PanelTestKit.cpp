#include "PanelTestKit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace panels_test {

namespace {

std::vector<DialogAnswerer*>& Answerers() {
    static std::vector<DialogAnswerer*> answerers;
    return answerers;
}

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void PumpWaiting() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool PumpUntil(const std::function<bool()>& seen) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        PumpWaiting();
        if (seen()) {
            return true;
        }
        const DWORD spent = ::GetTickCount() - start;
        if (spent >= kPatienceMs) {
            return false;
        }
        // Woken by the next message (a timer's included), never later than the deadline.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(kPatienceMs - spent, 50),
                                    QS_ALLINPUT);
    }
}

HWND MakeOwner(const RECT& outer) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &OwnerProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"PanelsTestOwner";
    ::RegisterClassW(&windowClass);
    const HWND owner = ::CreateWindowExW(0, L"PanelsTestOwner", L"Companion stand-in",
                                         WS_OVERLAPPEDWINDOW | WS_VISIBLE, outer.left, outer.top,
                                         outer.right - outer.left, outer.bottom - outer.top,
                                         nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    PumpWaiting();
    return owner;
}

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int units =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(units, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          units);
    return wide;
}

std::string Text(HWND control) {
    wchar_t buffer[8192];
    const int length = ::GetWindowTextW(control, buffer, static_cast<int>(std::size(buffer)));
    std::string utf8;
    for (int i = 0; i < length; ++i) {
        if (buffer[i] == L'\r') {
            continue;
        }
        char bytes[8];
        const int count =
            ::WideCharToMultiByte(CP_UTF8, 0, &buffer[i], 1, bytes, sizeof bytes, nullptr, nullptr);
        utf8.append(bytes, static_cast<std::size_t>(std::max(count, 0)));
    }
    return utf8;
}

std::string Text(HWND window, int id) { return Text(::GetDlgItem(window, id)); }

std::string AllTexts(HWND window) {
    std::string texts = Text(window) + "\n";
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM all) -> BOOL {
            *reinterpret_cast<std::string*>(all) += Text(child) + "\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

std::vector<HWND> Dialogs(const std::wstring& title) {
    struct Search {
        std::wstring title;
        std::vector<HWND> found;
    } search{title, {}};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(lParam);
            wchar_t className[64];
            wchar_t caption[256];
            ::GetClassNameW(window, className, 64);
            ::GetWindowTextW(window, caption, 256);
            if (std::wstring(className) == L"#32770" && wanted->title == caption &&
                ::IsWindowVisible(window)) {
                wanted->found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

DialogAnswerer::DialogAnswerer(std::wstring title, std::function<void(HWND)> answer)
    : title_(std::move(title)), answer_(std::move(answer)), started_(::GetTickCount()) {
    Answerers().push_back(this);
    timer_ = ::SetTimer(nullptr, 0, 50, &DialogAnswerer::OnTimer);
}

DialogAnswerer::~DialogAnswerer() {
    ::KillTimer(nullptr, timer_);
    auto& all = Answerers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CALLBACK DialogAnswerer::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    for (DialogAnswerer* answerer : Answerers()) {
        if (answerer->timer_ != id || answerer->answered_) {
            continue;
        }
        const std::vector<HWND> dialogs = Dialogs(answerer->title_);
        if (!dialogs.empty()) {
            answerer->answered_ = true;
            ::KillTimer(nullptr, id);
            answerer->answer_(dialogs.front());
        } else if (::GetTickCount() - answerer->started_ > kPatienceMs) {
            ::KillTimer(nullptr, id);
        }
        return;
    }
}

std::vector<unsigned> PaintedPixels(HWND window, int& width, int& height) {
    RECT client{};
    ::GetClientRect(window, &client);
    width = client.right;
    height = client.bottom;
    std::vector<unsigned> pixels;
    if (width <= 0 || height <= 0) {
        return pixels;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (memory == nullptr || bitmap == nullptr) {
        return pixels;
    }
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    ::GdiFlush();
    const auto* bgrx = static_cast<const unsigned*>(bits);
    pixels.assign(bgrx, bgrx + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (unsigned& pixel : pixels) {
        pixel &= 0xffffffu;
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return pixels;
}

bool SaveWindowBmp(HWND window, const std::wstring& file) {
    // The client area: on a desktop without a window manager the frame is not drawn.
    RECT outer{};
    if (!::GetClientRect(window, &outer)) {
        return false;
    }
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&outer), 2);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int stride = (width * 3 + 3) & ~3;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, outer.left, outer.top, SRCCOPY);
    ::GdiFlush();
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4d42;
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(stride * height);
    std::ofstream out(std::filesystem::path(file), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(stride) * height);
    ::DeleteObject(bitmap);
    return static_cast<bool>(out);
}

}  // namespace panels_test
