#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "coach/GameReturns.h"

namespace coach {
namespace {

// The whole game takes seconds optimised and minutes in an unoptimised sanitized build, where
// every part of it already runs on the engine's small decks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kWholeGameTooSlow = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kWholeGameTooSlow = true;
#else
constexpr bool kWholeGameTooSlow = false;
#endif
#else
constexpr bool kWholeGameTooSlow = false;
#endif

// The figures `zindle-tool analyse` prints for the practice table's pay table.
TEST(GameReturns, ThePracticeTablesPayTableOverEveryDeal) {
    if (kWholeGameTooSlow) {
        GTEST_SKIP() << "every deal of the game takes minutes in a sanitized build";
    }
    const std::optional<GameReturns> returns = WorkOutGameReturns(engine::PayTable{}, 2);
    ASSERT_TRUE(returns);
    EXPECT_EQ(GameReturnsText(*returns), "best play 132.6559 %, the fifteen rules 123.6121 %");
}

// Stopped, the computation ends early and its partial figures are not passed off as the game's.
TEST(GameReturns, AStoppedComputationGivesNoFigures) {
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(WorkOutGameReturns(engine::PayTable{}, 1, &stop));
}

// A stand-in for the computation: counts the pay tables it works out, answers from the table's
// flush multiplier, and, when told to, holds each computation until the worker stops it, or
// holds its answers until the test opens the gate.
struct CountingComputation {
    std::mutex mutex;
    std::vector<engine::PayTable> worked;
    bool holdUntilStopped = false;
    std::promise<void> started;
    std::shared_future<void> gate;

    GameReturnsComputation Function() {
        return [this](const engine::PayTable& table, unsigned threads,
                      const std::atomic<bool>* stop) -> std::optional<GameReturns> {
            EXPECT_EQ(threads, 2u);
            {
                std::lock_guard<std::mutex> lock(mutex);
                worked.push_back(table);
            }
            if (holdUntilStopped) {
                started.set_value();
                while (!stop->load()) std::this_thread::yield();
                return std::nullopt;
            }
            // Held until the gate opens, or the worker stops (a failed test must not hang).
            while (gate.valid() &&
                   gate.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
                   !stop->load()) {
            }
            return GameReturns{table.multipliers[6] / 4.0, 1.0};
        };
    }
};

TEST(GameReturnsWorker, WorksEachPayTableOutOnceAndKeepsItsFigures) {
    CountingComputation computation;
    std::promise<void> open;
    computation.gate = open.get_future().share();
    GameReturnsWorker worker(2, computation.Function());
    engine::PayTable first;
    first.multipliers[6] = 6;
    engine::PayTable second;
    second.multipliers[6] = 8;

    // Three asks before any answer (the first computation is held until they are all in): two
    // for the same table share one computation. An instant stand-in answered the first before
    // the third ask on a fast thread, and that ask then found the figures already there.
    std::vector<std::promise<GameReturns>> answered(3);
    std::vector<std::future<GameReturns>> answers;
    for (auto& promise : answered) answers.push_back(promise.get_future());
    std::atomic<int> calls{0};
    const engine::PayTable* tables[] = {&first, &second, &first};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(worker.Request(*tables[i], [&, i](const engine::PayTable& table,
                                                        const GameReturns& returns) {
            EXPECT_EQ(table, *tables[i]);
            ++calls;
            answered[i].set_value(returns);
        }));
    }
    open.set_value();
    // Bounded by far more than a stand-in takes, on the busiest machine.
    for (auto& answer : answers) {
        ASSERT_EQ(answer.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    }
    EXPECT_EQ(answers[0].get(), (GameReturns{1.5, 1.0}));
    EXPECT_EQ(answers[1].get(), (GameReturns{2.0, 1.0}));
    EXPECT_EQ(answers[2].get(), (GameReturns{1.5, 1.0}));

    // Asked again, the figures are there at once and nobody is called.
    const std::optional<GameReturns> again =
        worker.Request(second, [&calls](const engine::PayTable&, const GameReturns&) { ++calls; });
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, (GameReturns{2.0, 1.0}));
    EXPECT_EQ(calls, 3);
    std::lock_guard<std::mutex> lock(computation.mutex);
    EXPECT_EQ(computation.worked, (std::vector<engine::PayTable>{first, second}));
}

// A window closed while the figures are being worked out stops the work and hears nothing
// after it is gone.
TEST(GameReturnsWorker, ClosedBeforeTheFiguresComeStopsTheWorkAndReportsNothing) {
    CountingComputation computation;
    computation.holdUntilStopped = true;
    std::future<void> started = computation.started.get_future();
    bool called = false;
    {
        GameReturnsWorker worker(2, computation.Function());
        worker.Request(engine::PayTable{},
                       [&called](const engine::PayTable&, const GameReturns&) { called = true; });
        ASSERT_EQ(started.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    }  // would hang here if the worker did not stop its computation
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace coach
