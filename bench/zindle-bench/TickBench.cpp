// Whole screen-reader ticks on a 1024 x 768 practice-table frame: capture of the game window,
// the area search, the detectors, five cards, the bet and the snapshots. The in-memory desktop
// stands in for the display, so the capture here is a copy of the window's pixels.
#include <benchmark/benchmark.h>

#include <string>

#include "PngReader.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"
#include "screen/GameScreen.h"
#include "tests/common/TestPaths.h"

namespace {

platform::Image24 LoadFrame(const std::string& name) {
    gen::SpriteImage rgb;
    std::string error;
    if (!gen::ReadPng(zindle::test::FixtureDir() + "/" + name, rgb, error)) {
        throw std::runtime_error(error);
    }
    return sim::ImageFromRgb(rgb.width, rgb.height, rgb.rgb);
}

struct Table {
    sim::VirtualTime time;
    sim::SimDesktop desktop{{1280, 1024}};
    config::Settings settings;
    screen::PlayState playState;
    engine::ScreenReadings readings;
    input::Mouse mouse{desktop, time, [] {}, [] { return 0; }};
    screen::GameScreen reader{{desktop, time, mouse, settings, playState, readings,
                               [] { return platform::Point{-1, -1}; }, [] { return 0; }}};

    explicit Table(const std::string& frame) {
        const platform::Image24 picture = LoadFrame(frame);
        sim::WindowSpec spec;
        spec.className = "Chromium";
        spec.title = "Runevault";
        spec.outer = {0, 0, picture.width, picture.height};
        const auto window = desktop.AddWindow(spec);
        desktop.SetContents(window, picture);
        desktop.SetForeground(window);
    }
};

void BM_TickLocked(benchmark::State& state) {
    Table table("draw-0.png");
    for (int tick = 0; tick < 6; ++tick) {
        table.reader.ReadGameState();
    }
    if (!table.reader.IsLocked()) {
        state.SkipWithError("the frame was not located");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.reader.ReadGameState());
    }
}
BENCHMARK(BM_TickLocked)->Unit(benchmark::kMicrosecond);

/// A tick that has to search: a reader fresh from start-up finds the frame's anchor in the
/// first quarter it scans, then reads the table.
void BM_TickUnlocked(benchmark::State& state) {
    Table table("draw-0.png");
    for (auto _ : state) {
        screen::GameScreen reader{{table.desktop, table.time, table.mouse, table.settings,
                                   table.playState, table.readings,
                                   [] { return platform::Point{-1, -1}; }, [] { return 0; }}};
        benchmark::DoNotOptimize(reader.ReadGameState());
        if (!reader.IsAreaLocated()) {
            state.SkipWithError("the frame was not located in the first phase");
            return;
        }
    }
}
BENCHMARK(BM_TickUnlocked)->Unit(benchmark::kMicrosecond);

/// The click gate for one click at the Deal/Draw point of a located table: the window checks
/// (buttons, rectangle, the window under the point) and the fresh look at the landmark and the
/// button. A tick that clicks nothing never runs it.
void BM_ClickGate(benchmark::State& state) {
    Table table("draw-0.png");
    for (int tick = 0; tick < 6; ++tick) {
        table.reader.ReadGameState();
    }
    const platform::Point p = table.readings.dealDrawPoint;
    const input::ClickBasis basis =
        table.reader.ClickBasisFor({p.x - 3, p.y - 3, p.x + 3, p.y + 3});
    input::ClickGate gate(table.desktop);
    for (auto _ : state) {
        platform::Point screen{};
        if (gate.Check(basis, p, screen) != input::ClickRefusal::Passed) {
            state.SkipWithError("the gate refused a clear click");
            return;
        }
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_ClickGate)->Unit(benchmark::kMicrosecond);

}  // namespace
