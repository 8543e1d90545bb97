#include "app/market/PriceChart.h"

#include <utility>

namespace holdfolio {

namespace {
[[noreturn]] void notReady() {
    throw PriceHistoryError(QStringLiteral("Price history is not available."));
}
} // namespace

QString priceHistoryUrl(const QuoteSourceConfig&, const QString&) {
    return {};
}
QString benchmarkSymbol(const QuoteSourceConfig&) {
    return {};
}
PriceHistory parseStooqHistory(const QString&) {
    notReady();
}
PriceHistory parseAlphaVantageHistory(const QString&) {
    notReady();
}
QList<std::optional<double>> movingAverage(const PriceHistory&, int) {
    return {};
}
PriceChartData priceChartData(const QString&, ChartType, ChartPeriod, const PriceHistory&,
                              const PriceHistory&) {
    return {};
}
PriceHistoryCache::PriceHistoryCache(QString cacheFolder) : folder_(std::move(cacheFolder)) {}
std::optional<PriceHistory> PriceHistoryCache::fresh(const QuoteSourceConfig&, const QString&,
                                                     QDate) const {
    return std::nullopt;
}
void PriceHistoryCache::store(const QuoteSourceConfig&, const QString&, QDate,
                              const PriceHistory&) {}
QString priceHistoryFolder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/history");
}
PriceHistory loadPriceHistory(HttpClient&, const QuoteSourceConfig&, PriceHistoryCache&,
                              const QString&, QDate) {
    notReady();
}
PriceChartData requestPriceChart(HttpClient&, const QuoteSourceConfig&, PriceHistoryCache&,
                                 const QString&, ChartType, ChartPeriod, QDate) {
    notReady();
}

} // namespace holdfolio
