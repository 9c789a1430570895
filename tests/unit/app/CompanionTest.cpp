#include "app/Companion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <algorithm>

#include "PngReader.h"
#include "app/ProgramOptions.h"
#include "app/TimerIds.h"
#include "app/XWaylandNotice.h"
#include "config/ExternalAddresses.h"
#include "config/SettingsFile.h"
#include "platform/sim/Pixels.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/VirtualTime.h"
#include "tests/common/TestPaths.h"

namespace app {
namespace {

namespace fs = std::filesystem;

/// A front end that draws nothing: it records what the companion asks of it, and runs the
/// work posted from other threads when the test says so.
class FakeView : public CompanionView, public CoachWindowPort, public HelpPort {
public:
    // What the companion asked for, in order.
    std::vector<std::string> calls;
    std::map<int, std::string> lines;
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> notices;
    std::vector<std::string> urls;
    std::vector<bool> onTop;
    std::vector<fs::path> sounds;
    bool coachOpen = false;
    // The Coach window's contents.
    std::optional<std::vector<coach::HandRecord>> coachHands;
    std::string coachProblem = "(unset)";
    std::vector<std::string> coachReturns;
    /// What the Program options dialog does: changes the values and answers OK or Cancel.
    std::function<bool(config::Settings&, const fs::path&)> programOptions;
    bool controlHeld = false;

    // MainWindowPort
    void SetText(int line, const std::string& text) override { lines[line] = text; }
    void SetAutoPlayLook(bool) override {}
    bool IsAutoPlayButtonAt(platform::Point) const override { return false; }
    void HideToTray() override { calls.push_back("HideToTray"); }
    void SetDisplayVisible(bool) override {}
    void ShiftButtonsAndBottom(int) override {}
    void SetShowHintEnabled(bool) override {}
    void SetCollapseText(const std::string&) override {}
    void SetCollapseLook(bool) override {}
    // DisplayPort
    void SetState(const screen::GameStateString&) override {}
    void SetMoves(const Move&) override {}
    // CompanionView
    void ShowMessage(const char* title, const std::string& text) override {
        messages.emplace_back(title, text);
    }
    void ShowNotice(const char* title, const char*) override { notices.emplace_back(title); }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    bool RunProgramOptions(config::Settings& settings, const fs::path& file) override {
        calls.push_back("RunProgramOptions");
        return programOptions && programOptions(settings, file);
    }
    void RunAbout() override { calls.push_back("RunAbout"); }
    CoachWindowPort& ShowCoachWindow() override {
        calls.push_back("ShowCoachWindow");
        coachOpen = true;
        return *this;
    }
    CoachWindowPort* CoachWindow() override { return coachOpen ? this : nullptr; }
    void ShowCalibrationWindow() override { calls.push_back("ShowCalibrationWindow"); }
    void SetAlwaysOnTop(bool top) override { onTop.push_back(top); }
    void PlaySound(const fs::path& file) override { sounds.push_back(file); }
    void Restore() override { calls.push_back("Restore"); }
    void Exit() override { calls.push_back("Exit"); }
    bool IsControlHeld() const override { return controlHeld; }
    std::shared_ptr<ticker::TickerWindowHost> TickerHost() override { return nullptr; }
    void PumpMessages() override {}
    void Post(std::function<void()> task) override {
        {
            const std::lock_guard lock(mutex_);
            posted_.push_back(std::move(task));
        }
        postedChanged_.notify_all();
    }
    // CoachWindowPort
    void SetHands(const std::vector<coach::HandRecord>& hands) override { coachHands = hands; }
    void AddHand(const coach::HandRecord&) override { calls.push_back("AddHand"); }
    void SetProblem(const std::string& problem) override { coachProblem = problem; }
    void SetGameReturns(const std::string& returns) override { coachReturns.push_back(returns); }
    // HelpPort
    void RequestAFeature() override { calls.push_back("RequestAFeature"); }
    void HelpFile() override { calls.push_back("HelpFile"); }
    void Forum() override { calls.push_back("Forum"); }
    void BugReport(const char* tag, platform::WindowId window) override {
        calls.push_back(std::string("BugReport ") + tag + ' ' + std::to_string(window));
    }

    /// Runs posted work on this thread, as the front end's event loop would, until `done`
    /// holds; false if it still does not after a generous bound (a worker that never answered).
    bool RunPostedUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!postedChanged_.wait_until(lock, deadline, [this] { return !posted_.empty(); })) {
                return false;
            }
            std::function<void()> task = std::move(posted_.front());
            posted_.pop_front();
            lock.unlock();
            task();
        }
        return true;
    }
    /// Drops what is still queued, as a closing window does.
    void DropPosted() {
        const std::lock_guard lock(mutex_);
        posted_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable postedChanged_;
    std::deque<std::function<void()>> posted_;
};

class CompanionTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("shape-companion-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        settingsFile = folder / "Quorvane.ini";
    }
    void TearDown() override {
        if (companion) {
            view.DropPosted();
            companion.reset();
        }
        view.DropPosted();
        fs::remove_all(folder);
    }

    /// The companion as the front end makes it; `history` keeps a hand history there.
    Companion& Make(fs::path history = {}, fs::path calibration = {}, std::string wayland = {}) {
        companion = std::make_unique<Companion>(Companion::Services{
            desktop, time, time, settings, playState, view, view, false, {}, settingsFile,
            std::move(history), std::move(calibration), std::move(wayland),
            [](const engine::PayTable&, unsigned, const std::atomic<bool>*) {
                return std::optional(coach::GameReturns{1.25, 1.125});
            },
            [] { return 7; }});
        companion->LoadSettings();
        companion->Start();
        return *companion;
    }

    fs::path folder;
    fs::path settingsFile;
    sim::SimDesktop desktop;
    sim::VirtualTime time;
    config::Settings settings;
    screen::PlayState playState;
    FakeView view;
    std::unique_ptr<Companion> companion;
};

TEST_F(CompanionTest, EachMenuCommandReachesWhatItOpens) {
    struct Case {
        Command command;
        std::string call;  ///< what the view or the help library was asked for; "" for a url
        std::string url;
    };
    const Case cases[] = {
        {Command::About, "RunAbout", ""},
        {Command::Website, "Forum", ""},
        {Command::Instructions, "HelpFile", ""},
        {Command::RequestFeature, "RequestAFeature", ""},
        {Command::BugReport, "BugReport hlpmenu 0", ""},
        {Command::Restore, "Restore", ""},
        {Command::Exit, "Exit", ""},
        {Command::RoomTopics, "", config::GameRoomUrl("topics")},
        {Command::RoomTeens, "", config::GameRoomUrl("teens")},
        {Command::Room20s, "", config::GameRoomUrl("20s")},
        {Command::Room30s, "", config::GameRoomUrl("30s")},
        {Command::Room40s, "", config::GameRoomUrl("40s")},
        {Command::Room50Plus, "", config::GameRoomUrl("50")},
    };
    Companion& made = Make();
    for (const Case& c : cases) {
        view.calls.clear();
        view.urls.clear();
        made.OnCommand(c.command);
        if (c.call.empty()) {
            EXPECT_TRUE(view.calls.empty()) << c.url;
            EXPECT_EQ(view.urls, std::vector<std::string>{c.url});
        } else {
            EXPECT_EQ(view.calls, std::vector<std::string>{c.call});
            EXPECT_TRUE(view.urls.empty()) << c.call;
        }
    }
}

TEST_F(CompanionTest, EveryMenuLineIsACommandWithText) {
    std::vector<Command> seen;
    for (const Menu& menu : kMenuBar) {
        ASSERT_FALSE(menu.items.empty()) << menu.title;
        EXPECT_FALSE(menu.items.front().IsSeparator()) << menu.title;
        for (const MenuItem& item : menu.items) {
            if (!item.IsSeparator()) {
                seen.push_back(item.command);
            }
        }
    }
    // Each command appears once in the menu bar: two lines doing the same would confuse.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        for (std::size_t j = i + 1; j < seen.size(); ++j) {
            EXPECT_NE(seen[i], seen[j]) << i << ' ' << j;
        }
    }
    EXPECT_EQ(RoomTab(Command::Room50Plus), "50");
    EXPECT_EQ(RoomTab(Command::About), "");
}

TEST_F(CompanionTest, ProgramOptionsOkReloadsTheFileAndCancelChangesNothing) {
    ASSERT_TRUE(config::SaveSettings(config::Settings{}, settingsFile).Ok());
    Companion& made = Make();
    ASSERT_EQ(view.onTop, std::vector<bool>{true}) << "start-up applies the setting";

    for (const bool ok : {false, true}) {
        view.programOptions = [ok](config::Settings& settings, const fs::path& file) {
            ProgramOptions options(settings, file);
            config::Settings shown = options.Values();
            shown.AlwaysOnTop = false;
            shown.PlaySpeed = 9;
            options.Take(shown);
            return ok && options.Save().empty();
        };
        made.OnCommand(Command::ProgramOptions);
        EXPECT_EQ(settings.AlwaysOnTop, !ok) << ok;
        EXPECT_EQ(settings.PlaySpeed, ok ? 9 : 4) << ok;
    }
    EXPECT_EQ(view.onTop, (std::vector<bool>{true, false})) << "applied again only after OK";
}

TEST_F(CompanionTest, StartUpLoadsTheSettingsAndPlaysOnlyAnExistingSound) {
    struct Case {
        bool soundOn;
        bool fileExists;
        bool played;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false},
                         Case{false, true, false}}) {
        const fs::path sound = folder / "start.wav";
        fs::remove(sound);
        if (c.fileExists) {
            std::ofstream(sound) << "RIFF";
        }
        config::Settings stored;
        stored.AlwaysOnTop = false;
        stored.PlaySoundOnStart2 = c.soundOn;
        stored.SoundFile = sound.string();
        ASSERT_TRUE(config::SaveSettings(stored, settingsFile).Ok());
        view.sounds.clear();
        view.onTop.clear();
        companion.reset();
        Make();
        EXPECT_EQ(settings, stored);
        EXPECT_EQ(view.onTop, std::vector<bool>{false});
        EXPECT_EQ(view.sounds.size(), c.played ? 1u : 0u) << c.soundOn << c.fileExists;
    }
}

TEST_F(CompanionTest, CommandStatesFollowAutoPlayAndCollapse) {
    Companion& made = Make();
    EXPECT_EQ(made.State(Command::ShowHint), (CommandState{true, false}));
    EXPECT_EQ(made.State(Command::PlayHint), (CommandState{true, false}));
    EXPECT_EQ(made.State(Command::AutoPlay), (CommandState{true, false}));

    playState.autoPlay = true;
    EXPECT_EQ(made.State(Command::ShowHint), (CommandState{false, false}));
    EXPECT_EQ(made.State(Command::PlayHint), (CommandState{false, false}));
    EXPECT_EQ(made.State(Command::AutoPlay), (CommandState{true, true}));
    playState.autoPlay = false;

    made.OnCommand(Command::Collapse);
    EXPECT_EQ(made.State(Command::Collapse), (CommandState{true, true}));
    EXPECT_FALSE(made.State(Command::ShowHint).enabled) << "no display to show the hint on";
    EXPECT_TRUE(made.State(Command::PlayHint).enabled);
    made.OnCommand(Command::Collapse);
    EXPECT_EQ(made.State(Command::Collapse), (CommandState{true, false}));
    EXPECT_TRUE(made.State(Command::ShowHint).enabled);
}

TEST_F(CompanionTest, AutoPlayWithoutAGameWindowClicksNothing) {
    Companion& made = Make();
    made.OnCommand(Command::AutoPlay);
    EXPECT_FALSE(playState.autoPlay);
    EXPECT_TRUE(desktop.RecordedInput().empty()) << "no game: no pointer moves, no clicks";
    EXPECT_FALSE(time.IsArmed(kAutoPlayTimer));
}

TEST_F(CompanionTest, MinimisingGoesToTheTrayOnlyWithTheSetting) {
    for (const bool toTray : {false, true}) {
        config::Settings stored;
        stored.MinimizeToTray = toTray;
        ASSERT_TRUE(config::SaveSettings(stored, settingsFile).Ok());
        companion.reset();
        view.calls.clear();
        Companion& made = Make();
        made.OnMinimized();
        EXPECT_EQ(time.IsArmed(kTrayTimer), toTray);
        time.AdvanceBy(kTrayDelayMs);
        EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "HideToTray"), toTray ? 1 : 0);
    }
}

TEST_F(CompanionTest, TheXWaylandNoticeComesOnceAndOnlyInAWaylandSession) {
    for (const std::string wayland : {"", "wayland-0"}) {
        companion.reset();
        view.notices.clear();
        Make({}, {}, wayland);
        EXPECT_TRUE(view.notices.empty()) << "nothing before the first look";
        time.AdvanceBy(3 * kMonitorPeriodMs);
        EXPECT_EQ(view.notices.size(), wayland.empty() ? 0u : 1u) << wayland;
        EXPECT_EQ(companion->XWaylandNoticeShown(), !wayland.empty());
        EXPECT_TRUE(time.IsArmed(kMonitorTimer)) << "monitoring goes on";
    }
    EXPECT_EQ(view.notices.front(), xwayland::kNoticeTitle);
}

TEST_F(CompanionTest, WithoutAHistoryTheCoachAndTheExportSayWhy) {
    Companion& made = Make();
    EXPECT_FALSE(made.KeepsHistory());
    made.OnCommand(Command::Coach);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].first, Companion::kCoachTitle);
    EXPECT_EQ(view.messages[0].second, Companion::kNoHistoryText);
    EXPECT_FALSE(view.coachOpen);
    std::optional<std::string> error;
    made.ExportHistory(folder / "hands.csv", [&](const std::string& e) { error = e; });
    ASSERT_TRUE(error) << "answered at once";
    EXPECT_EQ(*error, Companion::kNoHistoryText);
    EXPECT_FALSE(fs::exists(folder / "hands.csv"));
}

TEST_F(CompanionTest, TheCoachGetsTheHistoryAndTheGameReturnsOnItsThread) {
    Companion& made = Make(folder / "hands.db");
    ASSERT_TRUE(made.KeepsHistory());
    made.OnCommand(Command::Coach);
    ASSERT_TRUE(view.coachOpen);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.coachProblem, "");
    ASSERT_FALSE(view.coachReturns.empty());
    EXPECT_EQ(view.coachReturns.front(), "") << "being worked out";
    EXPECT_FALSE(view.coachHands) << "nothing arrives beside the main thread";

    ASSERT_TRUE(view.RunPostedUntil([&] { return view.coachHands && view.coachReturns.size() == 2; }));
    EXPECT_TRUE(view.coachHands->empty());
    EXPECT_EQ(view.coachReturns.back(), coach::GameReturnsText(coach::GameReturns{1.25, 1.125}));

    // Opened again, the figures are known: they come at once.
    made.OnCommand(Command::Coach);
    EXPECT_EQ(view.coachReturns.back(), coach::GameReturnsText(coach::GameReturns{1.25, 1.125}));

    std::optional<std::string> error;
    made.ExportHistory(folder / "hands.csv", [&](const std::string& e) { error = e; });
    ASSERT_TRUE(view.RunPostedUntil([&] { return error.has_value(); }));
    EXPECT_EQ(*error, "");
    EXPECT_TRUE(fs::exists(folder / "hands.csv"));
}

// The hands played on screen reach the Coach: the companion follows the game through the
// monitor's reads (here a draw phase, then the next betting phase on practice-table frames),
// records the hand on the history's thread, and the Coach window gets it from there.
TEST_F(CompanionTest, AHandSeenOnScreenIsRecordedAndReachesTheCoach) {
    const auto frame = [](const char* name) {
        gen::SpriteImage rgb;
        std::string error;
        EXPECT_TRUE(gen::ReadPng(zindle::test::FixtureDir() + "/" + name, rgb, error))
            << error;
        return sim::ImageFromRgb(rgb.width, rgb.height, rgb.rgb);
    };
    config::Settings stored;
    stored.AlwaysHint = false;  // no solve beside the reads: only the recording is looked at
    ASSERT_TRUE(config::SaveSettings(stored, settingsFile).Ok());
    desktop.AttachClock(&time);
    sim::WindowSpec browser;
    browser.className = "Chromium";
    browser.title = "Runevault";
    browser.outer = {100, 50, 100 + 1024, 50 + 768};
    const platform::WindowId game = desktop.AddWindow(browser);
    desktop.SetForeground(game);

    Companion& made = Make(folder / "hands.db");
    // The draw phase (2S* 3H 4C* 5D 6S, 1000 tokens), then the table before the next deal
    // (2S 3H 4C 5D 6S, 12345678 tokens): one hand, ended.
    desktop.SetContents(game, frame("draw-0.png"));
    ASSERT_TRUE(time.AdvanceBy(6 * kMonitorPeriodMs)) << time.LastFailure();
    desktop.SetContents(game, frame("bet-157-tl.png"));
    ASSERT_TRUE(time.AdvanceBy(6 * kMonitorPeriodMs)) << time.LastFailure();
    EXPECT_EQ(view.lines[0], status::kMonitoring) << "the game was found and read";
    EXPECT_TRUE(desktop.RecordedClicks().empty()) << "following the game clicks nothing";

    made.OnCommand(Command::Coach);
    ASSERT_TRUE(view.RunPostedUntil([&] { return view.coachHands && !view.coachHands->empty(); }));
    ASSERT_EQ(view.coachHands->size(), 1u);
    const coach::HandRecord& hand = view.coachHands->front();
    EXPECT_EQ(hand.tokensBefore, 1000);
    EXPECT_EQ(hand.tokensAfter, 12345678);
    EXPECT_EQ(hand.betPerLine, 1);
    EXPECT_EQ(coach::HoldText(hand.dealt, 0), "2S 3H 4C 5D 6S");
    EXPECT_FALSE(hand.autoPlay);
}

TEST_F(CompanionTest, CalibrationNeedsAFolderAndStopsAutoPlay) {
    Companion& without = Make();
    without.OnCommand(Command::Calibrate);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].second, Companion::kNoCalibrationFolderText);
    EXPECT_TRUE(view.calls.empty());

    companion.reset();
    Companion& with = Make({}, folder / "calibration");
    playState.autoPlay = true;
    time.Arm(kAutoPlayTimer, kAutoPlayFirstStepMs);
    with.OnCommand(Command::Calibrate);
    EXPECT_FALSE(playState.autoPlay) << "nothing is played while the game is shown to it";
    EXPECT_FALSE(time.IsArmed(kAutoPlayTimer));
    EXPECT_EQ(view.calls, std::vector<std::string>{"ShowCalibrationWindow"});
    EXPECT_EQ(with.FindGameWindow(), platform::kNoWindow);

    screen::CalibrationLoad load;
    with.OnCalibrationInForce(load);
    EXPECT_EQ(view.lines[0], load.Summary());
}

}  // namespace
}  // namespace app
