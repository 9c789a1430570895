#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
    static coach::HandRecord MadeHand(int n) {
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
    void AddHands(int count) {
        const int stored = static_cast<int>(history->Hands().size());
        for (int n = stored + 1; n <= stored + count; ++n) {
            std::string error;
            ASSERT_TRUE(history->Append(MadeHand(n), error)) << error;
        }
    }

    /// The hands of the history, and an exporter that writes it at once.
    std::vector<coach::HandRecord> Hands() const { return history->Hands(); }
    app::CCoachDlg::Exporter Exporter() const {
        return [this](const std::filesystem::path& file,
                      std::function<void(const std::string&)> done) {
            std::string error;
            history->ExportCsv(file, error);
            done(error);
        };
    }
    /// Every point of a chart series.
    static QList<QPointF> Points(QChart* chart, int series) {
        return static_cast<QLineSeries*>(chart->series()[series])->points();
    }

    std::filesystem::path folder;
    std::unique_ptr<coach::HandHistory> history;
};

TEST_F(CoachWindowTest, ShowsSessionAndAllTimeTheDifferingHandsAndTheChart) {
    AddHands(12);
    app::CCoachDlg dialog(1000 + 7, Exporter());  // the session began with hand 7
    dialog.SetHands(Hands());
    EXPECT_EQ(dialog.windowTitle(), "Coach");
    // The whole game's returns come later, from another thread; until then the line says so.
    EXPECT_EQ(dialog.GameReturnsLine().toStdString(),
              "Over every deal with the pay table in force: being worked out...");
    dialog.SetGameReturns(QStringLiteral("best play 132.6559 %, the fifteen rules 123.6121 %"));
    EXPECT_EQ(dialog.GameReturnsLine().toStdString(),
              "Over every deal with the pay table in force: best play 132.6559 %, "
              "the fifteen rules 123.6121 %");
    EXPECT_EQ(dialog.SessionText().toStdString(),
              "This session: 6 hands, 2 held otherwise than the fifteen rules, costing 2.00 tokens; "
              "the rules leave 0.00 tokens against the best hold; "
              "2 held otherwise than the best hold, costing 2.00 tokens");
    EXPECT_EQ(dialog.AllTimeText().toStdString(),
              "All time: 12 hands, 4 held otherwise than the fifteen rules, costing 4.00 tokens; "
              "the rules leave 0.00 tokens against the best hold; "
              "4 held otherwise than the best hold, costing 4.00 tokens");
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

    // A new hand is one more point.
    AddHands(1);
    dialog.AddHand(Hands().back());
    EXPECT_EQ(static_cast<QLineSeries*>(dialog.Chart()->series()[0])->count(), 13);

    QString error = QStringLiteral("not called");
    const auto csv = folder / "export.csv";
    dialog.ExportTo(csv, [&](const QString& message) { error = message; });
    ASSERT_EQ(error, "") << error.toStdString();
    std::ifstream in(csv);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    EXPECT_EQ(lines, 1 + 13);
    dialog.ExportTo(folder / "no-such-folder" / "x.csv",
                    [&](const QString& message) { error = message; });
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
        hand.bestHold = n % 3 == 1 ? 0b00001 : hand.strategyHold;
        std::string error;
        ASSERT_TRUE(history->Append(hand, error)) << error;
    }
    app::CCoachDlg dialog(2000 + 25, Exporter());
    dialog.SetHands(Hands());
    dialog.SetGameReturns(QStringLiteral("best play 132.6559 %, the fifteen rules 123.6121 %"));
    dialog.resize(600, 640);
    EXPECT_TRUE(
        dialog.grab().save(QString::fromLatin1(ZINDLE_SCREENSHOT_DIR) + "/coach-window.png"));
}

TEST_F(CoachWindowTest, AnEmptyHistorySaysSo) {
    app::CCoachDlg dialog(0, Exporter());
    dialog.SetHands(Hands());
    EXPECT_EQ(dialog.DifferingText(), "none yet");
    EXPECT_EQ(static_cast<QLineSeries*>(dialog.Chart()->series()[0])->count(), 0);
}

// Hand by hand the window shows what it would show given the whole history at once, however
// long it is; a long history is drawn from at most kMaxChartPoints points, the newest last.
TEST_F(CoachWindowTest, AddingHandsOneByOneShowsWhatTheWholeHistoryShows) {
    std::vector<coach::HandRecord> hands;
    for (int n = 1; n <= 2600; ++n) {
        hands.push_back(MadeHand(n));
    }
    for (const std::size_t count : {std::size_t{1}, std::size_t{12}, std::size_t{1001},
                                    std::size_t{1002}, std::size_t{2600}}) {
        app::CCoachDlg whole(1000 + 7, Exporter());
        whole.SetHands({hands.begin(), hands.begin() + static_cast<long>(count)});
        app::CCoachDlg byHand(1000 + 7, Exporter());
        const std::size_t first = count > 300 ? count - 300 : 0;
        byHand.SetHands({hands.begin(), hands.begin() + static_cast<long>(first)});
        for (std::size_t i = first; i < count; ++i) {
            byHand.AddHand(hands[i]);
        }
        EXPECT_EQ(byHand.SessionText(), whole.SessionText()) << count;
        EXPECT_EQ(byHand.AllTimeText(), whole.AllTimeText()) << count;
        EXPECT_EQ(byHand.DifferingText(), whole.DifferingText()) << count;
        for (int series = 0; series < 2; ++series) {
            const QList<QPointF> points = Points(byHand.Chart(), series);
            EXPECT_EQ(points, Points(whole.Chart(), series)) << count << " series " << series;
            EXPECT_LE(points.size(), app::CCoachDlg::kMaxChartPoints) << count;
            ASSERT_FALSE(points.isEmpty());
            EXPECT_EQ(points.back().x(), static_cast<double>(count)) << "the newest hand";
        }
        EXPECT_EQ(Points(byHand.Chart(), 0).back().y(), hands[count - 1].tokensAfter);
    }
}

TEST_F(CoachWindowTest, SaysWhyHandsAreNotStored) {
    app::CCoachDlg dialog(0, Exporter());
    dialog.SetProblem(QStringLiteral("database is locked; trying again with the next hand"));
    EXPECT_EQ(dialog.ProblemText(), "database is locked; trying again with the next hand");
    dialog.SetProblem({});
    EXPECT_EQ(dialog.ProblemText(), "");
}

}  // namespace
