// A drawn price chart: the lines of a PriceChartData over a date axis, with the chart's title,
// the value axis's title and the note under the chart; or, when there is no chart to draw, a
// plain message in its place (the source's "No data", a transfer error), never an empty frame.
#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;
QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace holdfolio {

struct PriceChartData;

class PriceChartView : public QWidget {
    Q_OBJECT
public:
    explicit PriceChartView(QWidget* parent = nullptr);

    // Draws the chart; one without any point shows the message "No data" instead.
    void showChart(const PriceChartData& data);
    void showMessage(const QString& text);
    // Smaller fonts and margins and no legend, for the small layout.
    void setCompact(bool compact);

    bool showsMessage() const;
    QString message() const;
    QString note() const;
    QChartView* chartView() const { return view_; }

private:
    QStackedLayout* stack_;
    QWidget* chartPage_;
    QChartView* view_;
    QLabel* note_;
    QLabel* message_;
    bool compact_ = false;
};

} // namespace holdfolio
