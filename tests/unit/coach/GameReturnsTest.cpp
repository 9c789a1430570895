#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "coach/GameReturns.h"

namespace coach {
namespace {

// The figures `zindle-tool analyse` prints for the practice table's pay table.
constexpr const char* kDefaultTableReturns = "best play 132.6559 %, the fifteen rules 123.6121 %";

TEST(GameReturnsWorker, WorksTheFiguresOutOnceAndKeepsThem) {
    GameReturnsWorker worker(2);
    auto answered = std::make_shared<std::promise<GameReturns>>();
    std::future<GameReturns> answer = answered->get_future();
    int calls = 0;
    const engine::PayTable table;
    EXPECT_FALSE(worker.Request(
        table, [answered, &calls](const engine::PayTable&, const GameReturns& returns) {
            ++calls;
            answered->set_value(returns);
        }));
    // Bounded: the whole game takes seconds, far longer on a loaded machine.
    ASSERT_EQ(answer.wait_for(std::chrono::minutes(5)), std::future_status::ready);
    const GameReturns returns = answer.get();
    EXPECT_EQ(GameReturnsText(returns), kDefaultTableReturns);

    // Asked again, the figures are there at once and nobody is called.
    const std::optional<GameReturns> again =
        worker.Request(table, [&calls](const engine::PayTable&, const GameReturns&) { ++calls; });
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, returns);
    EXPECT_EQ(calls, 1);
}

// A window closed before the figures come hears nothing after it is gone.
TEST(GameReturnsWorker, ClosedBeforeTheFiguresComeReportsNothing) {
    bool called = false;
    {
        GameReturnsWorker worker(1);
        engine::PayTable table;
        table.multipliers[0] = 800;
        worker.Request(table,
                       [&called](const engine::PayTable&, const GameReturns&) { called = true; });
    }
    EXPECT_FALSE(called);
}

// Stopped, the computation ends early and its partial figures are not passed off as the game's.
TEST(GameReturns, AStoppedComputationGivesNoFigures) {
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(WorkOutGameReturns(engine::PayTable{}, 1, &stop));
}

}  // namespace
}  // namespace coach
