#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "engine/Card.h"
#include "engine/ExpectedReturn.h"
#include "engine/ScreenReadings.h"
#include "platform/Clock.h"
#include "platform/Geometry.h"
#include "gamestate/GameStateString.h"

namespace engine {

/// The engine's answer: element ids to click in order (22 = the engine click point). In
/// practice empty or one of 12, 13, 14, 22.
using Move = std::vector<int>;

/// Decides the next click once per tick: an offered button, a pick target, the bet, the deal,
/// or (on the solver thread) the next card to hold. The cards to hold are those of the fifteen
/// rules, or with the hold strategy setting at "best" those of the hold with the highest exact
/// expected return for the pay table given to SetPayTable (ties as ChooseBestHold breaks
/// them); either way they are clicked one a solve, in table order, then Deal/Draw.
///
/// Threads: NextMove and every accessor are for the main thread only. A solve runs on one
/// detached solver thread at a time. The thinking flag is the whole protocol: the solver
/// writes the click point, then clears the flag with release order; the main thread reads the
/// flag with acquire order and, while it is set, leaves the solver's inputs alone. The solver
/// works on state shared through a std::shared_ptr, so destroying the engine during a solve is
/// safe: the thread finishes on its own and its result is dropped.
class Engine {
public:
    /// A pseudo-random source; each call returns a non-negative int.
    using RandomSource = std::function<int()>;
    /// Starts `body` on a new thread that nobody waits for; false if it could not be started.
    using ThreadLauncher = std::function<bool(std::function<void()> body)>;

    /// `readings`, `settings` and `clock` must outlive the engine; they are read on the main
    /// thread only. Random numbers come from a generator seeded from std::random_device, the
    /// solver from a detached thread (platform::StartDetachedThread).
    Engine(const ScreenReadings& readings, const config::Settings& settings,
           const platform::Clock& clock);
    /// The same with an injected random source and thread launcher (tests); an empty one
    /// stands for the default.
    Engine(const ScreenReadings& readings, const config::Settings& settings,
           const platform::Clock& clock, RandomSource random, ThreadLauncher launcher);
    virtual ~Engine();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The pay table the best hold is valued with (the settings file's, read by the caller);
    /// until it is given, the practice table's. A change starts a fresh solve.
    void SetPayTable(const PayTable& table);

    /// The next move for the game state string `state`. Returns at once: when it starts a
    /// solve, the move is empty (unless the solve has already ended) and IsThinking() is true.
    Move NextMove(const screen::GameStateString& state);

    /// The thinking flag: a solve is running (acquire read).
    bool IsThinking() const;
    /// The engine click point, window coordinates; a negative coordinate means none. Once
    /// IsThinking() has returned false, this includes the last solve's result. A point worked
    /// out for a game area that has moved within the window since (the readings show another
    /// anchor) is none: it would land beside its target.
    platform::Point ClickPoint() const;

    /// A launcher for tests on virtual time: runs the solve at once on the calling thread, so
    /// NextMove returns with the solve already done; always true.
    static bool RunOnCallingThread(std::function<void()> body);

private:
    struct SolveState;

    Move ClickAt(platform::Point point);
    void DrawChosenBet();

    const ScreenReadings& readings_;
    const config::Settings& settings_;
    const platform::Clock& clock_;
    RandomSource random_;
    ThreadLauncher launcher_;

    // Shared with the solver thread: the thinking flag, the click point and the solve's
    // inputs (snapshot string, engine hand, Deal/Draw point).
    std::shared_ptr<SolveState> solve_;

    // Main thread only.
    int snapshotBet_ = 0;
    std::string lastSolvedString_;
    Hand solvedHand_;
    platform::Point solvedAnchor_{-1, -1};
    // The anchor of the readings the click point was worked out from.
    platform::Point clickAnchor_{-1, -1};
    PayTable payTable_;
    // The strategy and pay table of the last solve: a change of either solves again.
    std::int32_t solvedStrategy_ = 0;
    PayTable solvedPayTable_;
    bool betStarted_ = false;
    int chosenBet_ = 0;
    std::uint32_t betTimerStartMs_ = 0;
};

}  // namespace engine
