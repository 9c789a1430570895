#include "app/CoachReport.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Card.h"

namespace app {
namespace {

/// Hand `n` at time 1000 + n with 1000 + 10 n tokens after it; it differs from the rules'
/// hold when `differs`, costing 0.1 x stake 10.
coach::HandRecord MadeHand(int n, bool differs) {
    coach::HandRecord hand;
    hand.unixTime = 1000 + n;
    hand.dealt = {engine::NaturalCode(14, 1), engine::NaturalCode(13, 1), 52,
                  engine::NaturalCode(7, 3), engine::NaturalCode(2, 0)};
    hand.final = hand.dealt;
    hand.strategyHold = 0b00111;
    hand.playerHold = differs ? 0b00011 : 0b00111;
    hand.betPerLine = 2;
    hand.tokensBefore = 990 + 10 * n;
    hand.tokensAfter = 1000 + 10 * n;
    hand.strategyReturn = 0.9;
    hand.playerReturn = differs ? 0.8 : 0.9;
    hand.bestReturn = 0.9;
    hand.bestHold = 0b00111;
    return hand;
}

std::vector<coach::HandRecord> Hands(int count, int differEvery) {
    std::vector<coach::HandRecord> hands;
    for (int n = 1; n <= count; ++n) {
        hands.push_back(MadeHand(n, differEvery > 0 && n % differEvery == 0));
    }
    return hands;
}

TEST(CoachReportTest, AnEmptyHistoryShowsNothingYet) {
    CoachReport report(0);
    report.SetHands({});
    EXPECT_EQ(report.DifferingText(), "none yet");
    EXPECT_TRUE(report.TokenPoints().empty());
    EXPECT_EQ(report.HandRange(), (CoachReport::Range{1, 2}));
    EXPECT_EQ(report.TokenRange(), (CoachReport::Range{0, 1}));
    EXPECT_EQ(report.SessionLine(),
              "This session: 0 hands, 0 held otherwise than the fifteen rules, costing 0.00 "
              "tokens; the rules leave 0.00 tokens against the best hold; 0 held otherwise than "
              "the best hold, costing 0.00 tokens");
}

TEST(CoachReportTest, TheSessionBeginsWithTheHandPlayedAtItsStart) {
    CoachReport report(1000 + 7);  // hand 7 is played at the session's first second
    report.SetHands(Hands(12, 3));
    EXPECT_EQ(report.SessionLine().substr(0, 60),
              "This session: 6 hands, 2 held otherwise than the fifteen rul");
    EXPECT_EQ(report.AllTimeLine().substr(0, 56),
              "All time: 12 hands, 4 held otherwise than the fifteen ru");
    EXPECT_NE(report.AllTimeLine().find("costing 4.00 tokens;"), std::string::npos)
        << report.AllTimeLine();
}

TEST(CoachReportTest, TheDifferingListKeepsTheNewestEight) {
    CoachReport report(0);
    report.SetHands(Hands(30, 2));  // 15 differing hands
    const std::string text = report.DifferingText();
    int lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, static_cast<int>(CoachReport::kLastDiffering));
    EXPECT_EQ(text.substr(0, text.find('\n')), "[AS] [KS] W 7D 2C   [AS] [KS] [W] 7D 2C   cost 1.00");
}

TEST(CoachReportTest, TheRateIsTakenOverTheLastTenHands) {
    struct Case {
        int hands;
        int differEvery;
        double rate;  ///< at the last hand, in percent
    };
    for (const Case c : {Case{1, 1, 100}, Case{4, 2, 50}, Case{12, 3, 40}, Case{30, 0, 0},
                         Case{30, 5, 20}}) {
        CoachReport report(0);
        report.SetHands(Hands(c.hands, c.differEvery));
        ASSERT_FALSE(report.RatePoints().empty());
        EXPECT_DOUBLE_EQ(report.RatePoints().back().value, c.rate) << c.hands << '/' << c.differEvery;
        EXPECT_EQ(report.TokenPoints().back(),
                  (CoachReport::Point{static_cast<double>(c.hands), 1000.0 + 10 * c.hands}));
    }
}

TEST(CoachReportTest, AxesMoveSeldom) {
    struct Case {
        int hands;
        int handMax;
    };
    for (const Case c : {Case{1, 2}, Case{10, 10}, Case{11, 20}, Case{999, 1000},
                         Case{1000, 1000}, Case{1001, 1100}}) {
        CoachReport report(0);
        report.SetHands(Hands(c.hands, 0));
        EXPECT_EQ(report.HandRange(), (CoachReport::Range{1, c.handMax})) << c.hands;
        EXPECT_EQ(report.TokenRange(),
                  (CoachReport::Range{1010, c.hands == 1 ? 1011 : 1000 + 10 * c.hands}))
            << c.hands;
    }
}

// Hand by hand the report holds what it holds given the whole history at once; a long history
// is drawn from at most kMaxChartPoints points, the newest last, and the front end is told
// which points to move.
TEST(CoachReportTest, HandByHandEqualsTheWholeHistoryAndStaysWithinThePointLimit) {
    const std::vector<coach::HandRecord> hands = Hands(2600, 3);
    CoachReport byHand(0);
    byHand.SetHands({});
    std::size_t shownPoints = 0;  // what a front end that follows the changes would show
    for (std::size_t i = 0; i < hands.size(); ++i) {
        const CoachReport::PointChange change = byHand.AddHand(hands[i]);
        switch (change) {
            case CoachReport::PointChange::Appended: ++shownPoints; break;
            case CoachReport::PointChange::Replaced: break;
            case CoachReport::PointChange::Thinned: shownPoints = byHand.TokenPoints().size(); break;
        }
        ASSERT_EQ(shownPoints, byHand.TokenPoints().size()) << i;
        ASSERT_LE(byHand.TokenPoints().size(), static_cast<std::size_t>(CoachReport::kMaxChartPoints));
        ASSERT_EQ(byHand.TokenPoints().back().hand, static_cast<double>(i + 1));
        if (i + 1 == 12 || i + 1 == 1001 || i + 1 == 2600) {
            CoachReport whole(0);
            whole.SetHands({hands.begin(), hands.begin() + static_cast<long>(i + 1)});
            EXPECT_EQ(byHand.TokenPoints(), whole.TokenPoints()) << i;
            EXPECT_EQ(byHand.RatePoints(), whole.RatePoints()) << i;
            EXPECT_EQ(byHand.AllTimeLine(), whole.AllTimeLine()) << i;
            EXPECT_EQ(byHand.DifferingText(), whole.DifferingText()) << i;
        }
    }
}

TEST(CoachReportTest, TheReturnsLineSaysWhenTheyAreBeingWorkedOut) {
    EXPECT_EQ(CoachReport::GameReturnsLine(""),
              "Over every deal with the pay table in force: being worked out...");
    EXPECT_EQ(CoachReport::GameReturnsLine("best play 1 %"),
              "Over every deal with the pay table in force: best play 1 %");
}

}  // namespace
}  // namespace app
