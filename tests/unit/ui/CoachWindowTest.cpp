#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/qt/CCoachDlg.h"
#include "coach/HandHistory.h"

namespace {

class CoachWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zindle-coach-window-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::string notice;
        std::string error;
        history = coach::HandHistory::Open(folder / "hands.db", notice, error);
        ASSERT_TRUE(history) << error;
    }
    void TearDown() override {
        history.reset();
        std::filesystem::remove_all(folder);
    }

    /// Hand `n` at time 1000 + n: tokens 1000 + 10 n; every third differs, costing
    /// 0.1 x stake 10.
    void AddHands(int count) {
        for (int n = 1; n <= count; ++n) {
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
            std::string error;
            ASSERT_TRUE(history->Append(hand, error)) << error;
        }
    }

    std::filesystem::path folder;
    std::unique_ptr<coach::HandHistory> history;
};

TEST_F(CoachWindowTest, ShowsSessionAndAllTimeTheDifferingHandsAndTheChart) {
    AddHands(12);
    app::CCoachDlg dialog(*history, 1000 + 7);  // the session began with hand 7
    EXPECT_EQ(dialog.windowTitle(), "Coach");
    EXPECT_EQ(dialog.SessionText().toStdString(),
              "This session: 6 hands, 2 held otherwise than the strategy, costing 2.00 tokens; "
              "the strategy leaves 0.00 tokens against the best hold");
    EXPECT_EQ(dialog.AllTimeText().toStdString(),
              "All time: 12 hands, 4 held otherwise than the strategy, costing 4.00 tokens; "
              "the strategy leaves 0.00 tokens against the best hold");
    const std::string differing = dialog.DifferingText().toStdString();
    EXPECT_NE(differing.find("[AS] [KS] W 7D 2C   [AS] [KS] [W] 7D 2C   cost 1.00"),
              std::string::npos)
        << differing;
    const auto series = dialog.Chart()->series();
    ASSERT_EQ(series.size(), 2);
    auto* tokens = static_cast<QLineSeries*>(series[0]);
    auto* rate = static_cast<QLineSeries*>(series[1]);
    ASSERT_EQ(tokens->count(), 12);
    EXPECT_EQ(tokens->at(11), QPointF(12, 1120));
    // Over the last ten hands (3 to 12), hands 3, 6, 9 and 12 differ: 40 %.
    EXPECT_DOUBLE_EQ(rate->at(11).y(), 40.0);

    // New hands show after a refresh.
    AddHands(1);
    dialog.Refresh();
    EXPECT_EQ(static_cast<QLineSeries*>(dialog.Chart()->series()[0])->count(), 13);

    QString error;
    const auto csv = folder / "export.csv";
    ASSERT_TRUE(dialog.ExportTo(csv, error)) << error.toStdString();
    std::ifstream in(csv);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    EXPECT_EQ(lines, 1 + 13);
    EXPECT_FALSE(dialog.ExportTo(folder / "no-such-folder" / "x.csv", error));
    EXPECT_FALSE(error.isEmpty());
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
        std::string error;
        ASSERT_TRUE(history->Append(hand, error)) << error;
    }
    app::CCoachDlg dialog(*history, 2000 + 25);
    dialog.resize(600, 600);
    EXPECT_TRUE(
        dialog.grab().save(QString::fromLatin1(ZINDLE_SCREENSHOT_DIR) + "/coach-window.png"));
}

TEST_F(CoachWindowTest, AnEmptyHistorySaysSo) {
    app::CCoachDlg dialog(*history, 0);
    EXPECT_EQ(dialog.DifferingText(), "none yet");
    EXPECT_EQ(static_cast<QLineSeries*>(dialog.Chart()->series()[0])->count(), 0);
}

}  // namespace
