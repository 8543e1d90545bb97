// The security chart window without its widgets: the symbol and heading, the type and period
// lists, the large and small layouts with their link and radio buttons, the busy state with its
// Close or Cancel button and status texts, and the sequences that open the window, switch its
// layout and follow the Update grid's row. Each step that asks for a chart returns the request
// it made: the picture's URL for the chart service, and the type and period a drawn chart shows.
#pragma once

#include "app/market/ChartPicture.h"
#include "app/market/PriceChart.h"
#include "app/market/QuoteServiceSettings.h"
#include "app/market/QuoteSource.h"

#include <QList>
#include <QString>

namespace holdfolio {

inline constexpr const char* kChartHeadingSuffix = " Chart Information";
inline constexpr const char* kChartProcessingStatus = "Processing chart one moment please....";
inline constexpr const char* kChartCompleteStatus = "Processing chart complete";
inline constexpr const char* kChartRequestLabel = "Processing Chart Request";
inline constexpr const char* kClickForSmall = "Click for Small";
inline constexpr const char* kClickForLarge = "Click for Large";
inline constexpr const char* kChartNoPicture = "The chart service sent no picture for this symbol.";
// A drawn chart without a single price.
inline constexpr const char* kChartNoData = "No data";

// The small layout's radio buttons and the period each one chooses.
struct SmallPeriodButton {
    const char* caption;
    int period;
};
inline constexpr SmallPeriodButton kSmallPeriodButtons[] = {
    {"1 Day", kChartPeriodOneDay}, {"5 Day", kChartPeriodFiveDay}, {"1 Year", kChartPeriodOneYear}};
inline constexpr int kSmallButtonOneYear = 2;

// Whether a grid row's SYMBOL can open the chart window: not when it is blank.
inline bool opensChart(const QString& gridSymbol) {
    return !gridSymbol.trimmed().isEmpty();
}

// The caption of the source button: the chart service's name for pictures, else the source the
// history comes from (the classic service has no history call; its users get Stooq's).
QString chartSourceCaption(ChartSource source, QuoteSourceKind kind);

struct SecurityChartRequest {
    QString symbol; // lower case
    // The picture's URL; the one asked before when no period is selected.
    QString url;
    bool periodSelected = true;
    // What a drawn chart shows: what the picture would. The small layout's pictures and the
    // large 1 Day and 5 Day ones carry no type; the small longer periods are the year's.
    ChartType type = ChartType::Basic;
    ChartPeriod period = ChartPeriod::OneYear;
};

class SecurityChartState {
public:
    explicit SecurityChartState(QuoteServiceSettings settings);

    const QString& symbol() const { return symbol_; }
    const QString& heading() const { return heading_; }
    int type() const { return type_; }
    int period() const { return period_; }
    ChartLayout layout() const { return layout_; }
    QString layoutLink() const;
    int checkedSmallButton() const { return smallButton_; }
    const QString& url() const { return url_; }

    // OpenChart, once the window is made: the row's symbol and heading, "3 Month" and
    // "vs S&P 500", the switch to the small layout and one more request. gridSymbol is the row's
    // SYMBOL as the grid shows it.
    QList<SecurityChartRequest> openChart(const QString& gridSymbol);
    // RequestChart: Enter in the symbol field and the source button.
    SecurityChartRequest requestChart();
    // ToggleChartLayout: the layout link. The large layout comes back on "3 Month".
    SecurityChartRequest toggleLayout();
    // The user's choice in a list, or of a small-layout radio button (0 to 2).
    SecurityChartRequest chooseType(int index);
    SecurityChartRequest choosePeriod(int index);
    SecurityChartRequest chooseSmallButton(int button);
    // FollowGridSymbol: a click on the Update grid while the window is open. The lists keep the
    // period and type they showed before.
    SecurityChartRequest followGridSymbol(const QString& gridSymbol);
    // Every key typed in the symbol field: the heading follows the field's text.
    void symbolTyped(const QString& text);

    // While a chart is fetched: Cancel shows instead of Close.
    bool busy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }
    bool closeVisible() const { return !busy_; }

private:
    void setGridSymbol(const QString& gridSymbol);

    QuoteServiceSettings settings_;
    QString symbol_;
    QString heading_;
    int type_ = 0;
    int period_ = 0;
    ChartLayout layout_ = ChartLayout::Large;
    int smallButton_ = kSmallButtonOneYear;
    QString url_;
    bool busy_ = false;
};

} // namespace holdfolio
