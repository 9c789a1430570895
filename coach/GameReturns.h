#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ExpectedReturn.h"

namespace coach {

/// What each hold strategy returns per unit bet over every deal of the game's deck, every
/// draw counted, for one pay table.
struct GameReturns {
    double best = 0;   ///< the hold with the highest expected return on every deal
    double rules = 0;  ///< the fifteen rules

    friend bool operator==(const GameReturns&, const GameReturns&) = default;
};

/// The exact figures (AnalyseDeals over the 54-card deck): seconds of CPU. `threads` workers;
/// `stop`, when set, ends the work early and the result is then nullopt.
std::optional<GameReturns> WorkOutGameReturns(const engine::PayTable& table, unsigned threads,
                                              const std::atomic<bool>* stop = nullptr);

/// How the figures are worked out: WorkOutGameReturns, or a cheaper stand-in where the whole
/// game would take too long (a sanitized test build).
using GameReturnsComputation = std::function<std::optional<GameReturns>(
    const engine::PayTable& table, unsigned threads, const std::atomic<bool>* stop)>;

/// "best play 132.6559 %, the fifteen rules 123.6121 %": the two returns, as the Coach shows
/// them.
std::string GameReturnsText(const GameReturns& returns);

/// Works out GameReturns on a thread of its own, one pay table after another, and keeps every
/// answer: asking again for a pay table costs nothing, and nobody who asks ever waits. A
/// window asks as it opens and shows the figures when they come.
class GameReturnsWorker {
public:
    /// Called on the worker's thread once the figures for `table` are known.
    using Done = std::function<void(const engine::PayTable& table, const GameReturns& returns)>;

    /// `threads`: workers of each computation. One keeps a core free for the play.
    explicit GameReturnsWorker(unsigned threads = 1,
                               GameReturnsComputation compute = WorkOutGameReturns);
    /// Stops a computation in progress (its figures are not kept) and ends the thread.
    ~GameReturnsWorker();
    GameReturnsWorker(const GameReturnsWorker&) = delete;
    GameReturnsWorker& operator=(const GameReturnsWorker&) = delete;

    /// The figures for `table` when they are known already. Otherwise nullopt, and `done` is
    /// called on the worker's thread once they are (asking twice calls both).
    std::optional<GameReturns> Request(const engine::PayTable& table, Done done);

private:
    void Run();

    const unsigned threads_;
    const GameReturnsComputation compute_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::pair<engine::PayTable, GameReturns>> known_;
    /// Pay tables asked for and not yet worked out, oldest first, with who waits for each.
    std::vector<std::pair<engine::PayTable, std::vector<Done>>> asked_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace coach
