// The screen reader on the in-memory desktop: window choice, the area search and its lock,
// bar confirmation, zoom reset, reading while the mouse is held, and the click executor.
// Frames are practice-table screenshots or pictures painted from the reader's own templates.

#include "screen/GameScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "PngReader.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"
#include "image/Capture.h"
#include "tests/common/TestPaths.h"

namespace screen {
namespace {

using platform::Point;
using platform::Rect;
using platform::WindowId;

platform::Image24 LoadFixture(const std::string& name) {
    gen::SpriteImage rgb;
    std::string error;
    const std::string path = zindle::test::FixtureDir() + "/" + name;
    EXPECT_TRUE(gen::ReadPng(path, rgb, error)) << error;
    return sim::ImageFromRgb(rgb.width, rgb.height, rgb.rgb);
}

/// Paints a template into a picture with its top-left corner at `topLeft`.
void Paint(platform::Image24& picture, int templateId, Point topLeft) {
    const CxImage* templ = LoadTemplate(templateId);
    ASSERT_NE(templ, nullptr) << templateId;
    for (int row = 0; row < templ->Height(); ++row) {
        for (int col = 0; col < templ->Width(); ++col) {
            // Stored rows are bottom-up.
            const RgbQuad c = templ->PixelColor(col, templ->Height() - 1 - row);
            sim::SetPixel(picture, topLeft.x + col, topLeft.y + row, {c.red, c.green, c.blue});
        }
    }
}

/// Top-left corner that puts a template's centre (x + w/2, y + h/2) at `centre`.
Point TopLeftFor(int templateId, Point centre) {
    const CxImage* templ = LoadTemplate(templateId);
    return {centre.x - templ->Width() / 2, centre.y - templ->Height() / 2};
}

void Fill(platform::Image24& picture, const Rect& rect, sim::Rgb colour, int count = -1) {
    int painted = 0;
    for (int y = rect.top; y <= rect.bottom; ++y) {
        for (int x = rect.left; x <= rect.right; ++x) {
            if (count >= 0 && painted >= count) {
                return;
            }
            sim::SetPixel(picture, x, y, colour);
            ++painted;
        }
    }
}

class GameScreenTest : public ::testing::Test {
public:  // reachable from the lambdas of table-driven cases
    sim::VirtualTime time;
    sim::SimDesktop desktop{{1280, 1024}};
    config::Settings settings;
    screen::PlayState playState;
    engine::ScreenReadings readings;
    Point enginePoint{-1, -1};
    input::Random random{5};
    input::Mouse mouse{desktop, time, [this] { time.DeliverDue(); },
                       [this] { return random.Next(); }};
    GameScreen reader{{desktop, time, mouse, settings, playState, readings,
                       [this] { return enginePoint; }, [] { return 0; }}};
    WindowId browser = platform::kNoWindow;

    void SetUp() override { desktop.AttachClock(&time); }

    WindowId AddBrowser(const platform::Image24& picture, Point at = {0, 0},
                        const char* className = "Chromium", const char* instanceName = "") {
        sim::WindowSpec spec;
        spec.className = className;
        spec.instanceName = instanceName;
        spec.title = "Runevault";
        spec.outer = {at.x, at.y, at.x + picture.width, at.y + picture.height};
        const WindowId window = desktop.AddWindow(spec);
        desktop.SetContents(window, picture);
        desktop.SetForeground(window);
        return window;
    }

    /// Ticks the area search until it locates the area, at most one full scan.
    bool LocateWithinScan() {
        for (int tick = 0; tick < 6; ++tick) {
            if (reader.LocateGameArea()) {
                return true;
            }
        }
        return false;
    }
};

// --- window choice -------------------------------------------------------------------------

TEST_F(GameScreenTest, NoCandidateMeansNoGameWindowAndNoAnchor) {
    EXPECT_FALSE(reader.LocateGameArea());
    EXPECT_FALSE(reader.HasGameWindow());
    EXPECT_EQ(reader.ReadGameState(), GameStateString());
}

TEST_F(GameScreenTest, OwnMainWindowIsNeverChosen) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"));
    playState.mainWindow = browser;
    EXPECT_FALSE(reader.FindGameWindow());
}

TEST_F(GameScreenTest, WithoutAnchorTheTopmostCandidateIsSearchedUnverified) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"));
    sim::WindowSpec editor;
    editor.className = "Editor";
    editor.title = "notes";
    editor.outer = {0, 0, 800, 700};
    const WindowId other = desktop.AddWindow(editor);
    EXPECT_FALSE(LocateWithinScan()) << "the other window is searched, not the browser";
    EXPECT_EQ(reader.GameWindow(), other);
    desktop.Raise(browser);
    EXPECT_TRUE(LocateWithinScan());
    EXPECT_EQ(reader.GameWindow(), browser);
}

TEST_F(GameScreenTest, RememberedWindowMinimisedWithAnchorIsForgotten) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"));
    ASSERT_TRUE(LocateWithinScan());
    ASSERT_TRUE(reader.FindGameWindow()) << "remembered after the anchor was confirmed";
    desktop.SetMinimised(browser, true);
    EXPECT_FALSE(reader.FindGameWindow());
    desktop.SetMinimised(browser, false);
    EXPECT_TRUE(reader.FindGameWindow()) << "taken again as the topmost candidate";
}

// --- area search ---------------------------------------------------------------------------

TEST_F(GameScreenTest, LocksOnTheAnchorAndKeepsItWhenTheWindowMoves) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"));
    ASSERT_TRUE(LocateWithinScan());
    EXPECT_EQ(reader.Anchor(), (Point{400, 382}));
    EXPECT_EQ(reader.Kind(), ScreenKind::Table);
    EXPECT_TRUE(reader.LocateGameArea());
    EXPECT_EQ(reader.ScanPhase(), 7);

    desktop.MoveTo(browser, {100, 50});
    EXPECT_TRUE(reader.LocateGameArea());
    EXPECT_EQ(reader.ScanPhase(), 7) << "a move alone keeps the lock";
    EXPECT_EQ(reader.Anchor(), (Point{400, 382}));
}

TEST_F(GameScreenTest, ResizingUnlocksAndTheScanStartsOver) {
    const platform::Image24 frame = LoadFixture("bet-157-tl.png");
    browser = AddBrowser(frame);
    ASSERT_TRUE(LocateWithinScan());
    desktop.MoveWindow(browser, {0, 0, frame.width + 10, frame.height});
    reader.LocateGameArea();
    EXPECT_NE(reader.ScanPhase(), 7);
}

TEST_F(GameScreenTest, ElementRectanglesAndButtonCentresFollowTheAnchor) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"));
    ASSERT_TRUE(LocateWithinScan());
    const int x = 400;
    const int y = 382;
    EXPECT_EQ(reader.ElementRect(DealButton), (Rect{x + 174, y - 5, x + 254, y + 47}));
    EXPECT_EQ(reader.ElementRect(0), (Rect{0, 10, 0, 10}));
    EXPECT_EQ(readings.dealDrawPoint, (Point{x + 214, y + 21}));
    EXPECT_EQ(readings.betMaxPoint, (Point{x + 133, y + 20}));
    EXPECT_EQ(readings.betPerLinePoint, (Point{x + 67, y + 21}));
}

TEST_F(GameScreenTest, DiscLandmarkPutsTheAnchorBelowAndRightOfIt) {
    platform::Image24 picture = sim::MakeImage(1000, 800, {10, 40, 10});
    const Point centre{300, 200};
    Paint(picture, kTableDisc, TopLeftFor(kTableDisc, centre));
    browser = AddBrowser(picture);
    ASSERT_TRUE(LocateWithinScan());
    EXPECT_EQ(reader.Anchor(), (Point{centre.x + 222, centre.y + 307}));
    EXPECT_EQ(reader.Kind(), ScreenKind::Table);
}

TEST_F(GameScreenTest, LandmarkOnAQuarterBorderIsFoundByABand) {
    platform::Image24 picture = sim::MakeImage(1000, 800, {10, 40, 10});
    Paint(picture, kButtonScreenCorner, TopLeftFor(kButtonScreenCorner, {500, 300}));
    browser = AddBrowser(picture);
    ASSERT_TRUE(LocateWithinScan());
    EXPECT_EQ(reader.ScanPhase(), 5);
    EXPECT_EQ(reader.Kind(), ScreenKind::ButtonScreen);
}

/// An anchor bar at `p` with its dark panel and orange pixels; `darkPixels` of the panel colour.
platform::Image24 BarFrame(Point p, int darkPixels, int width = 900) {
    platform::Image24 picture = sim::MakeImage(width, 700, {200, 200, 200});
    Fill(picture, {p.x + 35, p.y - 8, p.x + 140, p.y + 10}, {33, 33, 33}, darkPixels);
    Fill(picture, {p.x + 20, p.y + 12, p.x + 30, p.y + 28}, {255, 150, 0});
    Paint(picture, kAnchorBar1, TopLeftFor(kAnchorBar1, p));
    return picture;
}

TEST_F(GameScreenTest, AnchorBarNeedsFiftyDarkPanelPixels) {
    browser = AddBrowser(BarFrame({100, 100}, 50));
    ASSERT_TRUE(LocateWithinScan());
    EXPECT_EQ(reader.Anchor(), (Point{100, 100}));
    EXPECT_EQ(reader.Kind(), ScreenKind::None) << "a bar keeps the previous kind";
    EXPECT_EQ(reader.ReadGameState(), GameStateString()) << "kind 0 writes nothing";

    GameScreen fresh{{desktop, time, mouse, settings, playState, readings,
                      [] { return Point{-1, -1}; }, [] { return 0; }}};
    desktop.SetContents(browser, BarFrame({100, 100}, 49));
    bool located = false;
    for (int tick = 0; tick < 6; ++tick) {
        located = located || fresh.LocateGameArea();
    }
    EXPECT_FALSE(located);
}

TEST_F(GameScreenTest, LeftThirdFlagFollowsTheBarsColumn) {
    // Window width 900: W / 3 = 300.
    browser = AddBrowser(BarFrame({299, 100}, 200));
    ASSERT_TRUE(LocateWithinScan());
    EXPECT_TRUE(reader.IsLeftThird());

    GameScreen fresh{{desktop, time, mouse, settings, playState, readings,
                      [] { return Point{-1, -1}; }, [] { return 0; }}};
    desktop.SetContents(browser, BarFrame({300, 100}, 200));
    bool located = false;
    for (int tick = 0; tick < 6 && !located; ++tick) {
        located = fresh.LocateGameArea();
    }
    ASSERT_TRUE(located);
    EXPECT_FALSE(fresh.IsLeftThird());
}

TEST_F(GameScreenTest, MouseHeldReturnsThePreviousResultWithoutScanning) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"));
    ASSERT_TRUE(LocateWithinScan());
    const GameStateString before = reader.ReadGameState();
    const int phase = reader.ScanPhase();

    desktop.SetContents(browser, LoadFixture("draw-0.png"));
    desktop.PressUserButton(platform::MouseButton::Left, true);
    EXPECT_TRUE(reader.LocateGameArea());
    EXPECT_EQ(reader.ScanPhase(), phase);
    EXPECT_EQ(reader.ReadGameState(), before) << "the screen changed, the string did not";
    desktop.PressUserButton(platform::MouseButton::Left, false);
}

// --- zoom reset ----------------------------------------------------------------------------

TEST_F(GameScreenTest, ZoomResetIsSentOnceAfterThreeSecondsInFront) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"));
    reader.LocateGameArea();
    EXPECT_TRUE(reader.IsZoomResetPending());
    time.SleepMs(2999);
    reader.LocateGameArea();
    EXPECT_TRUE(desktop.RecordedInput().empty());
    time.SleepMs(1);
    reader.LocateGameArea();
    EXPECT_FALSE(reader.IsZoomResetPending());
    using Type = sim::InputEvent::Type;
    const auto& input = desktop.RecordedInput();
    ASSERT_EQ(input.size(), 4u);
    EXPECT_EQ(input[0].type, Type::KeyDown);
    EXPECT_EQ(input[0].key, platform::Key::Control);
    EXPECT_EQ(input[1].key, platform::Key::Digit0);
    EXPECT_EQ(input[2].type, Type::KeyUp);
    EXPECT_EQ(input[3].key, platform::Key::Control);
    time.SleepMs(10000);
    reader.LocateGameArea();
    EXPECT_EQ(desktop.RecordedInput().size(), 4u) << "not again for the same window";
}

TEST_F(GameScreenTest, ZoomResetSendsNothingToAnUnknownBrowser) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"), {0, 0}, "SomeViewer");
    reader.LocateGameArea();
    time.SleepMs(3000);
    reader.LocateGameArea();
    EXPECT_FALSE(reader.IsZoomResetPending());
    EXPECT_TRUE(desktop.RecordedInput().empty());
}

TEST_F(GameScreenTest, ZoomResetKnowsBrowsersByEitherPartOfTheirClassInAnyCase) {
    struct Case {
        const char* instanceName;
        const char* className;
        bool reset;
    };
    const Case cases[] = {
        {"Navigator", "Firefox-esr", true},  // Firefox ESR
        {"Navigator", "firefox", true},      // Firefox
        {"Navigator", "SomeShell", true},    // a rebuilt Firefox: the instance alone
        {"chromium", "Chromium", true},
        {"google-chrome", "Google-chrome", true},
        {"", "MOZILLAWINDOWCLASS", true},
        {"microsoft-edge", "Microsoft-edge", true},
        {"xterm", "XTerm", false},
        {"someviewer", "SomeViewer", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instanceName) + " / " + c.className);
        desktop.ClearRecordedInput();
        const WindowId window =
            AddBrowser(LoadFixture("bet-157-tl.png"), {0, 0}, c.className, c.instanceName);
        for (int tick = 0; tick < 3 && reader.GameWindow() != window; ++tick) {
            reader.LocateGameArea();  // the first tick may only see the last case's window go
        }
        ASSERT_EQ(reader.GameWindow(), window);
        time.SleepMs(3000);
        reader.LocateGameArea();
        EXPECT_EQ(desktop.RecordedInput().size(), c.reset ? 4u : 0u);
        desktop.DestroyWindow(window);
    }
}

// --- reading -------------------------------------------------------------------------------

TEST_F(GameScreenTest, MainWindowIsMovedOffTheTokenCounterAndEveryClickTarget) {
    browser = AddBrowser(LoadFixture("bet-157-tl.png"));
    sim::WindowSpec own;
    own.className = "zindle";
    own.title = "Runevault Zindle 3.0 - Vexa version";
    own.outer = {700, 0, 927, 328};  // over the counter at (744..841, 12..43)
    own.ownProcess = true;
    playState.mainWindow = desktop.AddWindow(own);
    desktop.Raise(browser);
    for (int tick = 0; tick < 6; ++tick) {
        reader.ReadGameState();
    }
    ASSERT_TRUE(reader.IsAreaLocated());
    // Beside the whole game area rather than just below the counter, where it would cover
    // the cards; to the right is the shortest way here.
    const Rect moved = *desktop.OuterRect(playState.mainWindow);
    EXPECT_EQ(moved.top, 0);
    EXPECT_EQ(moved.Width(), 227);
    for (const Rect& target : reader.KeepOffRects()) {
        EXPECT_GT(moved.left, target.right) << "still over " << target.left << "," << target.top;
    }
}

TEST_F(GameScreenTest, ButtonScreenValuesPersistIntoLaterTableTicks) {
    browser = AddBrowser(LoadFixture("button-tl.png"));
    for (int tick = 0; tick < 6 && !reader.IsAreaLocated(); ++tick) {
        reader.ReadGameState();
    }
    ASSERT_TRUE(reader.ReadGameState().IsShown(DialogButton));
    desktop.SetContents(browser, LoadFixture("bet-157-tl.png"));
    GameStateString state;
    for (int tick = 0; tick < 7 && reader.Kind() != ScreenKind::Table; ++tick) {
        state = reader.ReadGameState();
    }
    ASSERT_EQ(reader.Kind(), ScreenKind::Table);
    EXPECT_TRUE(state.IsShown(DialogButton)) << "kept until a button-screen tick rewrites it";
    EXPECT_EQ(state[PlayAgain], state[BetMaxButton]);
}

// A table found only by its anchor bar: the kind the reader had before decides what it reads.
// Right after the button screen the game may show the first table with nothing but a bar (no
// corner, no disc); the reader must then read it as a table, or it would sit on a table it has
// found and never deal.
TEST_F(GameScreenTest, ABarOnlyTableTakesTheKindOfATableExceptBeforeAnyKindWasSeen) {
    struct Case {
        const char* before;  // frame shown until located first; nullptr: none
        ScreenKind kindBefore;
        ScreenKind kindAfter;
    };
    const Case cases[] = {
        {nullptr, ScreenKind::None, ScreenKind::None},
        {"button-tl.png", ScreenKind::ButtonScreen, ScreenKind::Table},
        {"bet-157-tl.png", ScreenKind::Table, ScreenKind::Table},
    };
    const platform::Image24 barOnly = LoadFixture("bet-backs.png");  // bar 998, no disc
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "no earlier frame");
        GameScreen fresh{{desktop, time, mouse, settings, playState, readings,
                          [] { return Point{-1, -1}; }, [] { return 0; }}};
        const WindowId window = AddBrowser(c.before ? LoadFixture(c.before) : barOnly);
        if (c.before) {
            for (int tick = 0; tick < 6 && !fresh.IsAreaLocated(); ++tick) {
                fresh.ReadGameState();
            }
            ASSERT_EQ(fresh.Kind(), c.kindBefore);
            desktop.SetContents(window, barOnly);
        }
        GameStateString state;
        for (int tick = 0; tick < 7; ++tick) {
            state = fresh.ReadGameState();
        }
        ASSERT_TRUE(fresh.IsAreaLocated());
        EXPECT_EQ(fresh.Anchor(), (Point{420, 520}));
        EXPECT_EQ(fresh.Kind(), c.kindAfter);
        const bool table = c.kindAfter == ScreenKind::Table;
        EXPECT_EQ(state.IsShown(DealButton), table);
        EXPECT_EQ(state.IsShown(BetPerLineButton), table);
        desktop.DestroyWindow(window);
    }
}

// --- clicking ------------------------------------------------------------------------------

class ClickTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        browser = AddBrowser(LoadFixture("bet-157-tl.png"), {100, 100});
        ASSERT_TRUE(LocateWithinScan());
        playState.autoPlay = true;
        desktop.SetCursorPos({5, 5});
        desktop.ClearRecordedInput();
    }
    std::vector<sim::RecordedClick> Clicks() const { return desktop.RecordedClicks(); }
};

TEST_F(ClickTest, EmptyMoveClicksNothing) {
    EXPECT_TRUE(reader.PlayClickTargets({}));
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ClickTest, EnginePointIsClickedWithinThreePixelsWithoutAPause) {
    enginePoint = {300, 250};
    const std::uint64_t before = time.NowMs();
    reader.PlayClickTargets({kEngineClickPoint});
    ASSERT_EQ(Clicks().size(), 1u);
    const Point at = Clicks()[0].position;
    EXPECT_GE(at.x, 100 + 297);
    EXPECT_LE(at.x, 100 + 302);
    EXPECT_GE(at.y, 100 + 247);
    EXPECT_LE(at.y, 100 + 252);
    EXPECT_LT(time.NowMs() - before, 301u) << "a single target has no play-speed pause";
    EXPECT_EQ(desktop.CursorPos(), (Point{5, 5})) << "the pointer goes back";
}

TEST_F(ClickTest, TwoTargetsArePacedByThePlaySpeed) {
    enginePoint = {300, 250};
    settings.PlaySpeed = 2;
    const std::uint64_t before = time.NowMs();
    reader.PlayClickTargets({SpareButton, kEngineClickPoint});
    ASSERT_EQ(Clicks().size(), 2u);
    const Rect spare = reader.ElementRect(SpareButton);
    EXPECT_GE(Clicks()[0].position.x, 100 + spare.left);
    EXPECT_LT(Clicks()[0].position.x, 100 + spare.right);
    EXPECT_GE(time.NowMs() - before, 602u);
}

TEST_F(ClickTest, PointTooCloseToTheWindowEdgeIsSkipped) {
    enginePoint = {2, 250};
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ClickTest, StopRulesEndTheListBeforeClicking) {
    settings.AlwaysPlayAgain = false;
    reader.PlayClickTargets({PlayAgain, DealButton});
    EXPECT_TRUE(Clicks().empty()) << "play-again is not wanted";

    playState.singleMove = true;
    reader.PlayClickTargets({PlayAgain});
    EXPECT_EQ(Clicks().size(), 1u) << "a single move may start the next hand";

    desktop.ClearRecordedInput();
    playState.autoPlay = false;
    reader.PlayClickTargets({DealButton});
    EXPECT_TRUE(Clicks().empty());

    playState.autoPlay = true;
    desktop.PressUserButton(platform::MouseButton::Left, true);
    reader.PlayClickTargets({DealButton});
    desktop.PressUserButton(platform::MouseButton::Left, false);
    EXPECT_TRUE(Clicks().empty()) << "nothing while the user holds the button";

    sim::WindowSpec cover;
    cover.className = "Other";
    cover.title = "other";
    cover.outer = {0, 0, 300, 300};
    desktop.SetForeground(desktop.AddWindow(cover));
    reader.PlayClickTargets({DealButton});
    EXPECT_TRUE(Clicks().empty()) << "never into a background window";
}

// --- the click gate on a real frame -------------------------------------------------------------

// A bet-phase table read once; the companion then clicks the Deal/Draw point unless something
// changed between that reading and the press.
class GatedClickTest : public ClickTest {
protected:
    void SetUp() override {
        ClickTest::SetUp();
        reader.ReadGameState();
        ASSERT_TRUE(reader.Capture().Image().IsValid());
        enginePoint = readings.dealDrawPoint;
        ASSERT_GE(enginePoint.x, 0);
    }
    std::uint64_t Refused(input::ClickRefusal reason) const {
        return mouse.Refusals().Count(reason);
    }
};

TEST_F(GatedClickTest, WhatChangedBeforeThePressDecidesTheRefusal) {
    struct Case {
        const char* name;
        std::function<void(GatedClickTest&)> change;
        input::ClickRefusal expected;
    };
    const Case cases[] = {
        {"nothing", [](GatedClickTest&) {}, input::ClickRefusal::Passed},
        {"browser_moved",
         [](GatedClickTest& t) { t.desktop.MoveTo(t.browser, {130, 100}); },
         input::ClickRefusal::WindowMoved},
        {"popup_over_the_button",
         [](GatedClickTest& t) {
             sim::WindowSpec popup;
             popup.kind = platform::WindowKind::Other;
             const Point p = t.readings.dealDrawPoint;
             popup.outer = {100 + p.x - 30, 100 + p.y - 30, 100 + p.x + 30, 100 + p.y + 30};
             t.desktop.AddWindow(popup);
         },
         input::ClickRefusal::Covered},
        {"right_button_held",
         [](GatedClickTest& t) {
             t.desktop.PressUserButton(platform::MouseButton::Right, true);
         },
         input::ClickRefusal::ButtonHeld},
        {"page_dialog_over_the_button",
         [](GatedClickTest& t) {
             const Rect deal = t.reader.ElementRect(DealButton);
             t.desktop.FillRect(t.browser, {deal.left, deal.top, deal.right + 1, deal.bottom + 1},
                                {40, 40, 200});
         },
         input::ClickRefusal::TargetChanged},
        {"banner_over_the_top_of_the_page",
         [](GatedClickTest& t) {
             // Everything above the cards, where the table's landmarks are.
             const Point a = t.reader.Anchor();
             t.desktop.FillRect(t.browser, {0, 0, 1024, a.y - 160}, {200, 40, 160});
         },
         input::ClickRefusal::LandmarkLost},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh table on a desktop with nothing else on it.
        for (const WindowId window : desktop.TopLevelWindows()) {
            desktop.DestroyWindow(window);
        }
        desktop.PressUserButton(platform::MouseButton::Right, false);
        SetUp();
        const std::uint64_t before = mouse.Refusals().Total();
        c.change(*this);
        reader.PlayClickTargets({kEngineClickPoint});
        const bool expectClick = c.expected == input::ClickRefusal::Passed;
        EXPECT_EQ(Clicks().size(), expectClick ? 1u : 0u) << c.name;
        if (!expectClick) {
            EXPECT_EQ(mouse.Refusals().Total(), before + 1) << c.name;
            EXPECT_GE(Refused(c.expected), 1u) << c.name;
        }
    }
}

// A card or pick target is found by no template: its point must still show what the reading
// saw there, or a dialog or banner the page drew over it since takes the click.
TEST_F(GatedClickTest, APointNoTemplateFoundMustLookAsItWasRead) {
    struct Case {
        const char* name;
        int cover;  // pixels of the page drawn over, left of the point's right edge
        input::ClickRefusal expected;
    };
    const Case cases[] = {
        {"untouched", 0, input::ClickRefusal::Passed},
        {"dialog_over_the_point", 40, input::ClickRefusal::TargetChanged},
        {"dialog_edge_over_one_column", 1, input::ClickRefusal::TargetChanged},
    };
    for (const Case& c : cases) {
        for (const WindowId window : desktop.TopLevelWindows()) {
            desktop.DestroyWindow(window);
        }
        SetUp();
        const Point a = reader.Anchor();
        enginePoint = {a.x - 173, a.y - 139};  // the first card
        if (c.cover > 0) {
            const int right = enginePoint.x + 3;
            desktop.FillRect(
                browser, {right + 1 - c.cover, enginePoint.y - 20, right + 1, enginePoint.y + 20},
                {52, 58, 78});
        }
        const std::uint64_t before = Refused(c.expected);
        reader.PlayClickTargets({kEngineClickPoint});
        const bool expectClick = c.expected == input::ClickRefusal::Passed;
        EXPECT_EQ(Clicks().size(), expectClick ? 1u : 0u) << c.name;
        if (!expectClick) {
            EXPECT_EQ(Refused(c.expected), before + 1) << c.name;
        }
    }
}

// A decision rests on an earlier reading than the one the click goes with: when the latest
// reading could not make the card out (a banner over its rank and suit), the card is not
// clicked, though its point looks as that reading saw it.
TEST_F(GatedClickTest, ACardTheLatestReadingCouldNotMakeOutIsNotClicked) {
    const Point a = reader.Anchor();
    enginePoint = {a.x - 173, a.y - 139};  // the first card
    ASSERT_FALSE(readings.screenHand.empty());
    ASSERT_NE(readings.screenHand[0].rank, engine::kRankUnknown);
    // Over the card's rank and suit below its click point, which stays as it was.
    desktop.FillRect(browser, {a.x - 178, a.y - 134, a.x - 150, a.y - 95}, {112, 30, 40});
    reader.ReadGameState();
    ASSERT_EQ(readings.screenHand[0].rank, engine::kRankUnknown);
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(Refused(input::ClickRefusal::TargetChanged), 1u);
}

// In the pick phase the board hides the cards, which are not read again: a pick target over a
// card's place is clicked whatever the last reading of that card says (a hand half read while
// a box covered the board once left AutoPlay refusing every pick of the lower row for ever).
TEST_F(GatedClickTest, APickTargetOverACardsPlaceDoesNotNeedTheCard) {
    const Point a = reader.Anchor();
    enginePoint = {a.x - 173, a.y - 139};  // where the first card lies under the board
    ASSERT_FALSE(readings.screenHand.empty());
    readings.screenHand[0].rank = engine::kRankUnknown;
    readings.pickTargets = {enginePoint};
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_EQ(Clicks().size(), 1u);
    EXPECT_EQ(Refused(input::ClickRefusal::TargetChanged), 0u);
}

// The button screen replaced a table whose cards were being held (the page went back to it
// at once): the engine's decision rests on the table's last readings, which a reading of the
// button screen leaves as they were, and its card point now shows the button screen as the
// latest reading saw it. Nothing but the button screen's own button may be clicked there.
TEST_F(GatedClickTest, ATablesCardIsNotClickedOnTheButtonScreenThatReplacedIt) {
    const Point a = reader.Anchor();
    ASSERT_FALSE(readings.screenHand.empty());
    desktop.SetContents(browser, LoadFixture("button-tl.png"));
    // The lock on the table is lost at the first tick; the scan finds the button screen.
    for (int tick = 0; tick < 8 && reader.Kind() != ScreenKind::ButtonScreen; ++tick) {
        reader.ReadGameState();
    }
    ASSERT_EQ(reader.Kind(), ScreenKind::ButtonScreen);
    enginePoint = {a.x - 173, a.y - 139};  // where the table's first card was
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(Refused(input::ClickRefusal::TargetChanged), 1u);
    // The button screen's own button is clicked.
    reader.PlayClickTargets({DialogButton});
    EXPECT_EQ(Clicks().size(), 1u);
}

TEST_F(GatedClickTest, AfterARefusalTheNextReadingClicksTheGameWhereItNowIs) {
    desktop.MoveTo(browser, {130, 100});
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(Refused(input::ClickRefusal::WindowMoved), 1u);
    reader.ReadGameState();
    reader.PlayClickTargets({kEngineClickPoint});
    ASSERT_EQ(Clicks().size(), 1u);
    EXPECT_GE(Clicks()[0].position.x, 130 + readings.dealDrawPoint.x - 3);
    EXPECT_LE(Clicks()[0].position.x, 130 + readings.dealDrawPoint.x + 2);
}

TEST_F(GatedClickTest, ARefusalEndsTheRestOfTheMove) {
    desktop.PressUserButton(platform::MouseButton::Middle, true);
    reader.PlayClickTargets({kEngineClickPoint, kEngineClickPoint});
    desktop.PressUserButton(platform::MouseButton::Middle, false);
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(GatedClickTest, TheReadingMovesTheCompanionOffEveryTargetBeforeItCanTakeAClick) {
    sim::WindowSpec own;
    own.ownProcess = true;
    const Point p = readings.dealDrawPoint;
    own.outer = {100 + p.x - 100, 100 + p.y - 100, 100 + p.x + 133, 100 + p.y + 300};
    playState.mainWindow = desktop.AddWindow(own);
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_TRUE(Clicks().empty());
    EXPECT_EQ(Refused(input::ClickRefusal::OwnWindow), 1u);

    reader.ReadGameState();
    const Rect mainRect = *desktop.OuterRect(playState.mainWindow);
    const Rect browserRect = *desktop.OuterRect(browser);
    for (const Rect& target : reader.KeepOffRects()) {
        const Rect onScreen{browserRect.left + target.left, browserRect.top + target.top,
                            browserRect.left + target.right + 1,
                            browserRect.top + target.bottom + 1};
        EXPECT_FALSE(std::max(onScreen.left, mainRect.left) < std::min(onScreen.right, mainRect.right) &&
                     std::max(onScreen.top, mainRect.top) < std::min(onScreen.bottom, mainRect.bottom))
            << "the companion still covers a target at " << target.left << "," << target.top;
    }
    // That reading's frame still showed our window over the point, so its click is refused;
    // the next reading sees the game there and clicks.
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_TRUE(Clicks().empty());
    reader.ReadGameState();
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_EQ(Clicks().size(), 1u);
}

TEST_F(GatedClickTest, TheNextClickWaitsForTheGameToShowTheLastOne) {
    // The browser has not painted the effect of the first click yet: the frame read next still
    // shows the button just pressed, and pressing it again would land on whatever the game
    // puts there once it paints.
    reader.PlayClickTargets({kEngineClickPoint});
    ASSERT_EQ(Clicks().size(), 1u);
    reader.ReadGameState();
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_EQ(Clicks().size(), 1u) << "clicked again on an unchanged frame";

    // A window that comes and goes elsewhere over the game is no sign the click was taken.
    sim::WindowSpec passing;
    passing.outer = {100, 100, 300, 200};
    const WindowId other = desktop.AddWindow(passing);
    reader.ReadGameState();
    desktop.DestroyWindow(other);
    reader.ReadGameState();
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_EQ(Clicks().size(), 1u) << "took a change elsewhere for the click's effect";

    // The button shows a change: the next click goes.
    const Rect deal = reader.ElementRect(DealButton);
    desktop.FillRect(browser, {deal.left, deal.top, deal.left + 3, deal.top + 3}, {1, 2, 3});
    reader.ReadGameState();
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_EQ(Clicks().size(), 2u);

    // A click the game never shows is made again, once the wait is over.
    reader.ReadGameState();
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_EQ(Clicks().size(), 2u);
    time.AdvanceBy(GameScreen::kClickEchoWaitMs);
    reader.ReadGameState();
    reader.PlayClickTargets({kEngineClickPoint});
    EXPECT_EQ(Clicks().size(), 3u);
}

}  // namespace
}  // namespace screen
