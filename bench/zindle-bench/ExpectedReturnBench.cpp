// The exact expected return of a hold: every draw from the 49 cards not dealt is categorised.
#include <benchmark/benchmark.h>

#include "engine/ExpectedReturn.h"

namespace {

// A dealt hand with one wild card: 7H 7C KS W 2D.
const engine::FiveCards kDealt{engine::NaturalCode(7, 2), engine::NaturalCode(7, 0),
                               engine::NaturalCode(13, 1), engine::kFirstWildCode,
                               engine::NaturalCode(2, 3)};

// Nothing kept: 1,906,884 draws.
void BM_ExpectedReturnDrawFive(benchmark::State& state) {
    const engine::PayTable table;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::ExpectedReturn(kDealt, 0, table));
    }
    state.counters["draws/s"] =
        benchmark::Counter(1906884.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExpectedReturnDrawFive)->Unit(benchmark::kMillisecond);

// Two kept: 18,424 draws, the usual size of a player's hold.
void BM_ExpectedReturnDrawThree(benchmark::State& state) {
    const engine::PayTable table;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::ExpectedReturn(kDealt, 0b00011, table));
    }
}
BENCHMARK(BM_ExpectedReturnDrawThree)->Unit(benchmark::kMicrosecond);

// All 32 holds: 3,162,510 draws.
void BM_AllHoldReturns(benchmark::State& state) {
    const engine::PayTable table;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::AllHoldReturns(kDealt, table));
    }
}
BENCHMARK(BM_AllHoldReturns)->Unit(benchmark::kMillisecond);

}  // namespace
