// The practice table as a Windows program sees a browser: a top-level window of Chromium's
// class, titled as the browser titles the page, whose client area shows the live page of a
// native browser and which hands every mouse press and release it receives to that page.
//
//   practice-bridge PORT TOKEN TITLE X Y     the window at (X, Y), fed from 127.0.0.1:PORT
//   practice-bridge --record-clicks FILE     every mouse press of the session, until killed
//
// The other end (practice/winbridge.py) sends the page's frames, PNG pictures at the page's
// own pixels, each as "PNG " and a 32-bit little-endian length before the bytes; this end
// first sends "hello TOKEN" and then one line per mouse event ("down X Y BUTTON", "up X Y
// BUTTON", "move X Y") and per key ("key VK down|up"), in page pixels, and "shown N TRIES
// PAINTED CONFIRMED" once the Nth frame is on the screen, read back from it as a program
// capturing the screen reads it (TRIES: the read-backs that took; PAINTED and CONFIRMED: the
// performance counter in microseconds when its painting began and when the read-back found
// it, the clock of the recorder's presses too), or "unshown N" when it was not there within
// kShownWaitMs (it is read back again before each message, and "shown N" follows once it
// is). The window shows the newest frame only, as it comes: it never waits for the
// companion, nor tells it anything.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// Winsock first: windows.h would otherwise bring in the old one.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <windowsx.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "PngReader.h"
#include "SpriteImage.h"

namespace {

constexpr wchar_t kBrowserClass[] = L"Chrome_WidgetWin_1";
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kClosedMessage = WM_APP + 2;
// A frame larger than this is not a page of the practice table's size.
constexpr std::uint32_t kMaxFrameBytes = 64u << 20;
constexpr int kMaxFrameSide = 8192;
// The system's arrow cursor (IDC_ARROW, which this build declares as a narrow resource id).
constexpr WORD kArrowCursor = 32512;
// How long a painted frame may take to reach the screen, and the step between two read-backs.
constexpr DWORD kShownWaitMs = 250;
constexpr DWORD kShownStepMs = 1;

/// One frame, ready to paint: 32-bit BGRX rows from the top.
struct Frame {
    int width = 0;
    int height = 0;
    long number = 0;  ///< 1 for the first frame received
    std::vector<std::uint32_t> pixels;
};

std::mutex gFrameMutex;
Frame gPendingFrame;  // the newest decoded frame, not yet taken by the window
bool gHavePending = false;
Frame gShownFrame;  // what the window paints
SOCKET gSocket = INVALID_SOCKET;
HWND gWindow = nullptr;
int gOriginX = 0;
int gOriginY = 0;
// The part of the client area whose pixels changed since the screen last showed a whole
// frame: what a read-back compares.
RECT gUnconfirmed{};
bool gConfirming = false;  // the frame painted last is not known to be on the screen
int gConfirmTries = 0;
long long gPaintedUs = 0;  // when the painting of the frame painted last began

/// The performance counter in microseconds: one clock for every process under one Wine.
long long NowUs() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<long long>(count.QuadPart / frequency.QuadPart * 1000000 +
                                  count.QuadPart % frequency.QuadPart * 1000000 /
                                      frequency.QuadPart);
}

bool ReceiveAll(SOCKET socket, char* buffer, std::size_t size) {
    while (size > 0) {
        const int got =
            recv(socket, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
        if (got <= 0) {
            return false;
        }
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void SendLine(const std::string& line) {
    if (gSocket == INVALID_SOCKET) {
        return;
    }
    const std::string text = line + "\n";
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const int sent = send(gSocket, at, static_cast<int>(left), 0);
        if (sent <= 0) {
            return;  // the reader sees the closed connection and ends the window
        }
        at += sent;
        left -= static_cast<std::size_t>(sent);
    }
}

/// Reads frames until the connection ends; each decoded frame replaces the pending one, so a
/// slow window skips to the newest picture instead of showing old ones late.
void ReadFrames() {
    for (long number = 1;; ++number) {
        char header[8];
        if (!ReceiveAll(gSocket, header, sizeof header)) {
            break;
        }
        std::uint32_t length = 0;
        std::memcpy(&length, header + 4, sizeof length);
        if (std::memcmp(header, "PNG ", 4) != 0 || length > kMaxFrameBytes) {
            std::fprintf(stderr, "practice-bridge: not a frame (tag %.4s, %u bytes)\n", header,
                         length);
            break;
        }
        std::vector<std::uint8_t> png(length);
        if (!ReceiveAll(gSocket, reinterpret_cast<char*>(png.data()), png.size())) {
            break;
        }
        gen::SpriteImage image;
        std::string error;
        if (!gen::DecodePng(std::span<const std::uint8_t>(png), image, error) || image.width <= 0 ||
            image.height <= 0 || image.width > kMaxFrameSide || image.height > kMaxFrameSide) {
            std::fprintf(stderr, "practice-bridge: a frame could not be read: %s\n", error.c_str());
            break;
        }
        Frame frame;
        frame.width = image.width;
        frame.height = image.height;
        frame.number = number;
        frame.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
            const std::uint8_t* rgb = &image.rgb[i * 3];
            frame.pixels[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
        }
        {
            std::lock_guard<std::mutex> lock(gFrameMutex);
            gPendingFrame = std::move(frame);
            gHavePending = true;
        }
        PostMessageW(gWindow, kFrameMessage, 0, 0);
    }
    PostMessageW(gWindow, kClosedMessage, 0, 0);
}

/// The rectangle where two frames differ; all of `to` when their sizes differ.
RECT ChangedRect(const Frame& from, const Frame& to) {
    if (from.width != to.width || from.height != to.height) {
        return RECT{0, 0, to.width, to.height};
    }
    RECT changed{to.width, to.height, 0, 0};
    for (int y = 0; y < to.height; ++y) {
        const std::uint32_t* a = &from.pixels[static_cast<std::size_t>(y) * to.width];
        const std::uint32_t* b = &to.pixels[static_cast<std::size_t>(y) * to.width];
        if (std::memcmp(a, b, static_cast<std::size_t>(to.width) * sizeof *a) == 0) {
            continue;
        }
        int left = 0;
        while (a[left] == b[left]) {
            ++left;
        }
        int right = to.width;
        while (a[right - 1] == b[right - 1]) {
            --right;
        }
        changed.left = std::min<LONG>(changed.left, left);
        changed.right = std::max<LONG>(changed.right, right);
        changed.top = std::min<LONG>(changed.top, y);
        changed.bottom = y + 1;
    }
    return IsRectEmpty(&changed) ? RECT{} : changed;
}

/// Whether the screen shows the frame's pixels in `area` (client coordinates) now: read from
/// the screen's device context, as a program capturing the screen reads it, so through the X
/// server under Wine, not from the window's own surface.
bool ScreenShows(HWND window, const Frame& frame, const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        return true;
    }
    POINT corner{area.left, area.top};
    ClientToScreen(window, &corner);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool same = false;
    if (memory != nullptr && bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, corner.x, corner.y, SRCCOPY)) {
            GdiFlush();
            same = true;
            const auto* read = static_cast<const std::uint32_t*>(bits);
            for (int y = 0; same && y < height; ++y) {
                const std::uint32_t* want =
                    &frame.pixels[static_cast<std::size_t>(area.top + y) * frame.width + area.left];
                for (int x = 0; x < width; ++x) {
                    if ((read[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu) != want[x]) {
                        same = false;
                        break;
                    }
                }
            }
        }
        SelectObject(memory, old);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    return same;
}

/// Says "shown N" once the screen shows the frame just painted. Wine paints into the window's
/// surface in memory and puts it on the X server when the thread next waits for messages
/// (GetMessage does, before it blocks), so a painted frame is not yet what a capture of the
/// screen reads. Each wait here, of a millisecond for no message, makes Wine put it there;
/// the read-back then proves it is there. Messages wait meanwhile: a press received after
/// "shown N" was made with frame N on the screen.
bool CheckShown(HWND window) {
    ++gConfirmTries;
    if (!ScreenShows(window, gShownFrame, gUnconfirmed)) {
        return false;
    }
    gUnconfirmed = RECT{};
    gConfirming = false;
    SendLine("shown " + std::to_string(gShownFrame.number) + " " + std::to_string(gConfirmTries) +
             " " + std::to_string(gPaintedUs) + " " + std::to_string(NowUs()));
    return true;
}

void ConfirmShown(HWND window) {
    gConfirming = true;
    gConfirmTries = 0;
    const DWORD start = GetTickCount();
    for (bool first = true;; first = false) {
        MsgWaitForMultipleObjectsEx(0, nullptr, first ? 0 : kShownStepMs, 0, 0);
        if (CheckShown(window)) {
            return;
        }
        if (GetTickCount() - start >= kShownWaitMs) {
            // Not there yet (a window the window manager has still to map): read back again
            // before each message the window takes, so a press after it finds it shown.
            SendLine("unshown " + std::to_string(gShownFrame.number));
            return;
        }
    }
}

void TakeFrame(HWND window) {
    Frame previous;
    {
        std::lock_guard<std::mutex> lock(gFrameMutex);
        if (!gHavePending) {
            return;
        }
        previous = std::move(gShownFrame);
        gShownFrame = std::move(gPendingFrame);
        gHavePending = false;
    }
    RECT client{};
    GetClientRect(window, &client);
    const bool resize = client.right != gShownFrame.width || client.bottom != gShownFrame.height;
    if (resize) {
        SetWindowPos(window, nullptr, gOriginX, gOriginY, gShownFrame.width, gShownFrame.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!IsWindowVisible(window)) {
        // Shown with its first picture, as a browser shows a page: never empty.
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
    }
    gPaintedUs = NowUs();
    const RECT changed = resize ? RECT{0, 0, gShownFrame.width, gShownFrame.height}
                                : ChangedRect(previous, gShownFrame);
    UnionRect(&gUnconfirmed, &gUnconfirmed, &changed);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    GdiFlush();
    ConfirmShown(window);
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (gShownFrame.width > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = gShownFrame.width;
        info.bmiHeader.biHeight = -gShownFrame.height;  // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(gShownFrame.width),
                          static_cast<DWORD>(gShownFrame.height), 0, 0, 0,
                          static_cast<UINT>(gShownFrame.height), gShownFrame.pixels.data(), &info,
                          DIB_RGB_COLORS);
    }
    EndPaint(window, &paint);
}

void SendMouse(const char* what, LPARAM lParam, int button) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    std::string line = std::string(what) + " " + std::to_string(x) + " " + std::to_string(y);
    if (button > 0) {
        line += " " + std::to_string(button);
    }
    SendLine(line);
}

LRESULT CALLBACK BridgeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kFrameMessage:
            TakeFrame(window);
            return 0;
        case kClosedMessage:
            DestroyWindow(window);
            return 0;
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the frame covers every pixel
        // Buttons as the page numbers them: 1 left, 2 middle, 3 right.
        case WM_LBUTTONDOWN:
            SetCapture(window);
            SendMouse("down", lParam, 1);
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            SendMouse("up", lParam, 1);
            return 0;
        case WM_MBUTTONDOWN:
            SendMouse("down", lParam, 2);
            return 0;
        case WM_MBUTTONUP:
            SendMouse("up", lParam, 2);
            return 0;
        case WM_RBUTTONDOWN:
            SendMouse("down", lParam, 3);
            return 0;
        case WM_RBUTTONUP:
            SendMouse("up", lParam, 3);
            return 0;
        case WM_MOUSEMOVE:
            SendMouse("move", lParam, 0);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            SendLine("key " + std::to_string(wParam) +
                     (message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? " down" : " up"));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

std::wstring Wide(const char* text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(units, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), units);
    wide.resize(wide.size() - 1);
    return wide;
}

bool ParseInt(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

int RunBridge(int argc, char** argv) {
    long port = 0;
    long x = 0;
    long y = 0;
    if (argc != 6 || !ParseInt(argv[1], 1, 65535, port) || !ParseInt(argv[4], -32768, 32767, x) ||
        !ParseInt(argv[5], -32768, 32767, y)) {
        std::fprintf(stderr,
                     "usage: practice-bridge PORT TOKEN TITLE X Y\n"
                     "       practice-bridge --record-clicks FILE\n");
        return 2;
    }
    gOriginX = static_cast<int>(x);
    gOriginY = static_cast<int>(y);
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        std::fprintf(stderr, "practice-bridge: WSAStartup failed\n");
        return 1;
    }
    gSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (gSocket == INVALID_SOCKET ||
        connect(gSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "practice-bridge: connect to 127.0.0.1:%ld: error %d\n", port,
                     WSAGetLastError());
        return 1;
    }
    // Clicks go out as soon as they are made.
    BOOL noDelay = TRUE;
    setsockopt(gSocket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
    SendLine(std::string("hello ") + argv[2]);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = BridgeProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = static_cast<HCURSOR>(LoadImageW(
        nullptr, MAKEINTRESOURCEW(kArrowCursor), IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    windowClass.lpszClassName = kBrowserClass;
    if (!RegisterClassExW(&windowClass)) {
        std::fprintf(stderr, "practice-bridge: RegisterClassExW: error %lu\n", GetLastError());
        return 1;
    }
    // No frame of its own: the window is the page, at the page's size once the first frame
    // tells it. Made hidden; shown with that frame.
    gWindow = CreateWindowExW(WS_EX_APPWINDOW, kBrowserClass, Wide(argv[3]).c_str(),
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, gOriginX, gOriginY, 1, 1,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
    if (gWindow == nullptr) {
        std::fprintf(stderr, "practice-bridge: CreateWindowExW: error %lu\n", GetLastError());
        return 1;
    }
    std::thread reader(ReadFrames);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (gConfirming) {
            CheckShown(gWindow);
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    shutdown(gSocket, SD_BOTH);
    closesocket(gSocket);
    reader.join();
    WSACleanup();
    return 0;
}

// --- the click recorder -----------------------------------------------------------------------

FILE* gClicks = nullptr;

LRESULT CALLBACK RecordPress(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        int button = 0;
        switch (wParam) {
            case WM_LBUTTONDOWN:
                button = 1;
                break;
            case WM_MBUTTONDOWN:
                button = 2;
                break;
            case WM_RBUTTONDOWN:
                button = 3;
                break;
            default:
                break;
        }
        if (button > 0) {
            // When it was made (the hook runs before any window receives it), on the
            // bridge's clock.
            std::fprintf(gClicks, "press %d %ld %ld %s %lld\n", button, event->pt.x, event->pt.y,
                         (event->flags & LLMHF_INJECTED) ? "sent" : "device", NowUs());
            std::fflush(gClicks);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

/// Every press any of Wine's windows receives, where it is on the screen: the presses a
/// program makes with SendInput reach only those windows, and never the X server, whose
/// recorder sees none of them.
int RunRecorder(const char* path) {
    gClicks = std::fopen(path, "w");
    if (gClicks == nullptr) {
        std::fprintf(stderr, "practice-bridge: cannot write %s\n", path);
        return 1;
    }
    HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, RecordPress, GetModuleHandleW(nullptr), 0);
    if (hook == nullptr) {
        std::fprintf(stderr, "practice-bridge: SetWindowsHookExW: error %lu\n", GetLastError());
        return 1;
    }
    std::fprintf(gClicks, "ready\n");
    std::fflush(gClicks);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(hook);
    std::fclose(gClicks);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--record-clicks") == 0) {
        return RunRecorder(argv[2]);
    }
    return RunBridge(argc, argv);
}
