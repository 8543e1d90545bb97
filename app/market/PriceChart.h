// Drawn price charts: daily price history of a symbol from the chosen quote source, cached in the
// data folder for the day, and the lines a chart of a given type and period draws from it.
//
// The picture service that security charts once came from no longer answers, so the program
// draws the chart itself. Stooq answers a keyless daily-history CSV; Alpha Vantage its keyed
// daily series; the classic service has no history call, so its users get Stooq's. "vs S&P 500"
// rebases the security and the index to 100 at the period's first day; "Moving Avg" adds the 50-
// and 200-day averages of the close. No source offers intraday prices without a subscription, so
// "1 Day" and "5 Day" show the latest daily closes with a note that says so.
#pragma once

#include "app/market/QuoteSource.h"
#include "common/Error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace holdfolio {

class HttpClient;

// A source's refusal or an answer that holds no prices ("no data", an unknown symbol, a
// rate-limit note); the text is the source's own message where it gave one.
class PriceHistoryError : public Error {
public:
    explicit PriceHistoryError(const QString& text) : Error(Kind::TransferFailed, text) {}
};

struct PricePoint {
    QDate date;
    double close = 0;
};
using PriceHistory = QList<PricePoint>; // ascending by date, one point a day

// The chart window's lists, in the order their indexes mean.
enum class ChartType { Basic = 0, VsSp500 = 1, MovingAvg = 2 };
enum class ChartPeriod {
    OneDay = 0,
    FiveDay = 1,
    ThreeMonth = 2,
    OneYear = 3,
    FiveYear = 4,
    Max = 5
};

struct ChartLine {
    QString name; // the legend: the symbol in upper case, "S&P 500", "50-day average", ...
    QList<PricePoint> points;
};

struct PriceChartData {
    QString title;      // e.g. "MSFT, 1 Year"
    QString valueTitle; // the value axis: "Price", or "Rebased to 100"
    QList<ChartLine> lines;
    QString note; // shown under the chart, empty when there is nothing to say
};

// The request of a symbol's daily history from the configured source (Stooq for the classic
// service): Stooq's CSV at /q/d/l/ on the host of the Stooq setting, or Alpha Vantage's daily
// series of the latest 100 days, all a free key gets. Symbols are percent-encoded.
QString priceHistoryUrl(const QuoteSourceConfig& config, const QString& symbol);
// The symbol a source knows the S&P 500 by: Stooq's index "^spx", or for Alpha Vantage, which
// serves no index to a free key, the ETF "SPY" that follows it.
QString benchmarkSymbol(const QuoteSourceConfig& config);

// Readers of the two answers; they throw PriceHistoryError with the source's text when the
// answer is a refusal or holds no prices. Days without a usable close are left out; the result
// is sorted, one point a day.
PriceHistory parseStooqHistory(const QString& body);
PriceHistory parseAlphaVantageHistory(const QString& body);

// The simple moving average of the closes over `days` points; empty for the first days - 1.
QList<std::optional<double>> movingAverage(const PriceHistory& history, int days);

// The lines of one chart. Periods count back from the latest price: calendar months and years,
// or the latest 2 and 5 closes for "1 Day" and "5 Day". "vs S&P 500" keeps the days both have
// and rebases both at the first; without such days the security is drawn alone. The moving
// averages are taken over the whole history and drawn where the period has them. The note says
// what the chart could not show. benchmark is read only for ChartType::VsSp500. Throws
// PriceHistoryError for an empty history.
PriceChartData priceChartData(const QString& symbol, ChartType type, ChartPeriod period,
                              const PriceHistory& history, const PriceHistory& benchmark);

// Daily history kept per source and symbol under cacheFolder, one text file each whose name is
// the percent-encoded symbol (so no symbol reaches outside the folder); an entry is fresh on the
// day it was fetched. A damaged entry reads as none; a failed write is skipped, as the cache
// only saves a download.
class PriceHistoryCache {
public:
    explicit PriceHistoryCache(QString cacheFolder);
    std::optional<PriceHistory> fresh(const QuoteSourceConfig& config, const QString& symbol,
                                      QDate today) const;
    void store(const QuoteSourceConfig& config, const QString& symbol, QDate today,
               const PriceHistory& history);

private:
    QString folder_;
};

// The cache folder in the data folder.
QString priceHistoryFolder(const QString& dataFolder);

// The history of a symbol: the cached one when fresh, else fetched (blocking with the event
// loop running, so the caller can cancel through client) and cached. Throws HttpError or
// PriceHistoryError.
PriceHistory loadPriceHistory(HttpClient& client, const QuoteSourceConfig& config,
                              PriceHistoryCache& cache, const QString& symbol, QDate today);

// One whole chart: the symbol's history, the index's for "vs S&P 500", and the lines. When only
// the index fails, the security is drawn alone with a note saying why.
PriceChartData requestPriceChart(HttpClient& client, const QuoteSourceConfig& config,
                                 PriceHistoryCache& cache, const QString& symbol, ChartType type,
                                 ChartPeriod period, QDate today);

} // namespace holdfolio
