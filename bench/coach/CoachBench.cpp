// What one more hand costs the UI thread while the Coach window is open, with a short and with
// a long history: the window's update and its repaint, and handing the hand to the history's
// thread. The goal is under 2 ms a hand, the same at 100 hands as at 50,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qt/CCoachDlg.h"
#include "coach/HistoryWorker.h"

namespace {

/// Hand `n`: tokens wander, every third hand is held otherwise than the strategy.
coach::HandRecord Hand(int n) {
    coach::HandRecord hand;
    hand.unixTime = 1000 + n;
    hand.dealt = {engine::NaturalCode(14, 1), engine::NaturalCode(13, 1), 52,
                  engine::NaturalCode(7, 3), engine::NaturalCode(2, 0)};
    hand.final = hand.dealt;
    hand.strategyHold = 0b00111;
    hand.playerHold = n % 3 == 0 ? 0b00011 : 0b00111;
    hand.betPerLine = 2;
    hand.tokensBefore = 1000 + (n * 37) % 101;
    hand.tokensAfter = 1000 + (n * 53) % 101;
    hand.strategyReturn = 0.9;
    hand.playerReturn = n % 3 == 0 ? 0.8 : 0.9;
    hand.bestReturn = 0.95;
    return hand;
}

std::vector<coach::HandRecord> History(int count) {
    std::vector<coach::HandRecord> hands;
    hands.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        hands.push_back(Hand(n));
    }
    return hands;
}

// The window shown over `range(0)` hands; each iteration adds one and lets the event loop
// paint what changed.
void BM_CoachAddHand(benchmark::State& state) {
    const int stored = static_cast<int>(state.range(0));
    app::CCoachDlg dialog(0, [](const std::filesystem::path&, auto done) { done(""); });
    dialog.SetHands(History(stored));
    dialog.resize(600, 600);
    dialog.show();
    QApplication::processEvents();
    int n = stored;
    for (auto _ : state) {
        dialog.AddHand(Hand(++n));
        // The chart's scene update and the window's paint of what changed run from the event
        // loop, as they do between two ticks of the play cycle.
        QApplication::processEvents();
    }
    state.counters["points"] =
        static_cast<double>(static_cast<QLineSeries*>(dialog.Chart()->series()[0])->count());
}
BENCHMARK(BM_CoachAddHand)->Arg(100)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same without the repaint: the update alone.
void BM_CoachAddHandNoPaint(benchmark::State& state) {
    const int stored = static_cast<int>(state.range(0));
    app::CCoachDlg dialog(0, [](const std::filesystem::path&, auto done) { done(""); });
    dialog.SetHands(History(stored));
    dialog.show();
    QApplication::processEvents();
    int n = stored;
    for (auto _ : state) {
        dialog.AddHand(Hand(++n));
    }
}
BENCHMARK(BM_CoachAddHandNoPaint)->Arg(100)->Arg(50000)->Unit(benchmark::kMicrosecond);

// What the observation path itself does with a finished hand: hand it to the history's thread.
// The thread values and stores it meanwhile (timed apart: it never holds up the UI thread).
void BM_RecordHandOnTheUiThread(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("zindle-coach-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    {
        coach::HistoryWorker worker(folder / "hands.db", engine::PayTable{}, {});
        worker.WaitUntilDone();
        int n = 0;
        for (auto _ : state) {
            worker.Record(Hand(++n));
            state.PauseTiming();
            worker.WaitUntilDone();
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecordHandOnTheUiThread)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
