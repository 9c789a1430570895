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

QList<QPointF> ToQt(const std::vector<CoachReport::Point>& points) {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (const CoachReport::Point& point : points) {
        list.append(QPointF(point.hand, point.value));
    }
    return list;
}

QPointF ToQt(const CoachReport::Point& point) { return QPointF(point.hand, point.value); }

}  // namespace

CCoachDlg::CCoachDlg(std::int64_t sessionStart, Exporter exporter, QWidget* parent)
    : QDialog(parent), exporter_(std::move(exporter)), report_(sessionStart) {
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
    returnsLine_->setText(
        QString::fromStdString(CoachReport::GameReturnsLine(returns.toStdString())));
}

void CCoachDlg::SetHands(const std::vector<coach::HandRecord>& hands) {
    report_.SetHands(hands);
    tokens_->replace(ToQt(report_.TokenPoints()));
    rate_->replace(ToQt(report_.RatePoints()));
    ShowTexts();
    differing_->setPlainText(QString::fromStdString(report_.DifferingText()));
    ShowAxes();
}

void CCoachDlg::AddHand(const coach::HandRecord& hand) {
    switch (report_.AddHand(hand)) {
        case CoachReport::PointChange::Appended:
            tokens_->append(ToQt(report_.TokenPoints().back()));
            rate_->append(ToQt(report_.RatePoints().back()));
            break;
        case CoachReport::PointChange::Replaced:
            tokens_->replace(tokens_->count() - 1, ToQt(report_.TokenPoints().back()));
            rate_->replace(rate_->count() - 1, ToQt(report_.RatePoints().back()));
            break;
        case CoachReport::PointChange::Thinned:
            tokens_->replace(ToQt(report_.TokenPoints()));
            rate_->replace(ToQt(report_.RatePoints()));
            break;
    }
    ShowTexts();
    // The list of differing hands changes only with a differing hand.
    if (hand.Differs()) {
        differing_->setPlainText(QString::fromStdString(report_.DifferingText()));
    }
    ShowAxes();
}

void CCoachDlg::ShowTexts() {
    sessionLine_->setText(QString::fromStdString(report_.SessionLine()));
    allTimeLine_->setText(QString::fromStdString(report_.AllTimeLine()));
}

void CCoachDlg::ShowAxes() {
    // Every change of a range lays both series out again: only a changed one is set.
    const CoachReport::Range hands = report_.HandRange();
    if (handAxis_->min() != hands.min || handAxis_->max() != hands.max) {
        handAxis_->setRange(hands.min, hands.max);
    }
    const CoachReport::Range tokens = report_.TokenRange();
    if (tokenAxis_->min() != tokens.min || tokenAxis_->max() != tokens.max) {
        tokenAxis_->setRange(tokens.min, tokens.max);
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
