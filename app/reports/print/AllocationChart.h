// Draws an allocation chart's data with Qt Charts: the widget the Graphs page shows and the
// command line renders to a picture, so both draw the same chart. A pie carries each slice's
// label and percent; bars are labelled on their axis and go below it for values under zero.
// Too many points to label are grouped as "Other"; data with nothing to draw shows "No data".
#pragma once

#include "app/reports/ChartData.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QStackedLayout;
QT_END_NAMESPACE

namespace holdfolio::reports {

class AllocationChartView : public QWidget {
    Q_OBJECT
public:
    explicit AllocationChartView(QWidget* parent = nullptr);

    // Shows data in place of what was shown, at the given pie rotation.
    void setData(const ChartData& data, double pieRotation = 0);
    const ChartData& data() const { return data_; }
    // Turns the pie (when one is shown) so that its first slice starts at angle degrees.
    void setPieRotation(double angle);

    // True while a chart is drawn; false when "No data" is shown instead.
    bool hasChart() const;
    QChart* chart() const;
    QString noteText() const;

private:
    ChartData data_;
    QStackedLayout* stack_;
    QChartView* view_;
    QLabel* noData_;
    QLabel* note_;
    QPieSeries* pie_ = nullptr;
};

// Draws data at the given size and saves it as a PNG file. Returns false when the file could
// not be written.
bool saveChartPicture(const ChartData& data, const QString& path, const QSize& size);

} // namespace holdfolio::reports
