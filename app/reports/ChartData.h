// The data of the allocation charts: for each of the nine chart kinds, its title, the kind of
// series it is drawn with and the labelled values, read from the holdings table (as last
// rebuilt), the Info row's cash balance and the transactions. Drawing is left to the callers.
#pragma once

#include "app/store/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace holdfolio::reports {

enum class ChartSeries { Pie, VerticalBar, HorizontalBar };

struct ChartPoint {
    QString label;
    double value = 0;
};

struct ChartData {
    int kind = 0;
    QString title;
    ChartSeries series = ChartSeries::Pie;
    QList<ChartPoint> points;
    // Points a pie cannot show (values below zero), left out of points and named in note.
    QList<ChartPoint> leftOut;

    // True when there is nothing to draw: no point, or every value 0.
    bool empty() const;
    // The line shown under the chart: what a pie left out, or nothing.
    QString note() const;
};

inline constexpr int kChartKinds = 9;
inline constexpr const char* kChartNoData = "No data";
// The caption of the group of chart kinds.
inline constexpr const char* kChartKindsCaption = " Chart Reports:";

// The item text of a kind in the chart list ("Portfolio Assets %" …); kind in 0..8.
QString chartKindName(int kind);
// A kind from its number or its item text (any case, blanks and punctuation ignored, so
// "firm-assets" and "3" both name kind 3); -1 when none.
int chartKindFromText(const QString& text);

// The data of a kind. Reads UpdateV as it stands: callers rebuild the holdings first. A pie's
// points are its slices of value above zero; the ones below zero go to leftOut. Throws
// StoreError.
ChartData chartData(Database& db, int kind);

// The pie slices or bars to draw: when there are more than maxPoints, the smallest (by size,
// whatever their sign) are summed into one point "Other", so that maxPoints remain.
QList<ChartPoint> groupSmallest(const QList<ChartPoint>& points, int maxPoints);

// How many labelled points a pie and a bar chart hold before the smallest are grouped.
inline constexpr int kPieLabelledSlices = 10;
inline constexpr int kBarLabelledBars = 20;

} // namespace holdfolio::reports
