#include "app/qt/CCoachDlg.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <string>
#include <vector>

#include "coach/HandHistory.h"

namespace app {

namespace {

constexpr int kLastDiffering = 8;

QString SummaryLine(const coach::HistorySummary& summary) {
    return QStringLiteral(
               "%1 hands, %2 held otherwise than the strategy, costing %3 tokens; "
               "the strategy leaves %4 tokens against the best hold")
        .arg(summary.hands)
        .arg(summary.differingHands)
        .arg(summary.differingCost, 0, 'f', 2)
        .arg(summary.strategyShortfall, 0, 'f', 2);
}

}  // namespace

CCoachDlg::CCoachDlg(const coach::HandHistory& history, std::int64_t sessionStart, QWidget* parent)
    : QDialog(parent), history_(history), sessionStart_(sessionStart) {
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    session_ = new QLabel(this);
    allTime_ = new QLabel(this);
    session_->setWordWrap(true);
    allTime_->setWordWrap(true);
    layout->addWidget(session_);
    layout->addWidget(allTime_);
    layout->addWidget(new QLabel(QStringLiteral("Last hands held otherwise (yours, then the "
                                                "strategy's; [held]):"),
                                 this));
    differing_ = new QPlainTextEdit(this);
    differing_->setReadOnly(true);
    differing_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    differing_->setMaximumHeight(140);
    layout->addWidget(differing_);
    chart_ = new QChart();
    chart_->setTitle(QStringLiteral("Tokens and differing holds over the hands"));
    chartView_ = new QChartView(chart_, this);
    chartView_->setMinimumSize(520, 260);
    layout->addWidget(chartView_);
    export_ = new QPushButton(QStringLiteral("Export CSV..."), this);
    layout->addWidget(export_, 0, Qt::AlignRight);
    connect(export_, &QPushButton::clicked, this, [this] { OnExport(); });
    Refresh();
}

CCoachDlg::~CCoachDlg() = default;

QString CCoachDlg::SessionText() const { return session_->text(); }
QString CCoachDlg::AllTimeText() const { return allTime_->text(); }
QString CCoachDlg::DifferingText() const { return differing_->toPlainText(); }

void CCoachDlg::Refresh() {
    const std::vector<coach::HandRecord> hands = history_.Hands();
    std::vector<coach::HandRecord> session;
    std::copy_if(hands.begin(), hands.end(), std::back_inserter(session),
                 [this](const coach::HandRecord& hand) { return hand.unixTime >= sessionStart_; });
    session_->setText(QStringLiteral("This session: ") + SummaryLine(coach::Summarise(session)));
    allTime_->setText(QStringLiteral("All time: ") + SummaryLine(coach::Summarise(hands)));

    QString lines;
    for (const coach::HandRecord& hand : history_.LastDiffering(kLastDiffering)) {
        const double cost = coach::DifferingCost(hand);
        lines += QString::fromStdString(coach::HoldText(hand.dealt, hand.playerHold)) +
                 QStringLiteral("   ") +
                 QString::fromStdString(coach::HoldText(hand.dealt, hand.strategyHold)) +
                 QStringLiteral("   cost %1\n").arg(cost, 0, 'f', 2);
    }
    differing_->setPlainText(lines.isEmpty() ? QStringLiteral("none yet") : lines);

    // The series go with removeAllSeries; a removed axis comes back to us to delete.
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    auto* tokens = new QLineSeries();
    tokens->setName(QStringLiteral("tokens"));
    auto* rate = new QLineSeries();
    rate->setName(QStringLiteral("differing holds, % of the last %1 hands").arg(kRateWindow));
    int minTokens = 0;
    int maxTokens = 1;
    for (std::size_t i = 0; i < hands.size(); ++i) {
        tokens->append(static_cast<double>(i + 1), hands[i].tokensAfter);
        minTokens = i == 0 ? hands[i].tokensAfter : std::min(minTokens, hands[i].tokensAfter);
        maxTokens = i == 0 ? hands[i].tokensAfter : std::max(maxTokens, hands[i].tokensAfter);
        const std::size_t from = i + 1 >= kRateWindow ? i + 1 - kRateWindow : 0;
        const auto differing = std::count_if(hands.begin() + static_cast<long>(from),
                                             hands.begin() + static_cast<long>(i) + 1,
                                             [](const auto& hand) { return hand.Differs(); });
        rate->append(static_cast<double>(i + 1),
                     100.0 * static_cast<double>(differing) / static_cast<double>(i + 1 - from));
    }
    chart_->addSeries(tokens);
    chart_->addSeries(rate);
    auto* handAxis = new QValueAxis();
    handAxis->setTitleText(QStringLiteral("hand"));
    handAxis->setLabelFormat(QStringLiteral("%d"));
    handAxis->setRange(1, std::max<double>(2, static_cast<double>(hands.size())));
    auto* tokenAxis = new QValueAxis();
    tokenAxis->setTitleText(QStringLiteral("tokens"));
    tokenAxis->setRange(minTokens, std::max(maxTokens, minTokens + 1));
    auto* rateAxis = new QValueAxis();
    rateAxis->setTitleText(QStringLiteral("% differing"));
    rateAxis->setRange(0, 100);
    chart_->addAxis(handAxis, Qt::AlignBottom);
    chart_->addAxis(tokenAxis, Qt::AlignLeft);
    chart_->addAxis(rateAxis, Qt::AlignRight);
    tokens->attachAxis(handAxis);
    tokens->attachAxis(tokenAxis);
    rate->attachAxis(handAxis);
    rate->attachAxis(rateAxis);
}

bool CCoachDlg::ExportTo(const std::filesystem::path& file, QString& error) const {
    std::string message;
    if (!history_.ExportCsv(file, message)) {
        error = QString::fromStdString(message);
        return false;
    }
    return true;
}

void CCoachDlg::OnExport() {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export the hand history"), QStringLiteral("hands.csv"),
        QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (file.isEmpty()) {
        return;
    }
    QString error;
    if (!ExportTo(file.toStdString(), error)) {
        QMessageBox::warning(this, QString::fromLatin1(kTitle), error);
    }
}

}  // namespace app
