#include "engine/Engine.h"

#include <algorithm>
#include <optional>
#include <random>
#include <utility>

#include "engine/BestHold.h"
#include "engine/Hand.h"
#include "engine/HoldStrategy.h"
#include "platform/DetachedThread.h"

namespace engine {

namespace {

constexpr platform::Point kNoPoint{-1, -1};
constexpr std::uint32_t kBetRedrawAfterMs = 30000;

// Bet choices of the options dialog's bet list.
constexpr int kBetChoiceCurrent = 0;
constexpr int kBetChoiceThree = 3;
constexpr int kBetChoiceRandom = 4;
constexpr int kBetMaxBet = 3;

Engine::RandomSource DefaultRandom() {
    return [generator = std::mt19937(std::random_device{}())]() mutable {
        return static_cast<int>(generator() >> 1);  // 31 bits: never negative
    };
}

bool IsNone(platform::Point point) { return point.x < 0 || point.y < 0; }

}  // namespace

// The click point is shared without a lock; it must not fall back to a locked atomic.
static_assert(std::atomic<platform::Point>::is_always_lock_free);

struct Engine::SolveState {
    std::atomic<bool> thinking{false};
    // Atomic because the main thread may set a bet or pick point while a solve runs; the
    // solver's result then overwrites it when the solve ends.
    std::atomic<platform::Point> clickPoint{kNoPoint};

    // The solve's inputs: written by the main thread only while `thinking` is clear, read by
    // the solver while it is set.
    screen::GameStateString snapshotString;
    Hand engineHand;
    // Taken when the solve starts rather than read live, so the screen reader can move the
    // button while a solve runs without racing the solver.
    platform::Point dealDrawPoint = kNoPoint;
    // The hold strategy and the pay table the solve values holds with.
    bool bestHold = false;
    PayTable payTable;
};

namespace {

/// Whether the reader made out every card: each shows its rank and suit, or is wild.
bool EveryCardRead(const Hand& hand) {
    return std::all_of(hand.begin(), hand.end(), [](const card& c) {
        return c.wild || (c.rank != kRankUnknown && c.suit != kSuitUnknown);
    });
}

/// The next click towards the hold with the highest expected return: the first card in table
/// order that it keeps and that does not show as held, else Deal/Draw. Cards held already stay
/// held, so each solve chooses among the holds that keep them. Nullopt for a hand that cannot
/// have been dealt (a card twice, a third wild card): a misreading no return can be worked out
/// for.
std::optional<platform::Point> NextBestHoldClick(const Hand& engineHand,
                                                 platform::Point dealDrawPoint,
                                                 const PayTable& table) {
    const std::optional<BestHoldChoice> choice = EvaluateHolds(engineHand, table);
    if (!choice) {
        return std::nullopt;
    }
    const HoldMask toClick = choice->bestHold & static_cast<HoldMask>(~HeldMask(engineHand));
    for (std::size_t i = 0; i < engineHand.size() && i < 5; ++i) {
        if ((toClick >> i) & 1u) {
            return platform::Point{engineHand[i].x, engineHand[i].y};
        }
    }
    return dealDrawPoint;
}

/// The solver thread's work: the hold decision while the draw button is shown, else none.
/// A card that could not be read (a dialog or banner of the page over it, say) leaves the
/// hand unknown: no decision until a reading shows all five.
platform::Point Solve(const screen::GameStateString& snapshot, const Hand& engineHand,
                      platform::Point dealDrawPoint, bool bestHold, const PayTable& table) {
    if (!snapshot.IsShown(screen::DrawButton) || !EveryCardRead(engineHand)) {
        return kNoPoint;
    }
    if (bestHold) {
        // A hand that cannot be valued is played by the rules, as it always was, rather than
        // leave AutoPlay waiting on a reading that may never change.
        if (const std::optional<platform::Point> point =
                NextBestHoldClick(engineHand, dealDrawPoint, table)) {
            return *point;
        }
    }
    return NextHoldClick(engineHand, dealDrawPoint);
}

}  // namespace

Engine::Engine(const ScreenReadings& readings, const config::Settings& settings,
               const platform::Clock& clock)
    : Engine(readings, settings, clock, DefaultRandom(), &platform::StartDetachedThread) {}

Engine::Engine(const ScreenReadings& readings, const config::Settings& settings,
               const platform::Clock& clock, RandomSource random, ThreadLauncher launcher)
    : readings_(readings),
      settings_(settings),
      clock_(clock),
      random_(random ? std::move(random) : DefaultRandom()),
      launcher_(launcher ? std::move(launcher) : ThreadLauncher(&platform::StartDetachedThread)),
      solve_(std::make_shared<SolveState>()) {}

// A running solver keeps its own reference to the shared state and is not waited for.
Engine::~Engine() = default;

bool Engine::RunOnCallingThread(std::function<void()> body) {
    body();
    return true;
}

void Engine::SetPayTable(const PayTable& table) { payTable_ = table; }

bool Engine::IsThinking() const { return solve_->thinking.load(std::memory_order_acquire); }

platform::Point Engine::ClickPoint() const {
    const platform::Point point = solve_->clickPoint.load(std::memory_order_acquire);
    if (readings_.anchor != clickAnchor_) {
        return kNoPoint;
    }
    return point;
}

Move Engine::ClickAt(platform::Point point) {
    solve_->clickPoint.store(point, std::memory_order_relaxed);
    clickAnchor_ = readings_.anchor;
    return {screen::kEngineClickPoint};
}

void Engine::DrawChosenBet() {
    chosenBet_ = static_cast<int>(static_cast<unsigned>(random_()) % 3) + 1;
    betTimerStartMs_ = clock_.TickCountMs();
}

Move Engine::NextMove(const screen::GameStateString& state) {
    SolveState& solve = *solve_;

    // 1. Snapshot, only while no solve is reading it.
    if (!solve.thinking.load(std::memory_order_acquire)) {
        solve.snapshotString = state;
        CopyHand(readings_.screenHand, solve.engineHand);
        snapshotBet_ = readings_.betPerLine;
    }

    // 2. Change test. A table that moved within the window changes every point of the
    // solve, so it counts as a change too.
    const bool changed = lastSolvedString_ != solve.snapshotString.Text() ||
                         HandsDiffer(solve.engineHand, solvedHand_) ||
                         readings_.anchor != solvedAnchor_ ||
                         settings_.HoldStrategy != solvedStrategy_ || payTable_ != solvedPayTable_;

    // 3. Immediate buttons. Forgetting the solved string makes a fresh solve follow once the
    // button is gone.
    for (int position : {screen::SpareButton, screen::DialogButton, screen::PromptButton}) {
        if (state.IsShown(position)) {
            lastSolvedString_.clear();
            return {position};
        }
    }

    // 4. Pick phase.
    if (!readings_.pickTargets.empty()) {
        const auto index = static_cast<unsigned>(random_()) % readings_.pickTargets.size();
        return ClickAt(readings_.pickTargets[index]);
    }

    // 5. Betting phase.
    if (state.IsShown(screen::BetMaxButton)) {
        if (!betStarted_) {
            betStarted_ = true;
            DrawChosenBet();
        }
        const int choice = settings_.EditValue;
        if (settings_.BetMax || choice == kBetChoiceThree) {
            return ClickAt(readings_.betMaxPoint);
        }
        if (choice == kBetChoiceCurrent) {
            if (snapshotBet_ == kBetMaxBet) {
                return ClickAt(readings_.betMaxPoint);
            }
            chosenBet_ = 0;
        } else if (choice == kBetChoiceRandom) {
            // "Current" leaves the aim at 0, which the game's bet never shows; without a
            // fresh draw the switch to "Random" would step the bet for ever.
            if (chosenBet_ < 1 || chosenBet_ > kBetMaxBet) {
                DrawChosenBet();
            }
        } else {
            chosenBet_ = choice;
        }
        if (choice != kBetChoiceCurrent && snapshotBet_ != chosenBet_) {
            // Each click steps the game's bet; later ticks click again until it shows the aim.
            return ClickAt(readings_.betPerLinePoint);
        }
        if (static_cast<std::uint32_t>(clock_.TickCountMs() - betTimerStartMs_) >
            kBetRedrawAfterMs) {
            DrawChosenBet();
        }
        if (solve.snapshotString.IsShown(screen::DealButton)) {
            return ClickAt(readings_.dealDrawPoint);
        }
        if (solve.snapshotString.IsShown(screen::BetPerLineButton)) {
            return ClickAt(readings_.betPerLinePoint);
        }
    }

    // 6. Solve when the string or the hand changed since the last solve.
    if (!solve.thinking.load(std::memory_order_acquire) && changed) {
        lastSolvedString_ = solve.snapshotString.Text();
        CopyHand(solve.engineHand, solvedHand_);
        solvedAnchor_ = readings_.anchor;
        clickAnchor_ = readings_.anchor;
        solve.dealDrawPoint = readings_.dealDrawPoint;
        solvedStrategy_ = settings_.HoldStrategy;
        solvedPayTable_ = payTable_;
        solve.bestHold = settings_.HoldStrategy == config::kHoldStrategyBest;
        solve.payTable = payTable_;
        solve.clickPoint.store(kNoPoint, std::memory_order_relaxed);
        solve.thinking.store(true, std::memory_order_relaxed);
        // The thread owns a reference: the state outlives the engine if need be.
        const bool started = launcher_([shared = solve_] {
            const platform::Point point =
                Solve(shared->snapshotString, shared->engineHand, shared->dealDrawPoint,
                      shared->bestHold, shared->payTable);
            shared->clickPoint.store(point, std::memory_order_relaxed);
            shared->thinking.store(false, std::memory_order_release);
        });
        if (!started) {
            solve.thinking.store(false, std::memory_order_relaxed);
        }
    }

    // 7. Answer.
    if (IsNone(ClickPoint())) {
        return {};
    }
    return {screen::kEngineClickPoint};
}

}  // namespace engine
