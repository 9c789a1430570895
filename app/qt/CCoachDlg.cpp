#include "app/qt/CCoachDlg.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <string>
#include <utility>

namespace app {

namespace {

constexpr std::size_t kLastDiffering = 8;

QString SummaryLine(const coach::HistorySummary& summary) {
    return QStringLiteral(
               "%1 hands, %2 held otherwise than the fifteen rules, costing %3 tokens; "
               "the rules leave %4 tokens against the best hold; "
               "%5 held otherwise than the best hold, costing %6 tokens")
        .arg(summary.hands)
        .arg(summary.differingHands)
        .arg(summary.differingCost, 0, 'f', 2)
        .arg(summary.strategyShortfall, 0, 'f', 2)
        .arg(summary.otherThanBestHands)
        .arg(summary.costAgainstBest, 0, 'f', 2);
}

constexpr const char* kReturnsPrefix = "Over every deal with the pay table in force: ";

/// Keeps the points of the hands whose number is a multiple of `step`, and the last point.
void Thin(QList<QPointF>& points, int step) {
    QList<QPointF> kept;
    kept.reserve(points.size() / 2 + 1);
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (static_cast<long long>(points[i].x()) % step == 0 || i + 1 == points.size()) {
            kept.append(points[i]);
        }
    }
    points = std::move(kept);
}

}  // namespace

CCoachDlg::CCoachDlg(std::int64_t sessionStart, Exporter exporter, QWidget* parent)
    : QDialog(parent), sessionStart_(sessionStart), exporter_(std::move(exporter)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #a00000"));
    problem_->hide();
    returnsLine_ = new QLabel(this);
    returnsLine_->setWordWrap(true);
    SetGameReturns({});
    sessionLine_ = new QLabel(this);
    allTimeLine_ = new QLabel(this);
    sessionLine_->setWordWrap(true);
    allTimeLine_->setWordWrap(true);
    layout->addWidget(problem_);
    layout->addWidget(returnsLine_);
    layout->addWidget(sessionLine_);
    layout->addWidget(allTimeLine_);
    layout->addWidget(new QLabel(QStringLiteral("Last hands held otherwise (yours, then the "
                                                "fifteen rules'; [held]):"),
                                 this));
    differing_ = new QPlainTextEdit(this);
    differing_->setReadOnly(true);
    differing_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    differing_->setMaximumHeight(140);
    layout->addWidget(differing_);

    // The series and axes are made once; a hand only moves points and ranges.
    chart_ = new QChart();
    chart_->setTitle(QStringLiteral("Tokens and differing holds over the hands"));
    tokens_ = new QLineSeries();
    tokens_->setName(QStringLiteral("tokens"));
    rate_ = new QLineSeries();
    rate_->setName(QStringLiteral("differing holds, % of the last %1 hands").arg(kRateWindow));
    chart_->addSeries(tokens_);
    chart_->addSeries(rate_);
    handAxis_ = new QValueAxis();
    handAxis_->setTitleText(QStringLiteral("hand"));
    handAxis_->setLabelFormat(QStringLiteral("%d"));
    tokenAxis_ = new QValueAxis();
    tokenAxis_->setTitleText(QStringLiteral("tokens"));
    auto* rateAxis = new QValueAxis();
    rateAxis->setTitleText(QStringLiteral("% differing"));
    rateAxis->setRange(0, 100);
    chart_->addAxis(handAxis_, Qt::AlignBottom);
    chart_->addAxis(tokenAxis_, Qt::AlignLeft);
    chart_->addAxis(rateAxis, Qt::AlignRight);
    tokens_->attachAxis(handAxis_);
    tokens_->attachAxis(tokenAxis_);
    rate_->attachAxis(handAxis_);
    rate_->attachAxis(rateAxis);
    chartView_ = new QChartView(chart_, this);
    chartView_->setMinimumSize(520, 260);
    layout->addWidget(chartView_);

    export_ = new QPushButton(QStringLiteral("Export CSV..."), this);
    layout->addWidget(export_, 0, Qt::AlignRight);
    connect(export_, &QPushButton::clicked, this, [this] { OnExport(); });
    SetHands({});
}

CCoachDlg::~CCoachDlg() = default;

QString CCoachDlg::SessionText() const { return sessionLine_->text(); }
QString CCoachDlg::AllTimeText() const { return allTimeLine_->text(); }
QString CCoachDlg::DifferingText() const { return differing_->toPlainText(); }
QString CCoachDlg::ProblemText() const { return problem_->text(); }
QString CCoachDlg::GameReturnsLine() const { return returnsLine_->text(); }

void CCoachDlg::SetGameReturns(const QString& returns) {
    returnsLine_->setText(QString::fromLatin1(kReturnsPrefix) +
                          (returns.isEmpty() ? QStringLiteral("being worked out...") : returns));
}

void CCoachDlg::SetHands(const std::vector<coach::HandRecord>& hands) {
    session_ = {};
    allTime_ = {};
    lastDiffering_.clear();
    recentDiffers_.clear();
    recentDiffering_ = 0;
    minTokens_ = 0;
    maxTokens_ = 1;
    chartStep_ = 1;
    tokenPoints_.clear();
    ratePoints_.clear();
    for (const coach::HandRecord& hand : hands) {
        Count(hand);
    }
    tokens_->replace(tokenPoints_);
    rate_->replace(ratePoints_);
    ShowTexts();
    ShowAxes();
}

void CCoachDlg::AddHand(const coach::HandRecord& hand) {
    switch (Count(hand)) {
        case PointChange::Appended:
            tokens_->append(tokenPoints_.back());
            rate_->append(ratePoints_.back());
            break;
        case PointChange::Replaced:
            tokens_->replace(tokens_->count() - 1, tokenPoints_.back());
            rate_->replace(rate_->count() - 1, ratePoints_.back());
            break;
        case PointChange::Thinned:
            tokens_->replace(tokenPoints_);
            rate_->replace(ratePoints_);
            break;
    }
    sessionLine_->setText(QStringLiteral("This session: ") + SummaryLine(session_));
    allTimeLine_->setText(QStringLiteral("All time: ") + SummaryLine(allTime_));
    // The list of differing hands changes only with a differing hand.
    if (hand.Differs()) {
        ShowDiffering();
    }
    ShowAxes();
}

CCoachDlg::PointChange CCoachDlg::Count(const coach::HandRecord& hand) {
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

    const QPointF tokenPoint(number, hand.tokensAfter);
    const QPointF ratePoint(number,
                            100.0 * recentDiffering_ / static_cast<double>(recentDiffers_.size()));
    // The last point stands for the newest hand until a hand on the step takes its place.
    PointChange change = PointChange::Appended;
    if (!tokenPoints_.isEmpty() &&
        static_cast<long long>(tokenPoints_.back().x()) % chartStep_ != 0) {
        tokenPoints_.back() = tokenPoint;
        ratePoints_.back() = ratePoint;
        change = PointChange::Replaced;
    } else {
        tokenPoints_.append(tokenPoint);
        ratePoints_.append(ratePoint);
    }
    if (tokenPoints_.size() > kMaxChartPoints) {
        chartStep_ *= 2;
        Thin(tokenPoints_, chartStep_);
        Thin(ratePoints_, chartStep_);
        change = PointChange::Thinned;
    }
    return change;
}

void CCoachDlg::ShowTexts() {
    sessionLine_->setText(QStringLiteral("This session: ") + SummaryLine(session_));
    allTimeLine_->setText(QStringLiteral("All time: ") + SummaryLine(allTime_));
    ShowDiffering();
}

void CCoachDlg::ShowDiffering() {
    QString lines;
    for (const coach::HandRecord& hand : lastDiffering_) {
        lines += QString::fromStdString(coach::HoldText(hand.dealt, hand.playerHold)) +
                 QStringLiteral("   ") +
                 QString::fromStdString(coach::HoldText(hand.dealt, hand.strategyHold)) +
                 QStringLiteral("   cost %1\n").arg(coach::DifferingCost(hand), 0, 'f', 2);
    }
    differing_->setPlainText(lines.isEmpty() ? QStringLiteral("none yet") : lines);
}

void CCoachDlg::ShowAxes() {
    // Every change of a range lays both series out again: the hand axis reaches a little past
    // the last hand (to the next 10, 100, ... by the count's size), so that it moves seldom.
    const int hands = std::max(2, allTime_.hands);
    int roundTo = 10;
    while (roundTo * 100 <= hands) {
        roundTo *= 10;
    }
    const int handMax = hands <= 10 ? hands : (hands + roundTo - 1) / roundTo * roundTo;
    if (handAxis_->min() != 1 || handAxis_->max() != handMax) {
        handAxis_->setRange(1, handMax);
    }
    const int tokenMax = std::max(maxTokens_, minTokens_ + 1);
    if (tokenAxis_->min() != minTokens_ || tokenAxis_->max() != tokenMax) {
        tokenAxis_->setRange(minTokens_, tokenMax);
    }
}

void CCoachDlg::SetProblem(const QString& problem) {
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
}

void CCoachDlg::ExportTo(const std::filesystem::path& file,
                         std::function<void(const QString&)> done) {
    exporter_(file, [done = std::move(done)](const std::string& error) {
        done(QString::fromStdString(error));
    });
}

void CCoachDlg::OnExport() {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export the hand history"), QStringLiteral("hands.csv"),
        QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (file.isEmpty()) {
        return;
    }
    QPointer<CCoachDlg> self(this);
    ExportTo(file.toStdString(), [self](const QString& error) {
        if (self && !error.isEmpty()) {
            QMessageBox::warning(self, QString::fromLatin1(kTitle), error);
        }
    });
}

}  // namespace app
