// Capture through the X11 port: MIT-SHM against plain XGetImage, beside a memcpy of the same
// number of picture bytes as the floor. Uses $DISPLAY when set (--private-server forces
// otherwise); without one it starts a private 1920x1080 Xvfb and ends it afterwards, with
// xcompmgr redirecting its windows when --compositor is given.
//
//   x11_capture_bench [--private-server] [--compositor] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/ClickGate.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/X11Desktop.h"
#include "tests/x11/XServer.h"

namespace {

using platform::Image24;
using platform::x11::X11Desktop;

std::string displayName;

std::unique_ptr<X11Desktop> OpenDesktop(bool shared, benchmark::State& state) {
    std::string error;
    auto desktop = X11Desktop::Open(displayName.c_str(),
                                    X11Desktop::Options{.useSharedMemory = shared}, error);
    if (!desktop) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    if (desktop->UsesSharedMemory() != shared) {
        state.SkipWithError("shared memory is not available on this display");
        return nullptr;
    }
    return desktop;
}

void Capture(benchmark::State& state, bool shared) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    auto desktop = OpenDesktop(shared, state);
    if (!desktop) {
        return;
    }
    // Kept across iterations, as a screen reader keeps its capture buffer.
    Image24 image;
    for (auto _ : state) {
        if (!desktop->Capture({0, 0}, width, height, image)) {
            state.SkipWithError(desktop->LastError().c_str());
            return;
        }
        benchmark::DoNotOptimize(image.bits.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(width) * height * 3);
}

void BM_CaptureSharedMemory(benchmark::State& state) { Capture(state, true); }
void BM_CaptureXGetImage(benchmark::State& state) { Capture(state, false); }

// The same rectangle read from a window's own contents (CaptureWindow), as the reader reads the
// game: a window of exactly that size at the screen's corner. The label names the source the
// port chose: "window" on a plain server, "pixmap" under a compositing manager
// (--compositor).
void CaptureWindow(benchmark::State& state, bool shared) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    auto desktop = OpenDesktop(shared, state);
    if (!desktop) {
        return;
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        state.SkipWithError("XOpenDisplay failed");
        return;
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x336699;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    Image24 image;
    bool read = false;
    for (int attempt = 0; attempt < 1000 && !read; ++attempt) {
        read = desktop->CaptureWindow(window, {0, 0}, width, height, image);
    }
    if (!read) {
        state.SkipWithError(desktop->LastError().c_str());
    } else {
        state.SetLabel(desktop->CaptureSource(window));
        for (auto _ : state) {
            if (!desktop->CaptureWindow(window, {0, 0}, width, height, image)) {
                state.SkipWithError(desktop->LastError().c_str());
                break;
            }
            benchmark::DoNotOptimize(image.bits.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(width) * height * 3);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

void BM_CaptureWindowSharedMemory(benchmark::State& state) { CaptureWindow(state, true); }
void BM_CaptureWindowXGetImage(benchmark::State& state) { CaptureWindow(state, false); }

void MemcpyFloor(benchmark::State& state, std::size_t bytesPerPixel) {
    const std::size_t bytes =
        static_cast<std::size_t>(state.range(0)) * state.range(1) * bytesPerPixel;
    std::vector<std::uint8_t> source(bytes, 0x5a);
    std::vector<std::uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The picture's bytes (3 per pixel), and the bytes the server hands over (4 per pixel at
// depth 24): a capture cannot move less than the second.
void BM_MemcpyFloor(benchmark::State& state) { MemcpyFloor(state, 3); }
void BM_MemcpyFloorServerPixels(benchmark::State& state) { MemcpyFloor(state, 4); }

// The client's own share of a capture: 32-bit server pixels to the 24-bit bottom-up picture.
void BM_ConvertOnly(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<char> pixels(static_cast<std::size_t>(width) * height * 4, 0x33);
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = pixels.data();
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0xff00;
    image.blue_mask = 0xff;
    XInitImage(&image);
    Visual visual{};
    visual.c_class = TrueColor;
    visual.red_mask = 0xff0000;
    visual.green_mask = 0xff00;
    visual.blue_mask = 0xff;
    Image24 out;
    out.width = width;
    out.height = height;
    out.stride = (width * 3 + 3) / 4 * 4;
    out.bits.resize(static_cast<std::size_t>(out.stride) * height);
    for (auto _ : state) {
        platform::x11::ConvertXImage(image, visual, 0, 0, out);
        benchmark::DoNotOptimize(out.bits.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(width) * height * 3);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
    // The X server works in another process: wall time is the cost a tick sees.
    benchmark->UseRealTime();
}

// The click gate on the real port: the held-button query, the window's rectangle, the window
// under the point and a fresh 15 x 15 capture standing for the landmark look. This is what one
// click costs on top of the press itself; a tick that clicks nothing pays none of it.
void BM_ClickGate(benchmark::State& state) {
    auto desktop = OpenDesktop(true, state);
    if (!desktop) {
        return;
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        state.SkipWithError("XOpenDisplay failed");
        return;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 80, 800,
                                              600, 0, 0, 0x204060);
    XMapRaised(display, window);
    XSync(display, False);
    const platform::WindowId id = window;
    std::optional<platform::Rect> outer;
    for (int attempt = 0; attempt < 100 && !outer; ++attempt) {
        outer = desktop->OuterRect(id);
    }
    if (!outer) {
        state.SkipWithError("the test window did not appear");
        XCloseDisplay(display);
        return;
    }
    Image24 look;
    input::ClickBasis basis{id, *outer, [&] {
                                return desktop->CaptureWindow(
                                           id, {outer->left + 393, outer->top + 293}, 15, 15, look)
                                           ? input::ClickRefusal::Passed
                                           : input::ClickRefusal::LandmarkLost;
                            }};
    input::ClickGate gate(*desktop);
    for (auto _ : state) {
        platform::Point at{};
        if (gate.Check(basis, {400, 300}, at) != input::ClickRefusal::Passed) {
            state.SkipWithError("the gate refused a clear click");
            break;
        }
        benchmark::DoNotOptimize(at);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
BENCHMARK(BM_ClickGate)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK(BM_CaptureSharedMemory)->Apply(Sizes);
BENCHMARK(BM_CaptureXGetImage)->Apply(Sizes);
BENCHMARK(BM_CaptureWindowSharedMemory)->Apply(Sizes);
BENCHMARK(BM_CaptureWindowXGetImage)->Apply(Sizes);
BENCHMARK(BM_ConvertOnly)->Apply(Sizes);
BENCHMARK(BM_MemcpyFloor)->Apply(Sizes);
BENCHMARK(BM_MemcpyFloorServerPixels)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    bool privateServer = false;
    bool compositor = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--private-server") == 0) {
            privateServer = true;
        } else if (std::strcmp(argv[i], "--compositor") == 0) {
            privateServer = true;
            compositor = true;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    std::unique_ptr<x11test::XServer> server;
    const char* display = std::getenv("DISPLAY");
    if (privateServer || display == nullptr || *display == '\0') {
        std::string error;
        server = x11test::XServer::Start({.width = 1920, .height = 1080, .compositor = compositor},
                                         error);
        if (!server) {
            std::cerr << "x11_capture_bench: " << error << "\n";
            return 1;
        }
        displayName = server->DisplayName();
    } else {
        displayName = display;
    }
    benchmark::AddCustomContext("display", displayName);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
