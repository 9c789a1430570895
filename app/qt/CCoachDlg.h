#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <filesystem>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class QChart;
class QChartView;

namespace coach {
class HandHistory;
}

namespace app {

/// The Coach window: the hands of this session and of all time, the holds that differed from
/// the strategy and what they cost, the last differing hands with both holds, and a chart of
/// the tokens and of the differing-hold rate over the hands. Export writes the history as CSV.
class CCoachDlg : public QDialog {
public:
    static constexpr const char* kTitle = "Coach";
    /// Hands over which the chart's differing-hold rate is taken.
    static constexpr int kRateWindow = 10;

    CCoachDlg(const coach::HandHistory& history, std::int64_t sessionStart,
              QWidget* parent = nullptr);
    ~CCoachDlg() override;

    /// Reads the history again.
    void Refresh();
    /// Writes the history as CSV to `file`; false with a message box's text in `error`.
    bool ExportTo(const std::filesystem::path& file, QString& error) const;

    QString SessionText() const;
    QString AllTimeText() const;
    QString DifferingText() const;
    QChart* Chart() const { return chart_; }

private:
    void OnExport();

    const coach::HandHistory& history_;
    std::int64_t sessionStart_;
    QLabel* session_ = nullptr;
    QLabel* allTime_ = nullptr;
    QPlainTextEdit* differing_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    QPushButton* export_ = nullptr;
};

}  // namespace app
