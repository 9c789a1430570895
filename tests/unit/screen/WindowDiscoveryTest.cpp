#include "screen/WindowDiscovery.h"

#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"

namespace screen {
namespace {

using platform::WindowId;

sim::WindowSpec Browser(const char* title = "Runevault - Vexa", platform::Rect outer = {0, 0, 1024, 768}) {
    sim::WindowSpec spec;
    spec.className = "Chromium";
    spec.title = title;
    spec.outer = outer;
    return spec;
}

struct CandidateCase {
    const char* name;
    void (*change)(sim::WindowSpec&);
    bool candidate;
};

class CandidateTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(CandidateTest, FiltersWindowsThatCannotShowTheGame) {
    sim::SimDesktop desktop;
    sim::WindowSpec spec = Browser();
    GetParam().change(spec);
    const WindowId window = desktop.AddWindow(spec);
    const auto candidates = CandidateWindows(desktop);
    EXPECT_EQ(!candidates.empty() && candidates[0] == window, GetParam().candidate);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CandidateTest,
    ::testing::Values(
        CandidateCase{"PlainBrowser", [](sim::WindowSpec&) {}, true},
        CandidateCase{"Size451x401", [](sim::WindowSpec& s) { s.outer = {10, 10, 461, 411}; }, true},
        CandidateCase{"Width450", [](sim::WindowSpec& s) { s.outer = {10, 10, 460, 411}; }, false},
        CandidateCase{"Height400", [](sim::WindowSpec& s) { s.outer = {10, 10, 461, 410}; }, false},
        CandidateCase{"Hidden", [](sim::WindowSpec& s) { s.visible = false; }, false},
        CandidateCase{"Minimised", [](sim::WindowSpec& s) { s.minimised = true; }, false},
        CandidateCase{"Untitled", [](sim::WindowSpec& s) { s.title = ""; }, false},
        CandidateCase{"ButtonInsideClass", [](sim::WindowSpec& s) { s.className = "MyButtonHost"; }, false},
        CandidateCase{"LowerCaseButtonIsNotSkipped", [](sim::WindowSpec& s) { s.className = "button"; }, true},
        CandidateCase{"StoreTitle", [](sim::WindowSpec& s) { s.title = "Microsoft Store"; }, false},
        CandidateCase{"StoreInClassOnly", [](sim::WindowSpec& s) { s.className = "Microsoft Store"; }, true},
        CandidateCase{"BugReportDialog", [](sim::WindowSpec& s) { s.className = "libBRDlg"; }, false},
        CandidateCase{"DockOrPanel", [](sim::WindowSpec& s) { s.kind = platform::WindowKind::Other; }, false},
        CandidateCase{"Dialog", [](sim::WindowSpec& s) { s.kind = platform::WindowKind::Dialog; }, true},
        CandidateCase{"OwnWindow", [](sim::WindowSpec& s) { s.ownProcess = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CandidateWindows, KeepsTheDesktopsTopmostFirstOrder) {
    sim::SimDesktop desktop;
    const WindowId lower = desktop.AddWindow(Browser("lower"));
    const WindowId upper = desktop.AddWindow(Browser("upper"));
    EXPECT_EQ(CandidateWindows(desktop), (std::vector<WindowId>{upper, lower}));
    desktop.Raise(lower);
    EXPECT_EQ(CandidateWindows(desktop), (std::vector<WindowId>{lower, upper}));
}

TEST(FindChildByTitle, MatchesIncludeTextsAnywhereAndCaseInsensitively) {
    sim::SimDesktop desktop;
    const WindowId frame = desktop.AddWindow(Browser("Frame"));
    sim::WindowSpec child = Browser("", {10, 10, 100, 100});
    child.parent = frame;
    desktop.AddWindow(child);  // untitled: skipped
    child.title = "Runevault and more - microsoft edge";
    const WindowId titled = desktop.AddWindow(child);

    EXPECT_EQ(FindChildByTitle(desktop, frame, {"Microsoft Edge"}, {}, false), titled);
    EXPECT_EQ(FindChildByTitle(desktop, frame, {"Microsoft Edge"}, {}, true), platform::kNoWindow);
    EXPECT_EQ(FindChildByTitle(desktop, frame, {"Microsoft Edge"}, {"more"}, false),
              platform::kNoWindow);
    EXPECT_EQ(FindChildByTitle(desktop, 12345, {"x"}, {}, false), platform::kNoWindow);
}

}  // namespace
}  // namespace screen
