/*
 * Draws PriceChartData as a Qt Charts line chart, or shows a centred message in its place. A
 * stacked layout holds two pages: the chart page, with the chart view and an optional note beneath
 * it, and the message label. showChart scans every point to find the date and close ranges, then
 * builds a fresh QChart with axes sized to those ranges, swaps it into the view and brings the
 * chart page forward. showMessage only switches the stack. The compact flag is read at the next
 * showChart, so it affects only charts drawn after it is set.
 */
#include "app/ui/PriceChartView.h"

#include "app/market/PriceChart.h"
#include "app/session/SecurityChartState.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace holdfolio {

PriceChartView::PriceChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PriceChartView"));
    // The chart page is added first, so it is the page the layout shows until showMessage switches
    // to the message page.
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    chartPage_ = new QWidget(this);
    auto* column = new QVBoxLayout(chartPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    view_ = new QChartView(chartPage_);
    view_->setObjectName(QStringLiteral("chartPrice"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    note_ = new QLabel(chartPage_);
    note_->setObjectName(QStringLiteral("lblChartNote"));
    note_->setWordWrap(true);
    note_->setContentsMargins(6, 0, 6, 3);
    note_->hide();
    column->addWidget(view_, 1);
    column->addWidget(note_);
    stack_->addWidget(chartPage_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("lblChartMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setMargin(12);
    stack_->addWidget(message_);
}

bool PriceChartView::showsMessage() const {
    return stack_->currentWidget() == message_;
}

QString PriceChartView::message() const {
    return showsMessage() ? message_->text() : QString();
}

// isVisibleTo(chartPage_) tests the note's own shown or hidden state, so the text is reported even
// while the widget itself is off screen.
QString PriceChartView::note() const {
    return note_->isVisibleTo(chartPage_) ? note_->text() : QString();
}

void PriceChartView::showMessage(const QString& text) {
    message_->setText(text);
    stack_->setCurrentWidget(message_);
}

void PriceChartView::setCompact(bool compact) {
    compact_ = compact;
}

void PriceChartView::showChart(const PriceChartData& data) {
    QDate first, last;
    // The sentinels are replaced by the first point. With no points at all, first stays invalid
    // and the message takes over before low and high are used.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const ChartLine& line : data.lines)
        for (const PricePoint& p : line.points) {
            if (!first.isValid() || p.date < first)
                first = p.date;
            if (!last.isValid() || p.date > last)
                last = p.date;
            low = std::min(low, p.close);
            high = std::max(high, p.close);
        }
    if (!first.isValid()) {
        showMessage(QLatin1StringView(kChartNoData));
        return;
    }

    auto* chart = new QChart;
    chart->setTitle(data.title);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(compact_ ? 8.5 : 10);
    chart->setTitleFont(titleFont);
    chart->setMargins(compact_ ? QMargins(2, 0, 2, 0) : QMargins(6, 2, 6, 2));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    auto* dates = new QDateTimeAxis;
    const qint64 days = first.daysTo(last);
    // Date labels widen with the span. Over 1095 days gives years only, 201 to 1095 days gives
    // month and year, and up to 200 gives day and month. For example, 300 days shows "MMM yyyy".
    dates->setFormat(days > qint64{3} * 365 ? QStringLiteral("yyyy")
                     : days > 200           ? QStringLiteral("MMM yyyy")
                                            : QStringLiteral("d MMM"));
    // One day alone would give the axis no width; a few days get a tick a day, not the same
    // date twice.
    const QDate end = days == 0 ? last.addDays(1) : last;
    // The tick count is one per day, kept between 2 and 6 (2 and 4 when compact). For example, a
    // 3-day span gives 4 ticks, and a single day, stretched to the next day, gives 2.
    dates->setTickCount(int(std::clamp<qint64>(first.daysTo(end) + 1, 2, compact_ ? 4 : 6)));
    dates->setRange(first.startOfDay(), end.startOfDay());
    auto* values = new QValueAxis;
    values->setTitleText(data.valueTitle);
    // The value range gets a 5% margin on each side. For example, low 100 and high 110 give a pad
    // of 0.5. Flat data at 50 gives a pad of 2.5, and flat data at 0 falls back to 1, so the axis
    // is never empty.
    const double pad = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.05, 1.0);
    values->setRange(low - pad, high + pad);
    values->setTickCount(compact_ ? 4 : 6);
    values->applyNiceNumbers();
    // A spread of 20 or more shows whole numbers; smaller spreads keep two decimals.
    values->setLabelFormat(high - low >= 20 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    QFont axisFont = dates->labelsFont();
    axisFont.setPointSizeF(compact_ ? 7 : 8);
    dates->setLabelsFont(axisFont);
    values->setLabelsFont(axisFont);
    values->setTitleFont(axisFont);
    values->setTitleVisible(!compact_ && !data.valueTitle.isEmpty());
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);

    for (const ChartLine& line : data.lines) {
        auto* series = new QLineSeries;
        series->setName(line.name);
        QList<QPointF> points;
        points.reserve(line.points.size());
        for (const PricePoint& p : line.points)
            points << QPointF(double(p.date.startOfDay().toMSecsSinceEpoch()), p.close);
        series->replace(points);
        chart->addSeries(series);
        series->attachAxis(dates);
        series->attachAxis(values);
    }
    // A legend appears only when more than one line has to be told apart, and never in compact
    // mode.
    chart->legend()->setVisible(!compact_ && data.lines.size() > 1);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(axisFont);

    // setChart releases the previous chart rather than deleting it, so the old one is deleted
    // here, after the view no longer refers to it.
    QChart* old = view_->chart();
    view_->setChart(chart);
    delete old;
    note_->setText(data.note);
    QFont noteFont = font();
    noteFont.setPointSizeF(compact_ ? 7 : 8);
    note_->setFont(noteFont);
    note_->setVisible(!data.note.isEmpty());
    stack_->setCurrentWidget(chartPage_);
}

} // namespace holdfolio
