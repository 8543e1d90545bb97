// Security chart pictures from the chart service: the picture's URL for a symbol, layout, chart
// type and period, made from lines 17 to 28 of the quote-service settings, and which chart
// source the security chart window uses ([Charts] Source).
//
// The large layout's longer periods carry the type's suffix; 1 Day and 5 Day, and every small
// picture, have none. The small layout has one picture for every period past 5 Day, the year's.
#pragma once

#include "app/market/QuoteServiceSettings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace holdfolio {

enum class ChartLayout { Large, Small };

// Where the security chart window's chart comes from: drawn from the quote source's daily
// history ("drawn", the default), or a picture from the chart service ("picture").
enum class ChartSource { Drawn, Picture };
QString chartSourceName(ChartSource source);
// An unknown or empty name gives the default, Drawn.
ChartSource chartSourceFromName(const QString& name);

// The period list's items, in index order, and the index of "1 Year".
const QStringList& chartPeriods();
inline constexpr int kChartPeriodOneDay = 0;
inline constexpr int kChartPeriodFiveDay = 1;
inline constexpr int kChartPeriodThreeMonth = 2;
inline constexpr int kChartPeriodOneYear = 3;
// The type list's items, in index order.
const QStringList& chartTypes();
inline constexpr int kChartTypeVsSp500 = 1;

// The picture's URL, or nullopt when no period is selected (period outside the list): the
// caller then keeps the URL it had. symbol is taken in lower case; it is percent-encoded, so no
// symbol can change the request beyond its own place. A type outside the list has no suffix.
std::optional<QString> chartPictureUrl(const QuoteServiceSettings& settings, ChartLayout layout,
                                       int period, int type, const QString& symbol);

// The period the list shows once a request was made: a small layout's longer period is shown as
// the one-year picture it got.
int periodAfterRequest(ChartLayout layout, int period);

} // namespace holdfolio
