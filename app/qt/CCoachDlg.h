#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CoachReport.h"
#include "coach/HandHistory.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace app {

/// The Coach window drawn with Qt: what the best play and the fifteen rules return over the
/// whole game for the pay table in force, the hands of this session and of all time, what the
/// player's holds cost against each strategy, the last hands held otherwise than the rules with
/// both holds, and a chart of the tokens and of the differing-hold rate over the hands. Export
/// writes the history as CSV. What it shows is app::CoachReport's; this class draws it.
///
/// It never reads the history itself: it is given the hands once (SetHands) and then each new
/// hand (AddHand), which costs the same however long the history is.
class CCoachDlg : public QDialog {
public:
    static constexpr const char* kTitle = "Coach";
    /// Hands over which the chart's differing-hold rate is taken.
    static constexpr int kRateWindow = CoachReport::kRateWindow;
    /// The most points a chart series holds: about one a pixel of the chart's plot area. The
    /// paint, the larger part of a hand's cost, grows with them.
    static constexpr int kMaxChartPoints = CoachReport::kMaxChartPoints;

    /// Writes the history as CSV to `file` and then calls `done`, on the window's thread, with
    /// the error or an empty string. It may return before it is done.
    using Exporter = std::function<void(const std::filesystem::path& file,
                                        std::function<void(const std::string& error)> done)>;

    CCoachDlg(std::int64_t sessionStart, Exporter exporter, QWidget* parent = nullptr);
    ~CCoachDlg() override;

    /// Shows these hands, oldest first, in place of what was shown.
    void SetHands(const std::vector<coach::HandRecord>& hands);
    /// One more hand: a point on each series and the summary lines brought up to date.
    void AddHand(const coach::HandRecord& hand);
    /// Why hands are not being stored right now, shown above the rest; empty hides it.
    void SetProblem(const QString& problem);
    /// The two returns over every deal for the pay table in force (coach::GameReturnsText), or
    /// while they are being worked out, nothing: the line says so.
    void SetGameReturns(const QString& returns);
    /// Exports through the exporter; `done` gets a message box's text, or empty.
    void ExportTo(const std::filesystem::path& file, std::function<void(const QString&)> done);

    QString SessionText() const;
    QString AllTimeText() const;
    QString DifferingText() const;
    QString ProblemText() const;
    QString GameReturnsLine() const;
    QChart* Chart() const { return chart_; }

private:
    void ShowTexts();
    void ShowAxes();
    void OnExport();

    Exporter exporter_;
    CoachReport report_;

    QLabel* problem_ = nullptr;
    QLabel* returnsLine_ = nullptr;
    QLabel* sessionLine_ = nullptr;
    QLabel* allTimeLine_ = nullptr;
    QPlainTextEdit* differing_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    QLineSeries* tokens_ = nullptr;
    QLineSeries* rate_ = nullptr;
    QValueAxis* handAxis_ = nullptr;
    QValueAxis* tokenAxis_ = nullptr;
    QPushButton* export_ = nullptr;
};

}  // namespace app
