#include "app/CalibrationWorkflow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sim/SimDesktop.h"

namespace app {
namespace {

namespace fs = std::filesystem;

/// The capture's side of the workflow on the sim desktop: a plain "game" window (no anchor,
/// so no table capture is ever kept) and, when a test wants it, a window of the companion.
class CalibrationWorkflowTest : public ::testing::Test {
protected:
    static fs::path TestFolder() {
        return fs::temp_directory_path() /
               ("shape-calibration-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void SetUp() override {
        fs::remove_all(folder);
        game = desktop.AddWindow(sim::WindowSpec{"chromium", "chromium", "Game",
                                                 platform::WindowKind::Normal,
                                                 {100, 100, 500, 400}, {0, 0}, platform::kNoWindow,
                                                 true, false, false, {0, 90, 0}});
    }
    void TearDown() override { fs::remove_all(folder); }

    static CalibrationForm ButtonScreen() { return CalibrationForm{0, "", "", ""}; }
    static CalibrationForm BetPhase() { return CalibrationForm{1, "1090", "2", "QC 10D 6H QS 7H"}; }

    /// Grabs until the workflow says the capture is finished; how many grabs it took.
    int GrabUntilFinished() {
        int grabs = 0;
        while (grabs < CalibrationWorkflow::kMaxGrabs + 1) {
            ++grabs;
            if (workflow.OnGrab() == CalibrationWorkflow::Grab::Finished) {
                break;
            }
        }
        return grabs;
    }

    fs::path folder = TestFolder();
    sim::SimDesktop desktop;
    platform::WindowId game = platform::kNoWindow;
    std::vector<screen::CalibrationLoad> inForce;
    CalibrationWorkflow workflow{desktop, folder,
                                 [this](const screen::CalibrationLoad& load) {
                                     inForce.push_back(load);
                                 }};
};

TEST_F(CalibrationWorkflowTest, StartsAtTheButtonScreenAndSaysWhereItSaves) {
    EXPECT_EQ(workflow.Asked(), 0);
    EXPECT_STREQ(workflow.Instruction(), kCalibrationSteps[0].ask);
    EXPECT_EQ(workflow.StateName(), "ready");
    EXPECT_FALSE(workflow.CurrentStatus().problem);
    EXPECT_NE(workflow.CurrentStatus().text.find(folder.string()), std::string::npos);
    EXPECT_NE(workflow.MissingText().find('\n'), std::string::npos) << "much is missing at first";
    EXPECT_FALSE(workflow.CanRestore());
}

TEST_F(CalibrationWorkflowTest, WhatCannotBeCapturedIsSaidAndNothingStarts) {
    struct Case {
        CalibrationForm form;
        bool gameFound;
        const char* said;
    };
    const Case cases[] = {
        {CalibrationForm{1, "12x", "2", "QC 10D 6H QS 7H"}, true, "tokens"},
        {CalibrationForm{1, "1090", "2", "QC 10D 6H QS"}, true, "cards"},
        {BetPhase(), false, "The game window is not found"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(workflow.BeginCapture(c.form, c.gameFound ? game : platform::kNoWindow))
            << c.said;
        EXPECT_TRUE(workflow.CurrentStatus().problem) << c.said;
        EXPECT_NE(workflow.CurrentStatus().text.find(c.said), std::string::npos)
            << workflow.CurrentStatus().text;
        EXPECT_EQ(workflow.StateName(), "ready");
    }
}

TEST_F(CalibrationWorkflowTest, AStillGameIsTakenAtTheSecondGrabAndTheButtonScreenWaitsForItsCorner) {
    ASSERT_TRUE(workflow.BeginCapture(ButtonScreen(), game));
    EXPECT_EQ(workflow.StateName(), "capturing");
    EXPECT_FALSE(workflow.BeginCapture(ButtonScreen(), game)) << "one capture at a time";
    EXPECT_FALSE(workflow.GameCovered());
    EXPECT_EQ(GrabUntilFinished(), 2);
    const std::optional<platform::Image24> picture = workflow.FinishCapture(ButtonScreen());
    ASSERT_TRUE(picture);
    // The outer rectangle taken inclusive, as the reader captures it.
    EXPECT_EQ(picture->width, 401);
    EXPECT_EQ(picture->height, 301);
    EXPECT_EQ(workflow.StateName(), "corner");

    workflow.Undo();
    EXPECT_EQ(workflow.StateName(), "ready");
    EXPECT_EQ(workflow.Session().Count(), 0u);
    workflow.ClickCorner({10, 10}, ButtonScreen());
    EXPECT_EQ(workflow.Session().Count(), 0u) << "no picture waits for a corner any more";
}

TEST_F(CalibrationWorkflowTest, APictureThatDisagreesWithTheTypedValuesIsNotKept) {
    ASSERT_TRUE(workflow.BeginCapture(BetPhase(), game));
    GrabUntilFinished();
    EXPECT_FALSE(workflow.FinishCapture(BetPhase()));
    EXPECT_TRUE(workflow.CurrentStatus().problem);
    EXPECT_EQ(workflow.CurrentStatus().text.rfind("Not kept: ", 0), 0u)
        << workflow.CurrentStatus().text;
    EXPECT_EQ(workflow.Session().Count(), 0u);
    EXPECT_EQ(workflow.Asked(), 0) << "the state asked for stays";
}

TEST_F(CalibrationWorkflowTest, AGameWindowThatGoesAwayGivesNoPicture) {
    ASSERT_TRUE(workflow.BeginCapture(BetPhase(), game));
    desktop.DestroyWindow(game);
    EXPECT_EQ(GrabUntilFinished(), 1);
    EXPECT_FALSE(workflow.FinishCapture(BetPhase()));
    EXPECT_NE(workflow.CurrentStatus().text.find("could not be captured"), std::string::npos);
    EXPECT_EQ(workflow.StateName(), "ready");
}

// The companion's own window over the game: the capture waits until the browser has painted
// where it was; a screen that still shows it after every grab gives no picture.
TEST_F(CalibrationWorkflowTest, OwnWindowsOverTheGameAreNeverCaptured) {
    const platform::WindowId own = desktop.AddWindow(sim::WindowSpec{
        "runevault-zindle", "zindle", "Zindle", platform::WindowKind::Normal,
        {150, 150, 300, 300}, {0, 0}, platform::kNoWindow, true, false, true, {9, 9, 9}});
    for (const bool repaints : {false, true}) {
        ASSERT_TRUE(workflow.BeginCapture(ButtonScreen(), game));
        ASSERT_TRUE(workflow.GameCovered());
        workflow.SetOwnWindowsHidden(true);
        if (repaints) {
            desktop.SetVisible(own, false);  // hidden, and the browser paints the game again
        }
        const int grabs = GrabUntilFinished();
        const std::optional<platform::Image24> picture = workflow.FinishCapture(ButtonScreen());
        if (repaints) {
            EXPECT_EQ(grabs, 2);
            ASSERT_TRUE(picture);
        } else {
            EXPECT_EQ(grabs, CalibrationWorkflow::kMaxGrabs);
            EXPECT_FALSE(picture);
            EXPECT_NE(workflow.CurrentStatus().text.find("move this window off the game"),
                      std::string::npos)
                << workflow.CurrentStatus().text;
        }
        workflow.Undo();
    }
}

TEST_F(CalibrationWorkflowTest, SaveResetAndRestoreSayWhatIsInForce) {
    EXPECT_FALSE(workflow.Save());
    EXPECT_EQ(workflow.CurrentStatus().text, "Nothing to save: capture the game first.");
    EXPECT_TRUE(inForce.empty()) << "nothing changed, nothing reloaded";

    EXPECT_NE(workflow.ResetQuestion().find(folder.string()), std::string::npos);
    workflow.Reset();
    EXPECT_EQ(inForce.size(), 1u) << "what is in force is said after a reset";
    EXPECT_FALSE(workflow.CurrentStatus().problem) << workflow.CurrentStatus().text;

    EXPECT_FALSE(workflow.RestorePrevious());
    EXPECT_EQ(inForce.size(), 2u);
    EXPECT_TRUE(workflow.CurrentStatus().problem);
    EXPECT_EQ(workflow.CurrentStatus().text.rfind("Nothing restored: ", 0), 0u)
        << workflow.CurrentStatus().text;
}

}  // namespace
}  // namespace app
