/*
 * Turns the chart window's actions into chart requests while keeping the symbol, heading, layout,
 * period, type and last URL between calls. Each action changes one field and then calls
 * requestChart. requestChart trims and lower-cases the symbol, asks chartPictureUrl for a URL and,
 * when it gets one, moves period_ to the period the window now shows. openChart and
 * followGridSymbol chain these steps: openChart returns both of its requests, and followGridSymbol
 * puts period and type back after its request.
 */
#include "app/session/SecurityChartState.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace holdfolio {

QString chartSourceCaption(ChartSource source, QuoteSourceKind kind) {
    if (source == ChartSource::Picture)
        return QStringLiteral("Yahoo");
    return kind == QuoteSourceKind::AlphaVantage ? QStringLiteral("Alpha Vantage")
                                                 : QStringLiteral("Stooq");
}

SecurityChartState::SecurityChartState(QuoteServiceSettings settings)
    : settings_(std::move(settings)) {}

QString SecurityChartState::layoutLink() const {
    return QLatin1StringView(layout_ == ChartLayout::Large ? kClickForSmall : kClickForLarge);
}

// The request symbol is trimmed and lower case, but the heading keeps the grid's text as shown, so
// " IBM " gives symbol "ibm" and heading " IBM  Chart Information".
void SecurityChartState::setGridSymbol(const QString& gridSymbol) {
    symbol_ = gridSymbol.trimmed().toLower();
    heading_ = gridSymbol + QLatin1StringView(kChartHeadingSuffix);
}

// The field's raw text is kept; requestChart trims and lower-cases it only when a chart is asked
// for.
void SecurityChartState::symbolTyped(const QString& text) {
    symbol_ = text;
    heading_ = text + QLatin1StringView(kChartHeadingSuffix);
}

QList<SecurityChartRequest> SecurityChartState::openChart(const QString& gridSymbol) {
    setGridSymbol(gridSymbol);
    period_ = kChartPeriodThreeMonth;
    type_ = kChartTypeVsSp500;
    QList<SecurityChartRequest> made;
    made << toggleLayout();
    made << requestChart();
    return made;
}

SecurityChartRequest SecurityChartState::requestChart() {
    // A typed symbol may carry blanks around it; no service knows a symbol by them.
    symbol_ = symbol_.trimmed().toLower();
    SecurityChartRequest r;
    r.symbol = symbol_;
    const std::optional<QString> url = chartPictureUrl(settings_, layout_, period_, type_, symbol_);
    // With no URL, url_ keeps the previous picture's address and the early return leaves period_
    // unchanged. The request then carries the default type Basic and period OneYear.
    r.periodSelected = url.has_value();
    if (url)
        url_ = *url;
    r.url = url_;
    if (!r.periodSelected)
        return r;
    // period_ is overwritten with the shown period only after the type test below, which still
    // needs the period that was asked for.
    const int shown = periodAfterRequest(layout_, period_);
    r.period = static_cast<ChartPeriod>(shown);
    // A type reaches the request only in the large layout, at "3 Month" or a longer period, and
    // with an index inside chartTypes(). A small-layout request with type 1 therefore carries
    // Basic.
    const bool typed = layout_ == ChartLayout::Large && period_ >= kChartPeriodThreeMonth &&
                       type_ >= 0 && type_ < chartTypes().size();
    r.type = typed ? static_cast<ChartType>(type_) : ChartType::Basic;
    period_ = shown;
    return r;
}

SecurityChartRequest SecurityChartState::toggleLayout() {
    if (layout_ == ChartLayout::Large) {
        layout_ = ChartLayout::Small;
    } else {
        layout_ = ChartLayout::Large;
        // Only the switch to large resets the period; going small keeps period_ as it was.
        period_ = kChartPeriodThreeMonth;
    }
    return requestChart();
}

SecurityChartRequest SecurityChartState::chooseType(int index) {
    type_ = index;
    return requestChart();
}

SecurityChartRequest SecurityChartState::choosePeriod(int index) {
    period_ = index;
    return requestChart();
}

SecurityChartRequest SecurityChartState::chooseSmallButton(int button) {
    // Out-of-range buttons are pinned to the ends: 5 becomes 2 ("1 Year") and -1 becomes 0 ("1
    // Day").
    smallButton_ = std::clamp(button, 0, int(std::size(kSmallPeriodButtons)) - 1);
    period_ = kSmallPeriodButtons[smallButton_].period;
    return requestChart();
}

SecurityChartRequest SecurityChartState::followGridSymbol(const QString& gridSymbol) {
    // Both values are saved because chooseSmallButton and requestChart overwrite period_. The
    // small layout goes through the checked radio button so its period is used.
    const int period = period_;
    const int type = type_;
    setGridSymbol(gridSymbol);
    SecurityChartRequest r =
        layout_ == ChartLayout::Small ? chooseSmallButton(smallButton_) : requestChart();
    period_ = period;
    type_ = type;
    return r;
}

} // namespace holdfolio
