#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "coach/HandHistory.h"

namespace app {

/// What the Coach window shows, as plain data for any front end: the summary lines of this
/// session and of all time, the last hands held otherwise than the rules, the game's returns
/// line, and the chart's two series with their axes' ranges.
///
/// It is given the hands once (SetHands) and then each new hand (AddHand), which costs the
/// same however long the history is. Each series keeps at most kMaxChartPoints points: past
/// that it keeps every 2nd, 4th, ... hand, and the last.
class CoachReport {
public:
    /// Hands over which the chart's differing-hold rate is taken.
    static constexpr int kRateWindow = 10;
    /// The most points a chart series holds: about one a pixel of the chart's plot area.
    static constexpr int kMaxChartPoints = 400;
    /// The differing hands listed, newest first.
    static constexpr std::size_t kLastDiffering = 8;

    /// A point of a series: the hand's number (1 = the oldest) and its value.
    struct Point {
        double hand = 0;
        double value = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    /// How the points changed with a hand: the front end moves only what changed.
    enum class PointChange { Appended, Replaced, Thinned };
    struct Range {
        int min = 0;
        int max = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    /// Hands at or after `sessionStart` (Unix seconds) count as this session's.
    explicit CoachReport(std::int64_t sessionStart) : sessionStart_(sessionStart) {}

    /// These hands, oldest first, in place of what was counted.
    void SetHands(const std::vector<coach::HandRecord>& hands);
    /// One more hand; says how the series' points changed.
    PointChange AddHand(const coach::HandRecord& hand);

    /// "This session: 6 hands, 2 held otherwise than the fifteen rules, costing 2.00 ...".
    std::string SessionLine() const;
    /// The same over every hand: "All time: ...".
    std::string AllTimeLine() const;
    /// One line a differing hand, newest first: the player's hold, the rules' hold and what
    /// it cost ("[AS] [KS] W 7D 2C   [AS] [KS] [W] 7D 2C   cost 1.00"); "none yet" when none.
    std::string DifferingText() const;
    /// The line of the game's returns (coach::GameReturnsText), or while they are being worked
    /// out (empty), a line that says so.
    static std::string GameReturnsLine(const std::string& returns);

    /// The tokens after each kept hand.
    const std::vector<Point>& TokenPoints() const { return tokenPoints_; }
    /// The share of the last kRateWindow hands held otherwise, in percent, at each kept hand.
    const std::vector<Point>& RatePoints() const { return ratePoints_; }
    /// The hand axis reaches a little past the last hand (to the next 10, 100, ... by the
    /// count's size), so that it moves seldom.
    Range HandRange() const;
    /// The token axis: the lowest to the highest count, never empty.
    Range TokenRange() const;
    int Hands() const { return allTime_.hands; }

private:
    std::int64_t sessionStart_;
    coach::HistorySummary session_;
    coach::HistorySummary allTime_;
    /// The last differing hands, newest first.
    std::deque<coach::HandRecord> lastDiffering_;
    /// Whether each of the last kRateWindow hands differed, oldest first.
    std::deque<bool> recentDiffers_;
    int recentDiffering_ = 0;
    int minTokens_ = 0;
    int maxTokens_ = 1;
    /// Points are kept for the hands whose number is a multiple of this, and the last hand.
    int chartStep_ = 1;
    std::vector<Point> tokenPoints_;
    std::vector<Point> ratePoints_;
};

}  // namespace app
