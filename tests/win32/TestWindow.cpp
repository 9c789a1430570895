// A stand-in for a browser window on Windows, run as a process of its own:
//   win32-test-window LOG CLASS TITLE X Y WIDTH HEIGHT [popup|tool]
// It shows a top-level window of class CLASS at the given outer rectangle, paints its client
// area with a fixed pattern (PatternColour below), and writes to LOG, one line each:
//   ready HWND CLIENT_X CLIENT_Y CLIENT_WIDTH CLIENT_HEIGHT   once it is shown
//   press BUTTON X Y                                        each button press, client pixels
// "popup" makes a borderless topmost popup instead (a menu or a notification over the game),
// "tool" a tool window. It ends on WM_CLOSE.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestPattern.h"

namespace {

FILE* gLog = nullptr;

void Log(const std::string& line) {
    std::fputs((line + "\n").c_str(), gLog);
    std::fflush(gLog);
}

void LogPress(const char* button, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    Log(std::string("press ") + button + " " + std::to_string(x) + " " + std::to_string(y));
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(window, &paint);
    RECT client;
    ::GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::string pixels(static_cast<std::size_t>(width) * height * 4, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const win32test::Rgb colour = win32test::PatternColour(x, y);
            char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<char>(colour.blue);
            p[1] = static_cast<char>(colour.green);
            p[2] = static_cast<char>(colour.red);
        }
    }
    ::SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info,
                        DIB_RGB_COLORS);
    ::EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            LogPress("left", lParam);
            return 0;
        case WM_RBUTTONDOWN:
            LogPress("right", lParam);
            return 0;
        case WM_MBUTTONDOWN:
            LogPress("middle", lParam);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

std::wstring Wide(const char* text) {
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(units > 0 ? units : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), units);
    result.resize(result.size() - 1);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fputs("usage: win32-test-window LOG CLASS TITLE X Y WIDTH HEIGHT [popup|tool]\n",
                   stderr);
        return 2;
    }
    gLog = std::fopen(argv[1], "w");
    if (gLog == nullptr) {
        return 2;
    }
    const std::wstring className = Wide(argv[2]);
    const std::wstring title = Wide(argv[3]);
    const int x = std::atoi(argv[4]);
    const int y = std::atoi(argv[5]);
    const int width = std::atoi(argv[6]);
    const int height = std::atoi(argv[7]);
    const std::string kind = argc > 8 ? argv[8] : "";

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = className.c_str();
    if (::RegisterClassExW(&windowClass) == 0) {
        return 3;
    }
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    if (kind == "popup") {
        style = WS_POPUP;
        exStyle = WS_EX_TOPMOST;
    } else if (kind == "tool") {
        exStyle = WS_EX_TOOLWINDOW;
    }
    const HWND window = ::CreateWindowExW(exStyle, className.c_str(), title.c_str(), style, x, y,
                                          width, height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 4;
    }
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::UpdateWindow(window);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    RECT client;
    ::GetClientRect(window, &client);
    Log("ready " + std::to_string(reinterpret_cast<std::uintptr_t>(window)) + " " +
        std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
        std::to_string(client.right) + " " + std::to_string(client.bottom));

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    std::fclose(gLog);
    return 0;
}
