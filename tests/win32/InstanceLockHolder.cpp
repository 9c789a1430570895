// A companion's stand-in for the instance lock: takes the lock, shows a window, publishes its
// handle, says "held <handle>" on stdout and then lives until it is killed. It says
// "not held" and ends when the lock is someone else's.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "config/InstanceLock.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: win32-lock-holder FOLDER DISPLAY\n", stderr);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    const std::string display = std::filesystem::path(argv[2]).string();
    config::InstanceLock lock = config::InstanceLock::Acquire(folder, display);
    if (lock.Result() != config::InstanceLock::Outcome::Acquired) {
        std::printf("not held %s\n", lock.Error().c_str());
        return 1;
    }
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"Runevault Zindle (lock holder)", WS_OVERLAPPEDWINDOW, 10,
                          10, 200, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr ||
        !lock.PublishWindow(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)))) {
        std::printf("no window %s\n", lock.Error().c_str());
        return 1;
    }
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    std::printf("held %llx\n",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    return 0;
}
