// Looks at the practice table's window the way the companion does on Windows, through the
// port's Win32Desktop: the window found among the top-level windows by its class and title,
// its pixels captured from the screen, clicks made with SendInput.
//
//   practice-bridge-probe find TITLE                 "window HANDLE LEFT TOP WIDTH HEIGHT"
//   practice-bridge-probe compare TITLE PAGE.png     captures the window's client area and
//                                                    compares it with the page's screenshot:
//                                                    "differing N of M" (exit 0 when N is 0);
//                                                    the capture is kept as PAGE.png.capture.bmp
//   practice-bridge-probe click TITLE X Y            a left click at page pixel (X, Y)
//   practice-bridge-probe close TITLE                the close command of the top-level window
//                                                    titled TITLE, as its title bar sends it
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "PngReader.h"
#include "SpriteImage.h"
#include "platform/win32/Win32Desktop.h"

namespace {

using platform::Point;
using platform::WindowId;
using platform::win32::Win32Desktop;

constexpr char kBrowserClass[] = "Chrome_WidgetWin_1";

std::optional<WindowId> FindPage(const Win32Desktop& desktop, const std::string& title) {
    for (WindowId window : desktop.TopLevelWindows()) {
        if (desktop.IsVisible(window) && desktop.ClassName(window) == kBrowserClass &&
            desktop.Title(window) == title) {
            return window;
        }
    }
    std::fprintf(stderr, "practice-bridge-probe: no visible %s window titled \"%s\"\n",
                 kBrowserClass, title.c_str());
    return std::nullopt;
}

int Find(const Win32Desktop& desktop, WindowId window) {
    const auto outer = desktop.OuterRect(window);
    if (!outer) {
        std::fprintf(stderr, "practice-bridge-probe: the window went away\n");
        return 1;
    }
    std::printf("window %llu %d %d %d %d\n", static_cast<unsigned long long>(window), outer->left,
                outer->top, outer->Width(), outer->Height());
    return 0;
}

int Compare(const Win32Desktop& desktop, WindowId window, const std::string& pagePath) {
    gen::SpriteImage page;
    std::string error;
    if (!gen::ReadPng(pagePath, page, error)) {
        std::fprintf(stderr, "practice-bridge-probe: %s\n", error.c_str());
        return 2;
    }
    const auto origin = desktop.ClientOrigin(window);
    const auto outer = desktop.OuterRect(window);
    if (!origin || !outer) {
        std::fprintf(stderr, "practice-bridge-probe: the window went away\n");
        return 2;
    }
    platform::Image24 shot;
    if (!desktop.Capture(*origin, page.width, page.height, shot)) {
        std::fprintf(stderr, "practice-bridge-probe: capture failed: %s\n",
                     desktop.LastError().c_str());
        return 2;
    }
    gen::SpriteImage captured;
    captured.width = shot.width;
    captured.height = shot.height;
    captured.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    long differing = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            // The capture's pixels are BGR, its rows from the bottom.
            const std::size_t row = static_cast<std::size_t>(shot.height - 1 - y);
            const std::uint8_t* bgr =
                &shot.bits[row * shot.stride + static_cast<std::size_t>(x) * 3];
            std::uint8_t* rgb = &captured.rgb[(static_cast<std::size_t>(y) * shot.width + x) * 3];
            rgb[0] = bgr[2];
            rgb[1] = bgr[1];
            rgb[2] = bgr[0];
            const std::uint8_t* want = page.Pixel(x, y);
            differing += (rgb[0] != want[0] || rgb[1] != want[1] || rgb[2] != want[2]) ? 1 : 0;
        }
    }
    gen::WriteFile(pagePath + ".capture.bmp", gen::EncodeBmp24(captured), error);
    std::printf("window %d %d %d %d client %d %d\n", outer->left, outer->top, outer->Width(),
                outer->Height(), origin->x, origin->y);
    std::printf("differing %ld of %ld\n", differing, static_cast<long>(page.width) * page.height);
    return differing == 0 ? 0 : 1;
}

int Click(Win32Desktop& desktop, WindowId window, int x, int y) {
    const auto origin = desktop.ClientOrigin(window);
    if (!origin) {
        std::fprintf(stderr, "practice-bridge-probe: the window went away\n");
        return 1;
    }
    desktop.MovePointer({origin->x + x, origin->y + y});
    desktop.SendButton(platform::MouseButton::Left, true);
    desktop.SendButton(platform::MouseButton::Left, false);
    std::printf("clicked %d %d\n", origin->x + x, origin->y + y);
    return 0;
}

int Close(WindowId window) {
    if (!PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)), WM_SYSCOMMAND,
                      SC_CLOSE, 0)) {
        std::fprintf(stderr, "practice-bridge-probe: PostMessageW: error %lu\n", GetLastError());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 2 ? argv[1] : "";
    Win32Desktop desktop;
    if (command == "find" && argc == 3) {
        const auto window = FindPage(desktop, argv[2]);
        return window ? Find(desktop, *window) : 1;
    }
    if (command == "compare" && argc == 4) {
        const auto window = FindPage(desktop, argv[2]);
        return window ? Compare(desktop, *window, argv[3]) : 2;
    }
    if (command == "click" && argc == 5) {
        const auto window = FindPage(desktop, argv[2]);
        return window ? Click(desktop, *window, std::atoi(argv[3]), std::atoi(argv[4])) : 1;
    }
    if (command == "close" && argc == 3) {
        for (WindowId window : desktop.TopLevelWindows()) {
            if (desktop.Title(window) == argv[2]) {
                return Close(window);
            }
        }
        std::fprintf(stderr, "practice-bridge-probe: no window titled \"%s\"\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr,
                 "usage: practice-bridge-probe find TITLE | compare TITLE PAGE.png | "
                 "click TITLE X Y | close TITLE\n");
    return 2;
}
