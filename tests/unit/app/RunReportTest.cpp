#include "app/RunReport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlayFakes.h"

namespace app::testing {
namespace {

TEST(RunReportTest, SaysTheStatisticsStatusAndEachRefusalByName) {
    FakeScreen screen;
    screen::PlayState playState;
    RecordingWindow window;
    Statistics statistics(screen, playState, window);
    // One winning hand: 500 tokens, then 520 after it.
    screen.tokenReads = {500};
    statistics.UpdateStatistics(State(kBetweenHands));
    statistics.UpdateStatistics(State(kInHand));
    screen.tokenReads = {520};
    statistics.UpdateStatistics(State(kBetweenHands));

    struct Case {
        std::vector<input::ClickRefusal> refusals;
        const char* lines;  ///< the last two lines of the report
    };
    const Case cases[] = {
        {{}, "refused_clicks=0\nrefused_reasons=\n"},
        {{input::ClickRefusal::Covered, input::ClickRefusal::Covered,
          input::ClickRefusal::WindowMoved},
         "refused_clicks=3\nrefused_reasons=window-moved:1,covered:2\n"},
    };
    for (const Case& c : cases) {
        input::RefusalTally tally;
        for (const input::ClickRefusal refusal : c.refusals) {
            tally.Add(refusal);
        }
        EXPECT_EQ(RunReportText(statistics, "Monitoring game...", true, tally),
                  std::string("games=1\nbest=25\ntokens=20\nstatus=Monitoring game...\n"
                              "autoplay=1\n") +
                      c.lines);
    }
}

TEST(RunReportTest, WritesTheWholeReportOrSaysItCouldNot) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("shape-report-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    FakeScreen screen;
    screen::PlayState playState;
    RecordingWindow window;
    const Statistics statistics(screen, playState, window);
    const input::RefusalTally tally;

    const std::filesystem::path report = folder / "report.txt";
    ASSERT_TRUE(WriteRunReport(report, statistics, "first", false, tally));
    {
        std::ifstream in(report, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), RunReportText(statistics, "first", false, tally));
    }

    // A path running through a plain file cannot be written, not even by root.
    EXPECT_FALSE(WriteRunReport(report / "report.txt", statistics, "second", false, tally));
    std::filesystem::remove_all(folder);
}

// The live report is rewritten only when what a test waits for changed, and a write that
// failed is tried again.
TEST(RunReportTest, TheLiveReportFollowsTheStatusAndAutoPlay) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("shape-live-report-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    FakeScreen screen;
    screen::PlayState playState;
    RecordingWindow window;
    const Statistics statistics(screen, playState, window);
    const input::RefusalTally tally;
    LiveRunReport live(folder / "report.txt");

    struct Step {
        const char* status;
        bool autoPlay;
        bool folderExists;
        bool written;
    };
    const Step steps[] = {
        {"Game Not Found", false, false, false},     // no folder: the write fails
        {"Game Not Found", false, true, true},       // tried again, nothing else changed
        {"Game Not Found", false, true, false},      // unchanged
        {"Monitoring game...", false, true, true},   // the status
        {"Monitoring game...", true, true, true},    // AutoPlay
        {"Monitoring game...", true, true, false},
    };
    for (const Step& step : steps) {
        if (step.folderExists) {
            std::filesystem::create_directories(folder);
        }
        EXPECT_EQ(live.Poll(statistics, step.status, step.autoPlay, tally), step.written)
            << step.status << ' ' << step.autoPlay << ' ' << step.folderExists;
    }
    std::ifstream in(folder / "report.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    EXPECT_EQ(text.str(), RunReportText(statistics, "Monitoring game...", true, tally));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace app::testing
