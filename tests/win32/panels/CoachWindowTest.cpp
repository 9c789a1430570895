// The Coach window over a plain owner window: what its controls show, read back as text; what
// its chart paints; Export through the save-file box and the exporter.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PanelTestKit.h"
#include "app/win32/panels/CoachChart.h"
#include "app/win32/panels/CoachWindow.h"
#include "app/win32/panels/ControlIds.h"
#include "coach/HandHistory.h"

namespace {

using app::win32::CoachChart;
using app::win32::CoachWindow;
using panels_test::Text;

/// Hand `n` at time 1000 + n: tokens 1000 + 10 n; every third differs, costing 0.1 x stake 10.
coach::HandRecord MadeHand(int n) {
    coach::HandRecord hand;
    hand.unixTime = 1000 + n;
    hand.dealt = {engine::NaturalCode(14, 1), engine::NaturalCode(13, 1), 52,
                  engine::NaturalCode(7, 3), engine::NaturalCode(2, 0)};
    hand.final = hand.dealt;
    hand.strategyHold = 0b00111;
    hand.playerHold = n % 3 == 0 ? 0b00011 : 0b00111;
    hand.betPerLine = 2;
    hand.tokensBefore = 990 + 10 * n;
    hand.tokensAfter = 1000 + 10 * n;
    hand.strategyReturn = 0.9;
    hand.playerReturn = n % 3 == 0 ? 0.8 : 0.9;
    hand.bestReturn = 0.9;
    hand.bestHold = 0b00111;
    return hand;
}

/// How many of the chart's pixels are painted in `colour`.
int PixelsOf(HWND chart, COLORREF colour) {
    int width = 0;
    int height = 0;
    const std::vector<unsigned> pixels = panels_test::PaintedPixels(chart, width, height);
    const unsigned wanted =
        (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    int count = 0;
    for (const unsigned pixel : pixels) {
        count += pixel == wanted ? 1 : 0;
    }
    return count;
}

class CoachWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zindle-win32-coach-" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string notice;
        std::string error;
        history = coach::HandHistory::Open(folder / "hands.db", notice, error);
        ASSERT_TRUE(history) << error;
        owner = panels_test::MakeOwner({40, 40, 340, 440});
    }
    void TearDown() override {
        window.reset();
        ::DestroyWindow(owner);
        history.reset();
        std::filesystem::remove_all(folder);
    }

    void AddHands(int count) {
        const int stored = static_cast<int>(history->Hands().size());
        for (int n = stored + 1; n <= stored + count; ++n) {
            std::string error;
            ASSERT_TRUE(history->Append(MadeHand(n), error)) << error;
        }
    }
    /// The window over the owner; its exporter writes the history's CSV, or says `exportError`
    /// when that is set.
    void Make(std::int64_t sessionStart) {
        window =
            std::make_unique<CoachWindow>(owner, sessionStart,
                                          [this](const std::filesystem::path& file,
                                                 std::function<void(const std::string&)> done) {
                                              exported.push_back(file);
                                              std::string error = exportError;
                                              if (error.empty()) {
                                                  history->ExportCsv(file, error);
                                              }
                                              done(error);
                                          });
    }
    HWND Control(int id) const { return ::GetDlgItem(window->Handle(), id); }

    std::filesystem::path folder;
    std::unique_ptr<coach::HandHistory> history;
    HWND owner = nullptr;
    std::unique_ptr<CoachWindow> window;
    std::vector<std::filesystem::path> exported;
    std::string exportError;
};

TEST_F(CoachWindowTest, ShowsSessionAndAllTimeTheDifferingHandsAndTheChart) {
    AddHands(12);
    Make(1000 + 7);  // the session began with hand 7
    // Hands given before the window is first shown are what it shows.
    window->SetHands(history->Hands());
    EXPECT_EQ(window->Handle(), nullptr);
    EXPECT_FALSE(window->IsOpen());
    window->Show();
    ASSERT_NE(window->Handle(), nullptr);
    EXPECT_TRUE(window->IsOpen());
    EXPECT_EQ(::GetWindow(window->Handle(), GW_OWNER), owner);
    EXPECT_EQ(Text(window->Handle()), "Coach");
    // The whole game's returns come later, from another thread; until then the line says so.
    EXPECT_EQ(Text(Control(app::win32::kCoachReturnsId)),
              "Over every deal with the pay table in force: being worked out...");
    window->SetGameReturns("best play 132.6559 %, the fifteen rules 123.6121 %");
    EXPECT_EQ(Text(Control(app::win32::kCoachReturnsId)),
              "Over every deal with the pay table in force: best play 132.6559 %, "
              "the fifteen rules 123.6121 %");
    EXPECT_EQ(
        Text(Control(app::win32::kCoachSessionId)),
        "This session: 6 hands, 2 held otherwise than the fifteen rules, costing 2.00 tokens; "
        "the rules leave 0.00 tokens against the best hold; "
        "2 held otherwise than the best hold, costing 2.00 tokens");
    EXPECT_EQ(Text(Control(app::win32::kCoachAllTimeId)),
              "All time: 12 hands, 4 held otherwise than the fifteen rules, costing 4.00 tokens; "
              "the rules leave 0.00 tokens against the best hold; "
              "4 held otherwise than the best hold, costing 4.00 tokens");
    const std::string differing = Text(Control(app::win32::kCoachDifferingId));
    EXPECT_EQ(differing.rfind("[AS] [KS] W 7D 2C   [AS] [KS] [W] 7D 2C   cost 1.00\n", 0), 0u)
        << differing;
    EXPECT_FALSE(::IsWindowVisible(Control(app::win32::kCoachProblemId)));

    // Both series are drawn.
    const HWND chart = Control(app::win32::kCoachChartId);
    EXPECT_GT(PixelsOf(chart, CoachChart::kTokenColour), 50);
    EXPECT_GT(PixelsOf(chart, CoachChart::kRateColour), 50);

    // A new hand counts at once, in the window shown.
    AddHands(1);
    window->AddHand(history->Hands().back());
    EXPECT_EQ(Text(Control(app::win32::kCoachAllTimeId)).rfind("All time: 13 hands, 4 held", 0),
              0u);
}

TEST_F(CoachWindowTest, AnEmptyHistorySaysSoAndDrawsNoLine) {
    Make(0);
    window->SetHands(history->Hands());
    window->Show();
    EXPECT_EQ(Text(Control(app::win32::kCoachDifferingId)), "none yet");
    // Only the legend's two swatches, of one size, carry the series' colours.
    const HWND chart = Control(app::win32::kCoachChartId);
    const int token = PixelsOf(chart, CoachChart::kTokenColour);
    EXPECT_GT(token, 0);
    EXPECT_EQ(token, PixelsOf(chart, CoachChart::kRateColour));
}

TEST_F(CoachWindowTest, TheChartGrowsWithTheHandsAndStaysInsideItsPlot) {
    // One hand is a dot, then lines; a history far longer than the chart holds is drawn from
    // the thinned points as well.
    Make(0);
    window->Show();
    const HWND chart = Control(app::win32::kCoachChartId);
    window->SetHands({});
    const int legendOnly = PixelsOf(chart, CoachChart::kTokenColour);
    // A hand held otherwise: its rate (100 %) is not drawn over its tokens.
    window->AddHand(MadeHand(3));
    const int oneHand = PixelsOf(chart, CoachChart::kTokenColour);
    EXPECT_GT(oneHand, legendOnly);
    std::vector<coach::HandRecord> hands;
    for (int n = 1; n <= 2600; ++n) {
        hands.push_back(MadeHand(n));
    }
    window->SetHands(hands);
    EXPECT_GT(PixelsOf(chart, CoachChart::kTokenColour), oneHand);
    EXPECT_EQ(Text(Control(app::win32::kCoachAllTimeId)).rfind("All time: 2600 hands", 0), 0u);
}

TEST_F(CoachWindowTest, SaysWhyHandsAreNotStored) {
    Make(0);
    window->Show();
    window->SetProblem("database is locked; trying again with the next hand");
    EXPECT_EQ(Text(Control(app::win32::kCoachProblemId)),
              "database is locked; trying again with the next hand");
    EXPECT_TRUE(::IsWindowVisible(Control(app::win32::kCoachProblemId)));
    window->SetProblem({});
    EXPECT_EQ(Text(Control(app::win32::kCoachProblemId)), "");
    EXPECT_FALSE(::IsWindowVisible(Control(app::win32::kCoachProblemId)));
}

TEST_F(CoachWindowTest, ClosingHidesAndShowAgainBringsBackTheSameWindow) {
    AddHands(3);
    Make(0);
    window->SetHands(history->Hands());
    window->Show();
    const HWND shown = window->Handle();
    ::SendMessageW(shown, WM_CLOSE, 0, 0);
    EXPECT_FALSE(window->IsOpen());
    AddHands(1);
    window->AddHand(history->Hands().back());
    window->Show();
    EXPECT_EQ(window->Handle(), shown);
    EXPECT_TRUE(window->IsOpen());
    EXPECT_EQ(Text(Control(app::win32::kCoachAllTimeId)).rfind("All time: 4 hands", 0), 0u);
}

/// Types `file` into the save-file box and presses its Save button.
void ChooseFile(HWND dialog, const std::filesystem::path& file) {
    // The file name field: a combo box on current systems, an edit field on older ones.
    for (const int field : {0x47c /* cmb13 */, 0x480 /* edt1 */}) {
        if (const HWND control = ::GetDlgItem(dialog, field); control != nullptr) {
            ::SetWindowTextW(control, file.wstring().c_str());
        }
    }
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
}

TEST_F(CoachWindowTest, ExportAsksForAFileAndWritesTheHistoryThere) {
    AddHands(13);
    Make(0);
    window->SetHands(history->Hands());
    window->Show();
    const auto csv = folder / "export.csv";
    {
        panels_test::DialogAnswerer save(L"Export the hand history",
                                         [&](HWND dialog) { ChooseFile(dialog, csv); });
        ::SendMessageW(Control(app::win32::kCoachExportId), BM_CLICK, 0, 0);
        EXPECT_TRUE(save.Answered());
    }
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(exported[0], csv)) << exported[0].string();
    std::ifstream in(csv);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    EXPECT_EQ(lines, 1 + 13);

    // An export that fails says why in a box over the window.
    exportError = "cannot write the file: the disk is full";
    std::string shown;
    {
        panels_test::DialogAnswerer save(
            L"Export the hand history", [&](HWND dialog) { ChooseFile(dialog, folder / "b.csv"); });
        panels_test::DialogAnswerer warning(L"Coach", [&](HWND box) {
            shown = panels_test::AllTexts(box);
            ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ::SendMessageW(Control(app::win32::kCoachExportId), BM_CLICK, 0, 0);
        EXPECT_TRUE(warning.Answered());
    }
    EXPECT_EQ(exported.size(), 2u);
    EXPECT_NE(shown.find("cannot write the file: the disk is full"), std::string::npos) << shown;

    // Cancelled, nothing is exported.
    {
        panels_test::DialogAnswerer cancel(L"Export the hand history", [](HWND dialog) {
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        ::SendMessageW(Control(app::win32::kCoachExportId), BM_CLICK, 0, 0);
        EXPECT_TRUE(cancel.Answered());
    }
    EXPECT_EQ(exported.size(), 2u);
}

// The README's picture: an evening of 40 hands, a few held otherwise.
TEST_F(CoachWindowTest, Screenshot) {
    const engine::FiveCards hands[] = {
        {engine::NaturalCode(14, 1), engine::NaturalCode(13, 1), 52, engine::NaturalCode(7, 3),
         engine::NaturalCode(2, 0)},
        {engine::NaturalCode(9, 2), engine::NaturalCode(9, 3), engine::NaturalCode(4, 0),
         engine::NaturalCode(12, 1), engine::NaturalCode(6, 2)},
        {engine::NaturalCode(5, 0), engine::NaturalCode(6, 0), engine::NaturalCode(7, 0),
         engine::NaturalCode(8, 0), engine::NaturalCode(13, 3)},
    };
    int tokens = 1000;
    std::vector<coach::HandRecord> evening;
    for (int n = 1; n <= 40; ++n) {
        coach::HandRecord hand;
        hand.unixTime = 2000 + n;
        hand.dealt = hands[n % 3];
        hand.final = hand.dealt;
        hand.betPerLine = 1;
        hand.tokensBefore = tokens - 5;
        tokens += (n * 37) % 11 == 0 ? 35 : (n * 13) % 5 == 0 ? 10 : -5;
        hand.tokensAfter = tokens;
        hand.strategyHold = n % 3 == 0 ? 0b01111 : 0b00011;
        hand.playerHold = (n % 7 == 0) ? 0b00001 : hand.strategyHold;
        hand.strategyReturn = n % 3 == 0 ? 3.6 : 0.74;
        hand.playerReturn = hand.playerHold == hand.strategyHold ? hand.strategyReturn : 0.52;
        hand.bestReturn = hand.strategyReturn + (n % 3 == 1 ? 0.03 : 0.0);
        hand.bestHold = n % 3 == 1 ? 0b00001 : hand.strategyHold;
        evening.push_back(hand);
    }
    Make(2000 + 25);
    window->SetHands(evening);
    window->SetGameReturns("best play 132.6559 %, the fifteen rules 123.6121 %");
    window->Show();
    ::SetWindowPos(window->Handle(), HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE);
    ::RedrawWindow(window->Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    panels_test::PumpWaiting();
    EXPECT_TRUE(
        panels_test::SaveWindowBmp(window->Handle(), ZINDLE_SCREENSHOT_DIR L"/coach-window.bmp"));
}

}  // namespace
