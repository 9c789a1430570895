#include "app/CoachReport.h"

#include <algorithm>
#include <cstdio>

namespace app {

namespace {

std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string SummaryLine(const coach::HistorySummary& summary) {
    return std::to_string(summary.hands) + " hands, " + std::to_string(summary.differingHands) +
           " held otherwise than the fifteen rules, costing " + Fixed2(summary.differingCost) +
           " tokens; the rules leave " + Fixed2(summary.strategyShortfall) +
           " tokens against the best hold; " + std::to_string(summary.otherThanBestHands) +
           " held otherwise than the best hold, costing " + Fixed2(summary.costAgainstBest) +
           " tokens";
}

/// Keeps the points of the hands whose number is a multiple of `step`, and the last point.
void Thin(std::vector<CoachReport::Point>& points, int step) {
    std::vector<CoachReport::Point> kept;
    kept.reserve(points.size() / 2 + 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (static_cast<long long>(points[i].hand) % step == 0 || i + 1 == points.size()) {
            kept.push_back(points[i]);
        }
    }
    points = std::move(kept);
}

}  // namespace

void CoachReport::SetHands(const std::vector<coach::HandRecord>& hands) {
    *this = CoachReport(sessionStart_);
    for (const coach::HandRecord& hand : hands) {
        AddHand(hand);
    }
}

CoachReport::PointChange CoachReport::AddHand(const coach::HandRecord& hand) {
    allTime_.Add(hand);
    if (hand.unixTime >= sessionStart_) {
        session_.Add(hand);
    }
    if (hand.Differs()) {
        lastDiffering_.push_front(hand);
        if (lastDiffering_.size() > kLastDiffering) {
            lastDiffering_.pop_back();
        }
    }
    recentDiffers_.push_back(hand.Differs());
    recentDiffering_ += hand.Differs() ? 1 : 0;
    if (recentDiffers_.size() > static_cast<std::size_t>(kRateWindow)) {
        recentDiffering_ -= recentDiffers_.front() ? 1 : 0;
        recentDiffers_.pop_front();
    }
    const int number = allTime_.hands;
    minTokens_ = number == 1 ? hand.tokensAfter : std::min(minTokens_, hand.tokensAfter);
    maxTokens_ = number == 1 ? hand.tokensAfter : std::max(maxTokens_, hand.tokensAfter);

    const Point tokenPoint{static_cast<double>(number), static_cast<double>(hand.tokensAfter)};
    const Point ratePoint{static_cast<double>(number),
                          100.0 * recentDiffering_ / static_cast<double>(recentDiffers_.size())};
    // The last point stands for the newest hand until a hand on the step takes its place.
    PointChange change = PointChange::Appended;
    if (!tokenPoints_.empty() &&
        static_cast<long long>(tokenPoints_.back().hand) % chartStep_ != 0) {
        tokenPoints_.back() = tokenPoint;
        ratePoints_.back() = ratePoint;
        change = PointChange::Replaced;
    } else {
        tokenPoints_.push_back(tokenPoint);
        ratePoints_.push_back(ratePoint);
    }
    if (tokenPoints_.size() > static_cast<std::size_t>(kMaxChartPoints)) {
        chartStep_ *= 2;
        Thin(tokenPoints_, chartStep_);
        Thin(ratePoints_, chartStep_);
        change = PointChange::Thinned;
    }
    return change;
}

std::string CoachReport::SessionLine() const { return "This session: " + SummaryLine(session_); }

std::string CoachReport::AllTimeLine() const { return "All time: " + SummaryLine(allTime_); }

std::string CoachReport::DifferingText() const {
    std::string lines;
    for (const coach::HandRecord& hand : lastDiffering_) {
        lines += coach::HoldText(hand.dealt, hand.playerHold) + "   " +
                 coach::HoldText(hand.dealt, hand.strategyHold) + "   cost " +
                 Fixed2(coach::DifferingCost(hand)) + "\n";
    }
    return lines.empty() ? "none yet" : lines;
}

std::string CoachReport::GameReturnsLine(const std::string& returns) {
    return "Over every deal with the pay table in force: " +
           (returns.empty() ? std::string("being worked out...") : returns);
}

CoachReport::Range CoachReport::HandRange() const {
    const int hands = std::max(2, allTime_.hands);
    int roundTo = 10;
    while (roundTo * 100 <= hands) {
        roundTo *= 10;
    }
    return {1, hands <= 10 ? hands : (hands + roundTo - 1) / roundTo * roundTo};
}

CoachReport::Range CoachReport::TokenRange() const {
    return {minTokens_, std::max(maxTokens_, minTokens_ + 1)};
}

}  // namespace app
