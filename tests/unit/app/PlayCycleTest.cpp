#include "app/PlayCycle.h"

#include <gtest/gtest.h>

#include "PlayFakes.h"
#include "app/TimerIds.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"

namespace app::testing {
namespace {

using platform::MouseButton;

/// The main window's logic on virtual time: timers are delivered by the sim, the screen reader
/// and engine are scripted, the display and window record what they are told.
class PlayCycleTest : public ::testing::Test {
protected:
    sim::VirtualTime time;
    sim::SimDesktop desktop;
    FakeScreen screen;
    FakeEngine engine;
    RecordingDisplay display;
    RecordingWindow window;
    config::Settings settings;
    screen::PlayState playState;
    input::Random random{7};
    input::Mouse mouse{desktop, time, [this] { time.DeliverDue(); }, [this] { return random.Next(); }};
    PlayCycle cycle{{screen, engine, display, window}, {desktop, time, time, mouse}, settings,
                    playState};

    void SetUp() override {
        time.SetHandler([this](unsigned id) { cycle.OnTimer(id); });
        desktop.SetCursorPos({600, 500});
        screen.state = State(kInHand);
        cycle.Start();
    }

    void Advance(std::uint64_t ms) { ASSERT_TRUE(time.AdvanceBy(ms)) << time.LastFailure(); }
    std::string Status() { return window.lines[0]; }
    unsigned PlayPeriod() const { return static_cast<unsigned>(settings.PlaySpeed) * 301; }
    bool Armed(unsigned id) const { return time.IsArmed(id); }
    void NoGame() {
        screen.hasGameWindow = false;
        screen.areaLocated = false;
        screen.locateSucceeds = false;
    }
};

// --- monitor timer ------------------------------------------------------------------------

TEST_F(PlayCycleTest, StartWritesStatisticsLinesAndArmsMonitorAndClockEnable) {
    EXPECT_EQ(window.lines[2], "Games: 0");
    EXPECT_EQ(window.lines[3], "Best: 0");
    EXPECT_EQ(window.lines[4], "Tokens: 0");
    EXPECT_EQ(time.PeriodOf(kMonitorTimer), 500u);
    EXPECT_EQ(time.PeriodOf(kClockEnableTimer), 60000u);
    EXPECT_TRUE(cycle.stepReady());
    EXPECT_FALSE(cycle.clockEnabled());
}

TEST_F(PlayCycleTest, NoGameWindowReadsGameNotFoundEveryTickWithoutReading) {
    NoGame();
    Advance(500);
    EXPECT_EQ(Status(), "Game Not Found");
    EXPECT_TRUE(playState.gameLostSeen);
    Advance(2000);
    EXPECT_EQ(screen.readCount, 0);
    EXPECT_EQ(time.Deliveries().size(), 5u) << "one monitor tick per 500 ms";
}

TEST_F(PlayCycleTest, SearchingTextFollowsZoomResetPendingFlag) {
    screen.areaLocated = false;
    screen.locateSucceeds = false;
    Advance(500);
    EXPECT_EQ(Status(), "Searching for game area");
    screen.zoomResetPending = true;
    Advance(500);
    EXPECT_EQ(Status(), "searching for game area");
    EXPECT_FALSE(playState.gameLostSeen);
}

TEST_F(PlayCycleTest, BugReportDialogFreezesStatusUntilItCloses) {
    NoGame();
    Advance(500);
    ASSERT_EQ(Status(), "Game Not Found");
    sim::WindowSpec bugReport;
    bugReport.className = "libBRDlg";
    bugReport.title = "Send Bug Report";
    bugReport.kind = platform::WindowKind::Dialog;
    bugReport.outer = {10, 10, 300, 200};
    const auto dialog = desktop.AddWindow(bugReport);
    screen.hasGameWindow = true;
    screen.locateSucceeds = true;
    Advance(1500);
    EXPECT_EQ(Status(), "Game Not Found");
    EXPECT_EQ(screen.locateCount, 1) << "no searching while the dialog is open";
    EXPECT_TRUE(Armed(kMonitorTimer));

    desktop.DestroyWindow(dialog);
    Advance(500);
    EXPECT_EQ(Status(), "Monitoring game...");
}

TEST_F(PlayCycleTest, MonitoringWithAlwaysHintAsksTheEngineEveryTick) {
    engine.nextMove = {13};
    Advance(1000);
    EXPECT_EQ(Status(), "Monitoring game...");
    EXPECT_EQ(engine.asked.size(), 2u);
    ASSERT_EQ(display.moves.size(), 2u);
    EXPECT_EQ(display.moves.back(), Move{13});
    EXPECT_EQ(display.states.size(), 2u);
}

TEST_F(PlayCycleTest, MonitoringWithoutAlwaysHintNeverAsksTheEngine) {
    settings.AlwaysHint = false;
    Advance(1500);
    EXPECT_EQ(screen.readCount, 3);
    EXPECT_TRUE(engine.asked.empty());
    EXPECT_TRUE(display.moves.empty());
    EXPECT_EQ(display.states.size(), 3u);
}

TEST_F(PlayCycleTest, MonitoringWhileTheEngineThinksClearsTheMarkAndSaysThinking) {
    engine.startsSolve = true;
    Advance(500);
    EXPECT_EQ(Status(), "Thinking...");
    ASSERT_EQ(display.moves.size(), 1u);
    EXPECT_TRUE(display.moves[0].empty());
}

// --- AutoPlay -----------------------------------------------------------------------------

TEST_F(PlayCycleTest, AutoPlayWithNoGameChangesNothing) {
    NoGame();
    cycle.ToggleAutoPlay();
    EXPECT_FALSE(playState.autoPlay);
    EXPECT_TRUE(window.autoPlayLooks.empty());
    for (unsigned id : {kAutoPlayTimer, kPlayTimeTimer, kClockTimer, kForegroundTimer}) {
        EXPECT_FALSE(Armed(id)) << id;
    }
}

TEST_F(PlayCycleTest, AutoPlayOnArmsItsTimersLiftsTheCursorAndOffUndoesIt) {
    settings.PlayTime = 2;
    cycle.ToggleAutoPlay();
    EXPECT_TRUE(playState.autoPlay);
    EXPECT_EQ(desktop.CursorPos(), (platform::Point{600, 475}));
    EXPECT_EQ(time.PeriodOf(kAutoPlayTimer), 500u);
    EXPECT_EQ(time.PeriodOf(kPlayTimeTimer), 14400000u);
    EXPECT_EQ(time.PeriodOf(kClockTimer), 1000u);
    EXPECT_EQ(time.PeriodOf(kForegroundTimer), 500u);
    EXPECT_EQ(window.autoPlayLooks, std::vector<bool>{true});

    cycle.ToggleAutoPlay();
    EXPECT_FALSE(playState.autoPlay);
    for (unsigned id : {kAutoPlayTimer, kPlayTimeTimer, kClockTimer, kForegroundTimer}) {
        EXPECT_FALSE(Armed(id)) << id;
    }
    EXPECT_EQ(window.autoPlayLooks, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Armed(kMonitorTimer));
}

TEST_F(PlayCycleTest, AutoPlayStepsClickTheMoveAtThePlaySpeed) {
    engine.nextMove = {14};
    cycle.ToggleAutoPlay();
    Advance(499);
    EXPECT_TRUE(screen.clicked.empty());
    Advance(1);
    ASSERT_EQ(screen.clicked.size(), 1u);
    EXPECT_EQ(screen.clicked[0], Move{14});
    EXPECT_EQ(time.DueAt(kAutoPlayTimer), time.NowMs() + PlayPeriod());
    Advance(PlayPeriod());
    EXPECT_EQ(screen.clicked.size(), 2u);
    EXPECT_EQ(Status(), "Playing...");
}

TEST_F(PlayCycleTest, MonitorTickReadsNothingWhileAutoPlayRuns) {
    settings.PlaySpeed = 10;
    cycle.ToggleAutoPlay();
    const int readsBefore = screen.readCount;
    Advance(1000);  // monitor ticks at 500 and 1000, one AutoPlay step at 500
    EXPECT_EQ(screen.readCount, readsBefore + 1);
    EXPECT_EQ(Status(), "Playing...");
}

TEST_F(PlayCycleTest, DeferredStepClicksTheEnginePointOnceTheSolveEnds) {
    engine.startsSolve = true;
    cycle.ToggleAutoPlay();
    Advance(500);
    EXPECT_FALSE(cycle.stepReady());
    EXPECT_EQ(time.PeriodOf(kStepWaitTimer), 20u);

    // AutoPlay ticks in between take no step.
    const int reads = screen.readCount;
    Advance(PlayPeriod() * 2);
    EXPECT_EQ(screen.readCount, reads);
    EXPECT_TRUE(screen.clicked.empty());
    EXPECT_TRUE(Armed(kStepWaitTimer)) << "stays armed while the engine thinks";

    engine.FinishSolve({120, 340});
    Advance(20);
    ASSERT_EQ(screen.clicked.size(), 1u);
    EXPECT_EQ(screen.clicked[0], Move{22});
    EXPECT_EQ(screen.readCount, reads + 1) << "re-located before the click";
    EXPECT_TRUE(cycle.stepReady());
    EXPECT_FALSE(Armed(kStepWaitTimer));
    const sim::TimerDelivery last = time.Deliveries().back();
    EXPECT_EQ(last.timerId, kStepWaitTimer);
    EXPECT_EQ(time.DueAt(kAutoPlayTimer), last.atMs + PlayPeriod()) << "restarted by the click";
}

TEST_F(PlayCycleTest, DeferredStepWithoutAPointClicksNothingAndGoesOn) {
    engine.startsSolve = true;
    cycle.ToggleAutoPlay();
    Advance(500);
    engine.FinishSolve({-1, -1});
    Advance(20);
    EXPECT_TRUE(screen.clicked.empty());
    EXPECT_TRUE(cycle.stepReady());
    EXPECT_TRUE(playState.autoPlay);
}

TEST_F(PlayCycleTest, PendingStepWaitAfterSwitchingOffClicksNothing) {
    engine.startsSolve = true;
    cycle.ToggleAutoPlay();
    Advance(500);
    cycle.ToggleAutoPlay();
    engine.FinishSolve({50, 60});
    Advance(20);
    EXPECT_TRUE(screen.clicked.empty());
    EXPECT_TRUE(cycle.stepReady());
    EXPECT_FALSE(Armed(kAutoPlayTimer));
}

TEST_F(PlayCycleTest, HandEndWithoutPlayAgainStopsBeforeAskingTheEngine) {
    settings.AlwaysPlayAgain = false;
    screen.state = State(kBetweenHands);
    cycle.ToggleAutoPlay();
    Advance(500);
    EXPECT_FALSE(playState.autoPlay);
    EXPECT_TRUE(engine.asked.empty());
    EXPECT_TRUE(screen.clicked.empty());
}

TEST_F(PlayCycleTest, LosingTheGameWindowSwitchesAutoPlayOff) {
    engine.nextMove = {13};
    cycle.ToggleAutoPlay();
    Advance(500);
    screen.hasGameWindow = false;
    screen.areaLocated = false;
    screen.locateSucceeds = false;
    Advance(PlayPeriod());
    EXPECT_FALSE(playState.autoPlay);
    EXPECT_FALSE(Armed(kAutoPlayTimer));
}

// --- Play Hint ----------------------------------------------------------------------------

TEST_F(PlayCycleTest, PlayHintPlaysOneMoveWithoutMovingTheCursor) {
    engine.nextMove = {13};
    cycle.PlayHint();
    EXPECT_TRUE(playState.singleMove);
    EXPECT_EQ(desktop.CursorPos(), (platform::Point{600, 500}));
    Advance(500);
    EXPECT_EQ(screen.clicked.size(), 1u);
    EXPECT_FALSE(playState.autoPlay);
    EXPECT_FALSE(playState.singleMove);
}

TEST_F(PlayCycleTest, PlayHintGivesUpAtTheFirstTickThreeSecondsAfterThePress) {
    // Empty moves every step: ticks at 500, 1704, 2908 (still on) and 4112 (off).
    Advance(7);
    cycle.PlayHint();
    Advance(500 + 2 * PlayPeriod());
    EXPECT_TRUE(playState.autoPlay);
    Advance(PlayPeriod());
    EXPECT_FALSE(playState.autoPlay);
    EXPECT_EQ(screen.clicked.size(), 4u) << "each step handed its empty move to the clicker";
}

TEST_F(PlayCycleTest, PlayHintWithASolveClicksTheEnginePointOnceAndStops) {
    engine.startsSolve = true;
    cycle.PlayHint();
    Advance(500);
    engine.FinishSolve({10, 20});
    Advance(20);
    ASSERT_EQ(screen.clicked.size(), 1u);
    EXPECT_EQ(screen.clicked[0], Move{22});
    EXPECT_FALSE(playState.autoPlay);
}

TEST_F(PlayCycleTest, HintCommandsDoNothingWhileAStepIsPendingOrWithoutArea) {
    screen.areaLocated = false;
    screen.locateSucceeds = false;
    cycle.ShowHint();
    cycle.PlayHint();
    EXPECT_EQ(screen.readCount, 0);
    EXPECT_FALSE(playState.autoPlay);

    screen.areaLocated = true;
    engine.startsSolve = true;
    cycle.ToggleAutoPlay();
    Advance(500);
    cycle.ToggleAutoPlay();  // off, with the step still pending
    const int reads = screen.readCount;
    cycle.ShowHint();
    cycle.PlayHint();
    EXPECT_EQ(screen.readCount, reads);
    EXPECT_FALSE(playState.singleMove);
}

// --- Show Hint ----------------------------------------------------------------------------

TEST_F(PlayCycleTest, ShowHintShowsTheMoveAtOnce) {
    engine.nextMove = {16};
    cycle.ShowHint();
    ASSERT_EQ(display.moves.size(), 1u);
    EXPECT_EQ(display.moves[0], Move{16});
}

TEST_F(PlayCycleTest, ShowHintWithASolveDrawsTheMarkWhenTheSolveEnds) {
    engine.startsSolve = true;
    cycle.ShowHint();
    EXPECT_EQ(display.states.size(), 1u) << "the state is shown at once";
    EXPECT_TRUE(display.moves.empty()) << "but no mark";
    engine.FinishSolve({70, 80});
    ASSERT_TRUE(time.AdvanceBy(20));
    ASSERT_EQ(display.moves.size(), 1u);
    EXPECT_EQ(display.moves[0], Move{22});
    EXPECT_FALSE(Armed(kHintWaitTimer));
}

TEST_F(PlayCycleTest, ShowHintWhoseSolveFindsNoPointShowsNothing) {
    engine.startsSolve = true;
    cycle.ShowHint();
    engine.FinishSolve({-1, -1});
    Advance(20);
    EXPECT_TRUE(display.moves.empty());
}

// --- mouse-hold stop ----------------------------------------------------------------------

TEST_F(PlayCycleTest, HoldingTheButtonThreeSecondsStopsAutoPlay) {
    cycle.ToggleAutoPlay();  // PlaySpeed 4: ticks at 500, 1704, 2908, 4112
    desktop.PressUserButton(MouseButton::Left, true);
    Advance(500);  // the hold anchor jumps to the cursor: holdSince = 500
    Advance(2 * PlayPeriod());
    EXPECT_TRUE(playState.autoPlay) << "2408 ms held";
    Advance(PlayPeriod());
    EXPECT_FALSE(playState.autoPlay) << "3612 ms held";
}

TEST_F(PlayCycleTest, HoldingTheButtonOnTheAutoPlayButtonNeverStops) {
    cycle.ToggleAutoPlay();
    window.autoPlayButtonAt = desktop.CursorPos();
    desktop.PressUserButton(MouseButton::Left, true);
    Advance(500 + 10 * PlayPeriod());
    EXPECT_TRUE(playState.autoPlay);
}

TEST_F(PlayCycleTest, MovingWhileHoldingRestartsTheHold) {
    cycle.ToggleAutoPlay();
    desktop.PressUserButton(MouseButton::Left, true);
    Advance(500);
    for (int i = 1; i <= 5; ++i) {
        desktop.SetCursorPos({600 + 20 * i, 475});
        Advance(PlayPeriod());
    }
    EXPECT_TRUE(playState.autoPlay);
}

TEST_F(PlayCycleTest, WithSwappedButtonsTheRightButtonIsThePrimary) {
    desktop.SetButtonsSwapped(true);
    cycle.ToggleAutoPlay();
    desktop.PressUserButton(MouseButton::Left, true);  // the secondary button now
    Advance(500 + 4 * PlayPeriod());
    EXPECT_TRUE(playState.autoPlay);
    desktop.PressUserButton(MouseButton::Right, true);
    Advance(4 * PlayPeriod());
    EXPECT_FALSE(playState.autoPlay);
}

// --- foreground timer ---------------------------------------------------------------------

TEST_F(PlayCycleTest, SwitchingOnBringsABackgroundGameToFront) {
    screen.gameForeground = false;
    cycle.ToggleAutoPlay();
    EXPECT_EQ(screen.bringToFrontCount, 1);
}

TEST_F(PlayCycleTest, BackgroundGameGetsThreeSecondsOnceThenIsBroughtToFront) {
    cycle.ToggleAutoPlay();
    Advance(500);
    screen.gameForeground = false;
    Advance(500);
    EXPECT_TRUE(cycle.foregroundGrace());
    EXPECT_EQ(time.PeriodOf(kForegroundTimer), 3000u);
    Advance(2999);
    EXPECT_EQ(screen.bringToFrontCount, 0);
    Advance(1);
    EXPECT_EQ(screen.bringToFrontCount, 1);
    EXPECT_FALSE(cycle.foregroundGrace());
}

TEST_F(PlayCycleTest, GraceThatEndsWithTheGameInFrontIsNotGivenAgain) {
    cycle.ToggleAutoPlay();
    Advance(500);
    screen.gameForeground = false;
    Advance(500);  // grace starts
    screen.gameForeground = true;
    Advance(3000);  // the game came back by itself
    EXPECT_EQ(screen.bringToFrontCount, 0);
    EXPECT_TRUE(cycle.foregroundGrace());
    screen.gameForeground = false;
    Advance(500);
    EXPECT_EQ(screen.bringToFrontCount, 1) << "brought to front at once";
}

// --- clock, clock-enable and play-time timers ---------------------------------------------

TEST_F(PlayCycleTest, ClockLineStaysEmptyDuringTheFirstMinute) {
    cycle.ToggleAutoPlay();
    Advance(59000);
    EXPECT_EQ(window.lines.count(1), 0u);
    Advance(1000);
    EXPECT_TRUE(cycle.clockEnabled());
    EXPECT_FALSE(Armed(kClockEnableTimer));
}

TEST_F(PlayCycleTest, ClockLineShowsTimeSinceAutoPlayWasSwitchedOn) {
    settings.PlaySpeed = 10;
    Advance(60000);
    cycle.ToggleAutoPlay();
    Advance(5 * 60 * 1000 + 7000);
    EXPECT_EQ(window.lines[1], "00:05:07");
    cycle.ToggleAutoPlay();
    Advance(10000);
    EXPECT_EQ(window.lines[1], "00:05:07") << "the line keeps its last text";
}

TEST(FormatElapsed, HoursWrapAfterADay) {
    EXPECT_EQ(FormatElapsed(0), "00:00:00");
    EXPECT_EQ(FormatElapsed(307), "00:05:07");
    EXPECT_EQ(FormatElapsed(86399), "23:59:59");
    EXPECT_EQ(FormatElapsed(86403), "00:00:03");
    EXPECT_EQ(FormatElapsed(-5), "23:59:55") << "a clock set back prints a time, not garbage";
}

TEST_F(PlayCycleTest, PlayTimeLimitStopsAtTheNextHandEndAndRestoresPlayAgain) {
    settings.PlayTime = 0;
    settings.PlaySpeed = 10;
    engine.nextMove = {13};
    cycle.ToggleAutoPlay();
    Advance(3600000);
    EXPECT_FALSE(settings.AlwaysPlayAgain);
    EXPECT_TRUE(playState.autoPlay) << "the hand being played goes on";
    screen.state = State(kBetweenHands);
    Advance(3010);
    EXPECT_FALSE(playState.autoPlay);
    EXPECT_TRUE(settings.AlwaysPlayAgain) << "the switch off restores it";
}

TEST_F(PlayCycleTest, SwitchingOffAndOnStartsTheLimitAfresh) {
    settings.PlayTime = 0;
    cycle.ToggleAutoPlay();
    Advance(59 * 60 * 1000);
    cycle.ToggleAutoPlay();
    cycle.ToggleAutoPlay();
    EXPECT_EQ(time.DueAt(kPlayTimeTimer), time.NowMs() + 3600000u);
}

struct PlayTimeCase {
    std::int32_t playTime;
    bool armed;
    unsigned periodMs;
};

class PlayTimeLimitTest : public PlayCycleTest,
                          public ::testing::WithParamInterface<PlayTimeCase> {};

TEST_P(PlayTimeLimitTest, ArmsThePeriodOfTheChosenLimit) {
    settings.PlayTime = GetParam().playTime;
    cycle.SetPlayTimeLimit();
    EXPECT_EQ(Armed(kPlayTimeTimer), GetParam().armed);
    if (GetParam().armed) {
        EXPECT_EQ(time.PeriodOf(kPlayTimeTimer), GetParam().periodMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlayTimeLimitTest,
                         ::testing::Values(PlayTimeCase{0, true, 3600000},
                                           PlayTimeCase{1, true, 7200000},
                                           PlayTimeCase{2, true, 14400000},
                                           PlayTimeCase{3, true, 28800000},
                                           PlayTimeCase{4, true, 57600000},
                                           PlayTimeCase{5, true, 86400000},
                                           PlayTimeCase{6, false, 0},
                                           PlayTimeCase{-1, false, 0},
                                           PlayTimeCase{7, false, 0}));

// --- tray timer and collapse --------------------------------------------------------------

TEST_F(PlayCycleTest, TrayTimerHidesTheWindowOnce) {
    time.Arm(kTrayTimer, 100);
    Advance(1000);
    EXPECT_EQ(window.hiddenToTray, 1);
    EXPECT_FALSE(Armed(kTrayTimer));
}

TEST_F(PlayCycleTest, CollapseAndExpandFollowTheAutoPlayRule) {
    cycle.ToggleCollapse();
    EXPECT_FALSE(cycle.expanded());
    EXPECT_FALSE(window.displayVisible);
    EXPECT_EQ(window.buttonsOffset, -232);
    EXPECT_FALSE(window.showHintEnabled);
    EXPECT_EQ(window.collapseText, "Expand");

    cycle.ToggleAutoPlay();
    cycle.ToggleCollapse();  // expand while AutoPlay runs
    EXPECT_TRUE(cycle.expanded());
    EXPECT_EQ(window.buttonsOffset, 0) << "back to exactly the earlier places";
    EXPECT_FALSE(window.showHintEnabled);
    EXPECT_EQ(window.collapseText, "Collapse");
    EXPECT_EQ(window.collapseLooks, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace app::testing
