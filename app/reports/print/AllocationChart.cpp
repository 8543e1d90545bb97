/*
 * Builds Qt Charts content for an allocation chart and shows it in a widget that switches between
 * the chart, a "No data" label and an optional note underneath. setData builds a new QChart each
 * time from the data: a pie whose slices carry label and percent, or stacked bars, one bar set per
 * point. pie_ points into the current chart only, so setPieRotation acts on the pie most recently
 * built. saveChartPicture renders the same widget off screen to a PNG, so saved pictures match
 * what the page shows.
 */
#include "app/reports/print/AllocationChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace holdfolio::reports {
namespace {

// A category axis holds each text once; points that share a label (one symbol held long and
// short) still get a bar each.
QStringList uniqueLabels(const QList<ChartPoint>& points) {
    QStringList labels;
    for (const ChartPoint& p : points) {
        QString text = p.label;
        // U+200B is a zero-width space: it makes each repeated label distinct for the axis without
        // changing how it looks.
        while (labels.contains(text))
            text += QChar(0x200B);
        labels << text;
    }
    return labels;
}

QPieSeries* addPie(QChart* chart, const QList<ChartPoint>& points) {
    auto* series = new QPieSeries;
    double total = 0;
    for (const ChartPoint& p : points)
        total += p.value;
    for (const ChartPoint& p : points) {
        QPieSlice* slice = series->append(p.label, p.value);
        // Each slice's percent is its share of the sum of all points: values 30 and 10 are
        // labelled 75.0% and 25.0%.
        slice->setLabel(
            QStringLiteral("%1 %2%").arg(p.label).arg(p.value / total * 100, 0, 'f', 1));
        slice->setLabelVisible(true);
    }
    series->setPieSize(0.6);
    chart->addSeries(series);
    // Slice labels already name each point, so the legend would repeat them.
    chart->legend()->hide();
    return series;
}

// Each point is a bar set of its own, zero at every other category, stacked: one bar per
// category, each in its own colour, and values under zero below the axis.
void addBars(QChart* chart, const QList<ChartPoint>& points, bool horizontal) {
    QAbstractBarSeries* series =
        horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                   : new QStackedBarSeries;
    double low = 0, high = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        auto* set = new QBarSet(points.at(i).label);
        // With three points, set 0 holds {v0, 0, 0}, set 1 {0, v1, 0} and set 2 {0, 0, v2};
        // stacking these leaves one visible bar per category.
        for (qsizetype j = 0; j < points.size(); ++j)
            *set << (i == j ? points.at(i).value : 0.0);
        series->append(set);
        // low and high start at 0, so the value axis always includes zero and bars grow from it.
        low = std::min(low, points.at(i).value);
        high = std::max(high, points.at(i).value);
    }
    series->setBarWidth(0.7);
    chart->addSeries(series);
    chart->legend()->hide();

    auto* categories = new QBarCategoryAxis;
    categories->append(uniqueLabels(points));
    // Upright, a label may take the axis' height instead of a narrow bar's width.
    if (!horizontal && points.size() > 8)
        categories->setLabelsAngle(-90);
    auto* values = new QValueAxis;
    // When low equals high (for example all values zero) the range is widened to one unit so the
    // axis is not empty.
    values->setRange(low, high == low ? low + 1 : high);
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
}

} // namespace

AllocationChartView::AllocationChartView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedLayout;
    // The view starts with an empty QChart; setData swaps in a built one.
    view_ = new QChartView(new QChart);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setObjectName(QStringLiteral("Chart1"));
    noData_ = new QLabel(QLatin1StringView(kChartNoData));
    noData_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(view_);
    stack_->addWidget(noData_);
    note_ = new QLabel;
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignCenter);
    note_->hide();
    layout->addLayout(stack_, 1);
    layout->addWidget(note_);
    // Until setData is called the widget shows the "No data" label.
    stack_->setCurrentWidget(noData_);
}

void AllocationChartView::setData(const ChartData& data, double pieRotation) {
    data_ = data;
    // pie_ points into the chart about to be deleted, so it is cleared first and set again only if
    // a new pie is built.
    pie_ = nullptr;
    auto* chart = new QChart;
    chart->setTitle(data.title);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    if (!data.empty()) {
        if (data.series == ChartSeries::Pie) {
            // Points pass through groupSmallest with the pie's limit; the rotation is applied once
            // pie_ points at the new series.
            pie_ = addPie(chart, groupSmallest(data.points, kPieLabelledSlices));
            setPieRotation(pieRotation);
        } else {
            addBars(chart, groupSmallest(data.points, kBarLabelledBars),
                    data.series == ChartSeries::HorizontalBar);
        }
    }
    QChart* old = view_->chart();
    // setChart does not delete the previous chart, so it is deleted here after the view stops
    // using it.
    view_->setChart(chart);
    delete old;
    stack_->setCurrentWidget(data.empty() ? static_cast<QWidget*>(noData_) : view_);
    note_->setText(data.note());
    // The note label takes no space when the data has no note.
    note_->setVisible(!note_->text().isEmpty());
}

void AllocationChartView::setPieRotation(double angle) {
    if (!pie_)
        return;
    pie_->setPieStartAngle(angle);
    // End is start plus 360 so the pie stays a full circle at any rotation.
    pie_->setPieEndAngle(angle + 360);
}

bool AllocationChartView::hasChart() const {
    return stack_->currentWidget() == view_;
}

QChart* AllocationChartView::chart() const {
    return view_->chart();
}

QString AllocationChartView::noteText() const {
    return note_->text();
}

bool saveChartPicture(const ChartData& data, const QString& path, const QSize& size) {
    AllocationChartView view;
    // Drawn with the pie at its default rotation of 0 degrees.
    view.setData(data);
    view.resize(size);
    // Never shown: grabbing a hidden widget lays it out at its size first.
    return view.grab().save(path, "PNG");
}

} // namespace holdfolio::reports
