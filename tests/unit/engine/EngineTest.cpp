#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HandNotation.h"
#include "engine/BestHold.h"
#include "engine/Engine.h"
#include "engine/HoldStrategy.h"
#include "platform/DetachedThread.h"

namespace engine {
namespace {

using screen::GameStateString;
using test::CardX;
using test::HandFrom;
using test::kCardY;

constexpr platform::Point kDealDraw{214, 421};
constexpr platform::Point kBetMax{133, 420};
constexpr platform::Point kBetPerLine{67, 421};
constexpr platform::Point kNone{-1, -1};
const Move kClickPoint{screen::kEngineClickPoint};
const Move kNoMove{};

/// A game state string with the given positions shown.
GameStateString Shown(std::initializer_list<int> positions) {
    GameStateString state;
    for (int position : positions) {
        state.Set(static_cast<std::size_t>(position), true);
    }
    return state;
}

class FakeClock : public platform::Clock {
public:
    std::uint32_t TickCountMs() const override { return nowMs; }
    platform::LocalDateTime LocalNow() const override { return {}; }
    void SleepMs(unsigned ms) override { nowMs += ms; }

    std::uint32_t nowMs = 1000;
};

/// Waits, bounded, for a solve on a real thread to end.
bool WaitUntilSolved(const Engine& engine) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine.IsThinking()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// The engine with a scripted random source and a launcher that keeps the solve body until
/// the test runs it, so every step is deterministic.
class EngineTest : public testing::Test {
public:  // reachable from the helpers that play a decision through it
    EngineTest() {
        readings.dealDrawPoint = kDealDraw;
        readings.betMaxPoint = kBetMax;
        readings.betPerLinePoint = kBetPerLine;
        settings.BetMax = false;
        settings.EditValue = 0;
    }

    Engine& MakeEngine() {
        engine = std::make_unique<Engine>(
            readings, settings, clock,
            [this] {
                const int value = nextRandom < randomValues.size() ? randomValues[nextRandom] : 0;
                ++nextRandom;
                return value;
            },
            [this](std::function<void()> body) {
                ++launches;
                if (failLaunch) {
                    return false;
                }
                pendingSolve = std::move(body);
                return true;
            });
        return *engine;
    }

    /// Runs the solve that the engine started, as its thread would.
    void FinishSolve() {
        ASSERT_TRUE(pendingSolve) << "no solve was started";
        auto body = std::move(pendingSolve);
        pendingSolve = nullptr;
        body();
    }

    ScreenReadings readings;
    config::Settings settings;
    FakeClock clock;
    std::vector<int> randomValues;
    std::size_t nextRandom = 0;
    int launches = 0;
    bool failLaunch = false;
    std::function<void()> pendingSolve;
    std::unique_ptr<Engine> engine;
};

TEST_F(EngineTest, StartsWithNoPointAndNotThinking) {
    Engine& e = MakeEngine();
    EXPECT_FALSE(e.IsThinking());
    EXPECT_EQ(e.ClickPoint(), kNone);
}

// --- Immediate buttons ---

struct ButtonCase {
    std::initializer_list<int> shown;
    int expected;
};

TEST_F(EngineTest, ImmediateButtonsWinInPositionOrder) {
    readings.pickTargets = {{10, 10}};
    const ButtonCase cases[] = {
        {{12}, 12},     {{13}, 13},     {{14}, 14},
        {{12, 14}, 12}, {{13, 14}, 13}, {{14, 18, 16}, 14},  // before the betting phase
        {{13, 17}, 13},                                      // before a solve
    };
    Engine& e = MakeEngine();
    for (const ButtonCase& c : cases) {
        EXPECT_EQ(e.NextMove(Shown(c.shown)), Move{c.expected}) << "expected " << c.expected;
    }
    EXPECT_EQ(launches, 0);
}

TEST_F(EngineTest, ButtonDuringSolveForgetsTheSolvedStringSoASolveFollows) {
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    Engine& e = MakeEngine();
    const GameStateString draw = Shown({screen::DrawButton});

    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_TRUE(e.IsThinking());
    EXPECT_EQ(e.NextMove(Shown({screen::DrawButton, screen::DialogButton})),
              Move{screen::DialogButton});
    FinishSolve();
    EXPECT_EQ(launches, 1);

    // Same string and hand as the finished solve, but the button emptied the solved string.
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_EQ(launches, 2);
    EXPECT_TRUE(e.IsThinking());
}

// --- Pick phase ---

TEST_F(EngineTest, PickTargetChosenByRandomIndexAndBeatsBetting) {
    readings.pickTargets = {{10, 20}, {30, 40}, {50, 60}};
    randomValues = {7, 3};  // 7 % 3 = 1, then 3 % 3 = 0
    Engine& e = MakeEngine();
    const GameStateString betting = Shown({screen::BetMaxButton, screen::DealButton});

    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), (platform::Point{30, 40}));
    EXPECT_EQ(e.NextMove(GameStateString()), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), (platform::Point{10, 20}));
    EXPECT_EQ(launches, 0);
}

// --- Betting phase ---

struct BetCase {
    const char* why;
    bool betMax;
    int choice;
    int betOnScreen;
    std::initializer_list<int> shown;  // besides BetMaxButton
    platform::Point expected;          // kNone: no betting answer, a solve starts
};

TEST_F(EngineTest, BettingPhaseAnswers) {
    // The first draw of the chosen bet is 4 % 3 + 1 = 2.
    const BetCase cases[] = {
        {"Bet Max option, whatever the choice", true, 2, 1, {16}, kBetMax},
        {"Bet Max option with Current", true, 0, 2, {16}, kBetMax},
        {"choice 3", false, 3, 1, {16, 19}, kBetMax},
        {"Current, bet 2, deal shown", false, 0, 2, {16, 19}, kDealDraw},
        {"Current, bet 3", false, 0, 3, {16, 19}, kBetMax},
        {"choice 2, bet 1", false, 2, 1, {16, 19}, kBetPerLine},
        {"choice 2, bet 2, deal shown", false, 2, 2, {16, 19}, kDealDraw},
        {"choice 1, bet 1, no deal, bet per line shown", false, 1, 1, {19}, kBetPerLine},
        {"Current, no deal, bet per line shown", false, 0, 1, {19}, kBetPerLine},
        {"Random aims at the drawn bet", false, 4, 1, {16, 19}, kBetPerLine},
        {"Random reached", false, 4, 2, {16, 19}, kDealDraw},
        {"Current, neither deal nor bet per line", false, 0, 1, {}, kNone},
    };
    for (const BetCase& c : cases) {
        randomValues = {4};
        nextRandom = 0;
        launches = 0;
        settings.BetMax = c.betMax;
        settings.EditValue = c.choice;
        readings.betPerLine = c.betOnScreen;
        Engine& e = MakeEngine();
        GameStateString state = Shown(c.shown);
        state.Set(screen::BetMaxButton, true);
        const Move move = e.NextMove(state);
        if (c.expected == kNone) {
            EXPECT_EQ(move, kNoMove) << c.why;
            EXPECT_EQ(launches, 1) << c.why;
        } else {
            EXPECT_EQ(move, kClickPoint) << c.why;
            EXPECT_EQ(e.ClickPoint(), c.expected) << c.why;
            EXPECT_EQ(launches, 0) << c.why;
        }
    }
}

TEST_F(EngineTest, FixedChoiceStepsTheBetUntilTheScreenShowsIt) {
    settings.EditValue = 2;
    readings.betPerLine = 1;
    Engine& e = MakeEngine();
    const GameStateString betting = Shown({15, 16, 18, 19});
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kBetPerLine);
    EXPECT_EQ(e.NextMove(betting), kClickPoint);  // the click did not take: again
    EXPECT_EQ(e.ClickPoint(), kBetPerLine);
    readings.betPerLine = 2;
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);
}

TEST_F(EngineTest, RandomAimIsRedrawnOnlyAfterThirtySecondsOnTarget) {
    settings.EditValue = 4;
    randomValues = {4, 0, 2};  // aims 2, then 1, then 3
    readings.betPerLine = 2;
    clock.nowMs = 0xFFFFF000u;  // the tick count wraps during the test
    Engine& e = MakeEngine();
    const GameStateString betting = Shown({16, 18, 19});

    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);

    clock.nowMs += 30000;  // exactly 30 s: not more
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);

    clock.nowMs += 1;  // now past: a new aim (1) is drawn, this tick still deals
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kBetPerLine);

    // Off target, time never redraws: the bet is stepped first.
    clock.nowMs += 100000;
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kBetPerLine);
    EXPECT_EQ(nextRandom, 2u);

    readings.betPerLine = 1;  // on target and long overdue: redraw to 3, deal on this tick
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);
    EXPECT_EQ(nextRandom, 3u);
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kBetPerLine);
}

TEST_F(EngineTest, ChosenBetIsDrawnOnFirstBettingPhaseOnly) {
    settings.EditValue = 4;
    randomValues = {1, 0};  // aim 2; a second draw would aim 1
    readings.betPerLine = 2;
    Engine& e = MakeEngine();
    EXPECT_EQ(e.NextMove(GameStateString()), kNoMove);  // no betting phase: nothing drawn
    EXPECT_EQ(nextRandom, 0u);
    FinishSolve();  // that first string started a (pointless) solve
    EXPECT_EQ(e.NextMove(Shown({16, 18})), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);
    EXPECT_EQ(e.NextMove(Shown({16, 18})), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);
    EXPECT_EQ(nextRandom, 1u);
}

TEST_F(EngineTest, SwitchFromCurrentToRandomDrawsAFreshAim) {
    // "Current" leaves the aim at 0; "Random" must not step the bet for ever towards it.
    settings.EditValue = 0;
    randomValues = {0, 1};  // first aim 1, fresh aim 2
    readings.betPerLine = 2;
    Engine& e = MakeEngine();
    const GameStateString betting = Shown({16, 18, 19});
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);

    settings.EditValue = 4;
    EXPECT_EQ(e.NextMove(betting), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);
    EXPECT_EQ(nextRandom, 2u);
}

// --- Solve ---

TEST_F(EngineTest, DrawPhaseSolvesThenAnswersTheHoldClick) {
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    Engine& e = MakeEngine();
    const GameStateString draw = Shown({screen::DrawButton});

    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_TRUE(e.IsThinking());
    EXPECT_EQ(e.NextMove(draw), kNoMove);  // still thinking
    EXPECT_EQ(launches, 1);
    FinishSolve();
    EXPECT_FALSE(e.IsThinking());
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(0), kCardY}));

    // Unchanged screen (the click did not take): the same click again, no new solve.
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(0), kCardY}));
    EXPECT_EQ(launches, 1);

    // The card shows as held: a new solve for the next card.
    readings.screenHand[0].held = true;
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_EQ(launches, 2);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(1), kCardY}));

    readings.screenHand[1].held = true;
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);
}

// A card the reader could not make out (covered by a page's dialog, say) leaves the hand
// unknown: nothing is clicked until a reading shows all five, wild cards counting as read.
TEST_F(EngineTest, NoHoldDecisionUntilEveryCardIsRead) {
    struct Case {
        const char* hand;
        bool decides;
    };
    const Case cases[] = {
        {"JC JD 4H 7S 9C", true},  {"JC ?? 4H 7S 9C", false}, {"JC J? 4H 7S 9C", false},
        {"?C JD 4H 7S 9C", false}, {"JC JD 4H 7S ??w", true},
    };
    for (const Case& c : cases) {
        readings.screenHand = HandFrom(c.hand);
        Engine& e = MakeEngine();
        const GameStateString draw = Shown({screen::DrawButton});
        EXPECT_EQ(e.NextMove(draw), kNoMove) << c.hand;
        FinishSolve();
        EXPECT_EQ(e.NextMove(draw), c.decides ? kClickPoint : kNoMove) << c.hand;
        EXPECT_EQ(e.ClickPoint() != kNone, c.decides) << c.hand;
    }
    // Once the cover goes, the hand reads in full and the decision follows.
    readings.screenHand = HandFrom("JC ?? 4H 7S 9C");
    Engine& e = MakeEngine();
    const GameStateString draw = Shown({screen::DrawButton});
    e.NextMove(draw);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(0), kCardY}));
}

TEST_F(EngineTest, CardsThatOnlyMovedStartNoSolve) {
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    Engine& e = MakeEngine();
    const GameStateString draw = Shown({screen::DrawButton});
    e.NextMove(draw);
    FinishSolve();
    readings.screenHand[2].x += 3;
    readings.screenHand[3].wild = true;
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(launches, 1);
}

TEST_F(EngineTest, ATableThatMovedWithinTheWindowDropsItsPointsAndSolvesAgain) {
    readings.anchor = {392, 421};
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    Engine& e = MakeEngine();
    const GameStateString draw = Shown({screen::DrawButton});
    e.NextMove(draw);
    FinishSolve();
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(0), kCardY}));

    // The page moved the table 7 pixels: the old point would land beside the card.
    readings.anchor = {399, 421};
    EXPECT_EQ(e.ClickPoint(), kNone);
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_EQ(launches, 2) << "a fresh solve on the table where it is now";
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);

    // A bet point set for the new place stands; one for the old place does not.
    readings.anchor = {392, 421};
    EXPECT_EQ(e.ClickPoint(), kNone);
}

TEST_F(EngineTest, WithoutDrawButtonASolveEndsWithNoPoint) {
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    Engine& e = MakeEngine();
    EXPECT_EQ(e.NextMove(GameStateString()), kNoMove);
    EXPECT_EQ(launches, 1);
    FinishSolve();
    EXPECT_EQ(e.ClickPoint(), kNone);
    EXPECT_EQ(e.NextMove(GameStateString()), kNoMove);
    EXPECT_EQ(launches, 1);
}

TEST_F(EngineTest, SolveWorksOnTheSnapshotTakenWhenItStarted) {
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    Engine& e = MakeEngine();
    const GameStateString draw = Shown({screen::DrawButton});
    e.NextMove(draw);

    // While thinking, new readings are not taken and the Deal/Draw point is the old one.
    readings.screenHand = HandFrom("2C 5D 8H TS KC");
    readings.dealDrawPoint = {1, 1};
    EXPECT_EQ(e.NextMove(Shown({screen::DrawButton, screen::BetPerLineButton})), kNoMove);
    FinishSolve();
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(0), kCardY}));

    // Now the new hand is taken and solved: nothing to hold, draw at the new point.
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_EQ(launches, 2);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), (platform::Point{1, 1}));
}

TEST_F(EngineTest, SolverResultOverwritesAPointSetDuringTheSolve) {
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    Engine& e = MakeEngine();
    e.NextMove(Shown({screen::DrawButton}));
    readings.pickTargets = {{5, 6}};
    EXPECT_EQ(e.NextMove(Shown({screen::DrawButton})), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), (platform::Point{5, 6}));
    FinishSolve();
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(0), kCardY}));
}

TEST_F(EngineTest, ThreadStartFailureClearsTheFlagAndWaitsForAChange) {
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    failLaunch = true;
    Engine& e = MakeEngine();
    const GameStateString draw = Shown({screen::DrawButton});
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_FALSE(e.IsThinking());
    EXPECT_EQ(e.ClickPoint(), kNone);
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_EQ(launches, 1);  // nothing changed: no new attempt

    failLaunch = false;
    readings.screenHand[4].rank = 10;
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_EQ(launches, 2);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
}

TEST_F(EngineTest, SolveOnTheCallingThreadAnswersAtOnce) {
    readings.screenHand = HandFrom("AH KH QH JH 9H");
    Engine e(readings, settings, clock, nullptr, &Engine::RunOnCallingThread);
    EXPECT_EQ(e.NextMove(Shown({screen::DrawButton})), kClickPoint);
    EXPECT_FALSE(e.IsThinking());
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(0), kCardY}));
}

// --- The best hold ---

/// The clicks of one whole hold decision, one solve each, the game showing each clicked card
/// as held: 1-based positions, 0 for Deal/Draw.
std::vector<int> PlayDecision(EngineTest& test, Engine& e) {
    const GameStateString draw = Shown({screen::DrawButton});
    std::vector<int> clicks;
    for (int round = 0; round < 8; ++round) {
        Move move = e.NextMove(draw);
        if (test.pendingSolve) {
            test.FinishSolve();
            move = e.NextMove(draw);
        }
        if (move != kClickPoint) {
            ADD_FAILURE() << "no click after a solve";
            break;
        }
        const platform::Point point = e.ClickPoint();
        if (point == kDealDraw) {
            clicks.push_back(0);
            break;
        }
        for (std::size_t i = 0; i < test.readings.screenHand.size(); ++i) {
            card& each = test.readings.screenHand[i];
            if (each.x == point.x && each.y == point.y) {
                EXPECT_FALSE(each.held) << "a held card clicked again";
                each.held = true;
                clicks.push_back(static_cast<int>(i) + 1);
            }
        }
    }
    return clicks;
}

/// Only five of a kind pays: the holds of two wild cards and one natural card tie exactly,
/// each natural card's rank being as likely to come three times as another's.
PayTable FiveOfAKindOnly() {
    PayTable table;
    table.multipliers.fill(0);
    table.multipliers[static_cast<int>(HandCategory::FiveOfAKind)] = 100;
    return table;
}

TEST_F(EngineTest, BestHoldOptionPlaysTheHoldWithTheHighestReturn) {
    struct Case {
        const char* name;
        const char* hand;
        PayTable table;
        std::vector<int> rules;  // what the fifteen rules click, for contrast
        std::vector<int> best;
    };
    PayTable nothingPays;
    nothingPays.multipliers.fill(0);
    const Case cases[] = {
        // The rules hold no single high card; the best keeps the king (kings or better pay).
        {"lone_king", "KH 7C 5D 3S 2H", PayTable{}, {0}, {1, 0}},
        {"lone_ace_first", "AS 9D 6C 4H 2S", PayTable{}, {0}, {1, 0}},
        // Both agree: the clicks are the same.
        {"high_pair", "8S KD KH 4C 2S", PayTable{}, {2, 3, 0}, {2, 3, 0}},
        // A wild card, scored as the game scores it: the rules keep it alone, the best adds
        // the king.
        {"wild_and_king", "??w 7C 5D 3S KH", PayTable{}, {1, 0}, {1, 5, 0}},
        // A card the player held stays held: the best adds the king to it.
        {"held_card_stays", "KH 7C 5D 3S* 2H", PayTable{}, {0}, {1, 0}},
        // A pay table where nothing pays: every hold ties, and a tie goes to the rules.
        {"tie_to_the_rules", "KH 7C 5D 3S 2H", nothingPays, {0}, {0}},
        // Three holds of three cards tie above the rules' two wild cards: the first in table
        // order of the equals.
        {"tie_among_equals", "??w ??w 2C 5D 8H", FiveOfAKindOnly(), {1, 2, 0}, {1, 2, 3, 0}},
        // Ten to ace of hearts with a wild card is a wild royal flush already: the rules take
        // the wild card first, then four to a royal; the best keeps all five.
        {"pat_wild_royal", "TH JH QH ??w AH", PayTable{}, {4, 1, 2, 3, 5, 0}, {1, 2, 3, 4, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool best : {false, true}) {
            settings.HoldStrategy = best ? config::kHoldStrategyBest : config::kHoldStrategyRules;
            readings.screenHand = HandFrom(c.hand);
            Engine& e = MakeEngine();
            e.SetPayTable(c.table);
            const std::vector<int> clicks = PlayDecision(*this, e);
            EXPECT_EQ(clicks, best ? c.best : c.rules) << (best ? "best" : "rules");
        }
    }
}

// The tie above is a real one: the three holds return exactly the same, above the rules'.
TEST(BestHoldTies, TheTieAmongEqualsIsExact) {
    const std::optional<BestHoldChoice> choice =
        EvaluateHolds(HandFrom("??w ??w 2C 5D 8H"), FiveOfAKindOnly());
    ASSERT_TRUE(choice);
    const auto& r = choice->returns.byHold;
    EXPECT_EQ(r[0b00111], r[0b01011]);
    EXPECT_EQ(r[0b00111], r[0b10011]);
    EXPECT_GT(r[0b00111], r[0b00011]);
    EXPECT_EQ(choice->rulesHold, 0b00011);
}

// A hand that cannot have been dealt (the same card twice: a misreading) has no return to
// work out; it is played by the rules rather than left waiting.
TEST_F(EngineTest, BestHoldOptionPlaysAnImpossibleHandByTheRules) {
    settings.HoldStrategy = config::kHoldStrategyBest;
    readings.screenHand = HandFrom("JC JC 4H 7S 9C");
    Engine& e = MakeEngine();
    EXPECT_EQ(PlayDecision(*this, e), (std::vector<int>{1, 2, 0}));  // the "pair" of jacks
}

// The option or the pay table changed while a hand waits (the options dialog closed with
// OK): the next tick solves again with the new one.
TEST_F(EngineTest, ChangingTheStrategySolvesAgain) {
    readings.screenHand = HandFrom("KH 7C 5D 3S 2H");
    Engine& e = MakeEngine();
    const GameStateString draw = Shown({screen::DrawButton});
    e.NextMove(draw);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);

    settings.HoldStrategy = config::kHoldStrategyBest;
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_EQ(launches, 2);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), (platform::Point{CardX(0), kCardY}));

    PayTable nothingPays;
    nothingPays.multipliers.fill(0);
    e.SetPayTable(nothingPays);
    EXPECT_EQ(e.NextMove(draw), kNoMove);
    EXPECT_EQ(launches, 3);
    FinishSolve();
    EXPECT_EQ(e.NextMove(draw), kClickPoint);
    EXPECT_EQ(e.ClickPoint(), kDealDraw);
}

// --- Real solver threads ---

TEST(EngineThreadTest, RealSolverPlaysAWholeHoldDecision) {
    ScreenReadings readings;
    readings.dealDrawPoint = kDealDraw;
    readings.screenHand = HandFrom("AH KH QH JH 9H");
    const config::Settings settings;
    FakeClock clock;
    Engine e(readings, settings, clock);
    const GameStateString draw = Shown({screen::DrawButton});

    std::vector<platform::Point> clicks;
    for (int round = 0; round < 10; ++round) {
        Move move = e.NextMove(draw);
        ASSERT_TRUE(WaitUntilSolved(e));
        if (move.empty()) {
            move = e.NextMove(draw);
        }
        ASSERT_EQ(move, kClickPoint);
        const platform::Point point = e.ClickPoint();
        clicks.push_back(point);
        if (point == kDealDraw) {
            break;
        }
        for (card& each : readings.screenHand) {
            if (each.x == point.x && each.y == point.y) {
                each.held = true;  // as the game shows it after the click
            }
        }
    }
    const std::vector<platform::Point> expected = {
        {CardX(0), kCardY}, {CardX(1), kCardY}, {CardX(2), kCardY}, {CardX(3), kCardY}, kDealDraw};
    EXPECT_EQ(clicks, expected);
}

TEST(EngineThreadTest, DestroyingTheEngineDuringASolveIsSafe) {
    ScreenReadings readings;
    readings.dealDrawPoint = kDealDraw;
    readings.screenHand = HandFrom("JC JD 4H 7S 9C");
    const config::Settings settings;
    FakeClock clock;

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Owned jointly, so the thread may still be inside set_value when the test returns.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> solveFinished = finished->get_future();
    auto launcher = [&](std::function<void()> body) {
        return platform::StartDetachedThread([body = std::move(body), released, finished] {
            released.wait();
            body();
            finished->set_value();
        });
    };
    auto e = std::make_unique<Engine>(readings, settings, clock, nullptr, launcher);
    EXPECT_EQ(e->NextMove(Shown({screen::DrawButton})), kNoMove);
    EXPECT_TRUE(e->IsThinking());
    e.reset();
    release.set_value();
    EXPECT_EQ(solveFinished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace engine
