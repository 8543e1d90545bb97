#include "app/market/PriceChart.h"

#include "app/market/ChartPicture.h"

#include "common/http/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QSaveFile>
#include <QUrl>
#include <cmath>
#include <utility>

namespace holdfolio {
namespace {

const QString kIntradayNote =
    QStringLiteral("Intraday prices are not offered by this quote source: the latest daily "
                   "closes are shown.");
const QString kBenchmarkName = QStringLiteral("S&P 500");
const QByteArray kCacheMagic = "holdfolio price history 1";

// A readable answer that holds no price for the symbol asked. The readers do not know the
// symbol; loadPriceHistory names it.
class NoHistory : public PriceHistoryError {
public:
    NoHistory() : PriceHistoryError(noHistoryText({})) {}
    static QString noHistoryText(const QString& symbol) {
        return symbol.isEmpty()
                   ? QStringLiteral("The quote source has no price history for this symbol.")
                   : QStringLiteral("The quote source has no price history for %1.").arg(symbol);
    }
};

// Stooq's own and Alpha Vantage's sources; the classic service has no history call.
QuoteSourceKind historySource(const QuoteSourceConfig& config) {
    return config.kind == QuoteSourceKind::AlphaVantage ? QuoteSourceKind::AlphaVantage
                                                        : QuoteSourceKind::Stooq;
}

// The symbol as the history request carries it, which is also what one cache entry holds.
// Stooq's indexes start with "^" and take no market suffix.
QString requestSymbol(QuoteSourceKind source, const QString& symbol) {
    const QString s = symbol.trimmed();
    if (source == QuoteSourceKind::AlphaVantage)
        return s.toUpper();
    return s.startsWith(u'^') ? s.toLower() : stooqSymbol(s);
}

[[noreturn]] void refuseAnswer(const QString& text) {
    if (text.isEmpty())
        throw PriceHistoryError(QStringLiteral("The quote source sent an empty answer."));
    // A refusal page, or a check meant for browsers, arrives as HTML with status 200.
    if (text.startsWith(u'<'))
        throw PriceHistoryError(
            QStringLiteral("The quote source answered with a web page instead of prices; it may "
                           "be refusing requests from programs."));
    throw PriceHistoryError(answerExcerpt(text));
}

// Prices come with a "." decimal point whatever the user's locale. A close that is no positive
// number ("null", "N/D", empty) marks a day without a price: rebasing divides by it.
std::optional<double> closeValue(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(trimControl(text), &ok);
    return ok && std::isfinite(v) && v > 0 ? std::optional<double>(v) : std::nullopt;
}

// Sorted, one point a day; a later row of the answer for the same day wins.
PriceHistory fromDays(const QMap<QDate, double>& days) {
    if (days.isEmpty())
        throw NoHistory();
    PriceHistory history;
    history.reserve(days.size());
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        history.append({it.key(), it.value()});
    return history;
}

// The period list's caption, as the chart window lists it.
QString periodCaption(ChartPeriod period) {
    return chartPeriods().value(int(period));
}

// The number of latest closes "1 Day" and "5 Day" show, 0 for the periods measured in dates.
int closesShown(ChartPeriod period) {
    switch (period) {
    case ChartPeriod::OneDay:
        return 2; // the latest day's change needs the close before it
    case ChartPeriod::FiveDay:
        return 5;
    default:
        return 0;
    }
}

// The first day of a dated period, counted back from the latest price; invalid for "Max".
QDate periodStart(ChartPeriod period, QDate last) {
    switch (period) {
    case ChartPeriod::ThreeMonth:
        return last.addMonths(-3);
    case ChartPeriod::OneYear:
        return last.addYears(-1);
    case ChartPeriod::FiveYear:
        return last.addYears(-5);
    default:
        return {};
    }
}

// The indexes of history's points inside the period: the latest closes for "1 Day" and "5 Day",
// the days from the period's start otherwise.
std::pair<qsizetype, qsizetype> periodRange(const PriceHistory& history, ChartPeriod period) {
    const qsizetype n = history.size();
    if (const int count = closesShown(period))
        return {qMax<qsizetype>(0, n - count), n};
    const QDate start = periodStart(period, history.last().date);
    qsizetype first = 0;
    if (start.isValid())
        while (first < n && history.at(first).date < start)
            ++first;
    return {first, n};
}

// Daily data cannot start exactly on a weekend or holiday; a first price within a week of the
// period's start still covers it.
constexpr int kCoverageSlackDays = 7;

ChartLine rebasedLine(const QString& name, const QList<PricePoint>& points) {
    ChartLine line{name, {}};
    line.points.reserve(points.size());
    const double base = points.first().close;
    for (const PricePoint& p : points)
        line.points.append({p.date, p.close / base * 100.0});
    return line;
}

PriceChartData vsBenchmark(PriceChartData chart, const QString& name, ChartPeriod period,
                           const PriceHistory& history, const PriceHistory& benchmark) {
    QHash<QDate, double> index;
    index.reserve(benchmark.size());
    for (const PricePoint& p : benchmark)
        index.insert(p.date, p.close);
    PriceHistory own;
    PriceHistory theirs;
    for (const PricePoint& p : history)
        if (const auto it = index.constFind(p.date); it != index.cend()) {
            own.append(p);
            theirs.append({p.date, *it});
        }
    if (!own.isEmpty()) {
        // The period counts back from the latest day both have, so both lines end together.
        const auto [first, end] = periodRange(own, period);
        own = own.mid(first, end - first);
        theirs = theirs.mid(first, end - first);
    }
    if (own.isEmpty())
        return chart;
    chart.valueTitle = QStringLiteral("Rebased to 100");
    chart.lines = {rebasedLine(name, own), rebasedLine(kBenchmarkName, theirs)};
    return chart;
}

PriceChartData withAverages(PriceChartData chart, const PriceHistory& history, qsizetype first,
                            QStringList& notes) {
    for (const int days : {50, 200}) {
        // Over the whole history, so the period's first days have their average too.
        const QList<std::optional<double>> average = movingAverage(history, days);
        ChartLine line{QStringLiteral("%1-day average").arg(days), {}};
        for (qsizetype i = first; i < history.size(); ++i)
            if (const auto v = average.at(i))
                line.points.append({history.at(i).date, *v});
        if (line.points.isEmpty())
            notes << QStringLiteral("The price history is too short for the %1-day average.")
                         .arg(days);
        else
            chart.lines.append(std::move(line));
    }
    return chart;
}

// The chart's lines; benchmarkFailure says why the index is missing when it could not be loaded.
PriceChartData chartData(const QString& symbol, ChartType type, ChartPeriod period,
                         const PriceHistory& history, const PriceHistory& benchmark,
                         const QString& benchmarkFailure) {
    if (history.isEmpty())
        throw PriceHistoryError(QStringLiteral("There are no prices to draw."));
    const QString name = symbol.trimmed().toUpper();
    PriceChartData chart;
    chart.title = name + QStringLiteral(", ") + periodCaption(period);
    chart.valueTitle = QStringLiteral("Price");
    QStringList notes;
    if (closesShown(period) > 0)
        notes << kIntradayNote;

    const auto [first, end] = periodRange(history, period);
    const QDate start = periodStart(period, history.last().date);
    if (start.isValid() && history.first().date.addDays(-kCoverageSlackDays) > start)
        notes << QStringLiteral("The quote source's prices begin after the start of this period.");
    chart.lines.append({name, history.mid(first, end - first)});

    if (type == ChartType::VsSp500) {
        chart = vsBenchmark(std::move(chart), name, period, history, benchmark);
        if (chart.lines.size() < 2)
            notes << (benchmarkFailure.isEmpty()
                          ? QStringLiteral("No S&P 500 prices were found for these days: the "
                                           "security is drawn alone.")
                          : QStringLiteral("The S&P 500 could not be loaded (%1): the security "
                                           "is drawn alone.")
                                .arg(benchmarkFailure));
    } else if (type == ChartType::MovingAvg) {
        chart = withAverages(std::move(chart), history, first, notes);
    }
    chart.note = notes.join(u' ');
    return chart;
}

QString cacheFileName(QuoteSourceKind source, const QString& key) {
    // Every character but letters, digits, "-", "_" and "~" is percent-encoded, "." included, so
    // no symbol can name a path outside the folder or another source's entry.
    return quoteSourceName(source) + u'-' +
           QString::fromLatin1(QUrl::toPercentEncoding(key, QByteArray(), "."));
}

std::optional<PriceHistory> readCache(const QString& path, QDate today) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The magic line, the fetch day, at least one price, and the empty text after the last break.
    if (lines.size() < 4 || lines.at(0) != kCacheMagic || !lines.last().isEmpty())
        return std::nullopt;
    if (QDate::fromString(QString::fromLatin1(lines.at(1)), Qt::ISODate) != today)
        return std::nullopt;
    PriceHistory history;
    history.reserve(lines.size() - 3);
    for (qsizetype i = 2; i < lines.size() - 1; ++i) {
        const QList<QByteArray> f = lines.at(i).split(',');
        const QDate date =
            f.size() == 2 ? QDate::fromString(QString::fromLatin1(f.at(0)), Qt::ISODate) : QDate();
        const auto close = f.size() == 2 ? closeValue(QString::fromLatin1(f.at(1))) : std::nullopt;
        if (!date.isValid() || !close || (!history.isEmpty() && history.last().date >= date))
            return std::nullopt;
        history.append({date, *close});
    }
    return history;
}

} // namespace

QString priceHistoryUrl(const QuoteSourceConfig& config, const QString& symbol) {
    const QuoteSourceKind source = historySource(config);
    const QString s = queryEncoded(requestSymbol(source, symbol));
    if (source == QuoteSourceKind::AlphaVantage) {
        // The free key gets the latest 100 days ("compact"); the whole series is a paid feature
        // and asking for it without one is refused.
        return withQuery(config.alphaVantageUrl,
                         QStringLiteral("function=TIME_SERIES_DAILY&symbol=%1&outputsize=compact"
                                        "&apikey=%2")
                             .arg(s, queryEncoded(config.alphaVantageKey)));
    }
    // The history call sits beside the light-quote call on the same host: /q/d/l/ for /q/l/.
    QUrl url(config.stooqUrl);
    QString path = url.path();
    if (path.endsWith(QStringLiteral("/q/l/")))
        path.chop(5);
    else
        path.clear();
    url.setPath(path + QStringLiteral("/q/d/l/"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString() + QStringLiteral("?s=") + s + QStringLiteral("&i=d");
}

QString benchmarkSymbol(const QuoteSourceConfig& config) {
    // Alpha Vantage's free key serves no index series; the SPDR S&P 500 ETF follows the index
    // closely enough for a rebased comparison, so its line is still called "S&P 500".
    return historySource(config) == QuoteSourceKind::AlphaVantage ? QStringLiteral("SPY")
                                                                  : QStringLiteral("^spx");
}

PriceHistory parseStooqHistory(const QString& body) {
    const QString text = trimControl(HttpClient::normalizeLineBreaks(body));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList header = lines.value(0).split(u',');
    for (QString& name : header)
        name = trimControl(name).toLower();
    const qsizetype dateAt = header.indexOf(QStringLiteral("date"));
    const qsizetype closeAt = header.indexOf(QStringLiteral("close"));
    if (dateAt < 0 || closeAt < 0) {
        // An unknown symbol is answered "No data" (in the service's language of the day).
        if (text.compare(QStringLiteral("No data"), Qt::CaseInsensitive) == 0)
            throw NoHistory();
        refuseAnswer(text);
    }
    QMap<QDate, double> days;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(u',');
        const QDate date = QDate::fromString(trimControl(f.value(dateAt)), Qt::ISODate);
        const auto close = closeValue(f.value(closeAt));
        if (date.isValid() && close)
            days.insert(date, *close);
    }
    return fromDays(days);
}

PriceHistory parseAlphaVantageHistory(const QString& body) {
    const QString text = trimControl(body);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        refuseAnswer(text);
    const QJsonObject root = doc.object();
    if (const auto refusal = alphaVantageRefusal(root))
        throw PriceHistoryError(*refusal);
    const QJsonObject series = root.value(QStringLiteral("Time Series (Daily)")).toObject();
    QMap<QDate, double> days;
    for (auto it = series.constBegin(); it != series.constEnd(); ++it) {
        const QDate date = QDate::fromString(it.key(), Qt::ISODate);
        const QJsonValue c = it.value().toObject().value(QStringLiteral("4. close"));
        const auto close = c.isDouble() && c.toDouble() > 0 ? std::optional(c.toDouble())
                                                            : closeValue(c.toString());
        if (date.isValid() && close)
            days.insert(date, *close);
    }
    return fromDays(days);
}

QList<std::optional<double>> movingAverage(const PriceHistory& history, int days) {
    QList<std::optional<double>> average(history.size());
    if (days < 1)
        return average;
    // Each window is summed afresh rather than kept as a running sum: one outsized close (a bad
    // tick, an unadjusted split) would otherwise leave its rounding in every later average.
    for (qsizetype i = days - 1; i < history.size(); ++i) {
        long double sum = 0;
        for (qsizetype j = i - days + 1; j <= i; ++j)
            sum += history.at(j).close;
        average[i] = static_cast<double>(sum / days);
    }
    return average;
}

PriceChartData priceChartData(const QString& symbol, ChartType type, ChartPeriod period,
                              const PriceHistory& history, const PriceHistory& benchmark) {
    return chartData(symbol, type, period, history, benchmark, {});
}

PriceHistoryCache::PriceHistoryCache(QString cacheFolder) : folder_(std::move(cacheFolder)) {}

std::optional<PriceHistory> PriceHistoryCache::fresh(const QuoteSourceConfig& config,
                                                     const QString& symbol, QDate today) const {
    const QuoteSourceKind source = historySource(config);
    return readCache(QDir(folder_).filePath(cacheFileName(source, requestSymbol(source, symbol))),
                     today);
}

void PriceHistoryCache::store(const QuoteSourceConfig& config, const QString& symbol, QDate today,
                              const PriceHistory& history) {
    // The cache only saves a download: a folder or file that cannot be written is left alone,
    // and the history is fetched again next time.
    if (history.isEmpty() || !QDir().mkpath(folder_))
        return;
    const QuoteSourceKind source = historySource(config);
    QSaveFile file(QDir(folder_).filePath(cacheFileName(source, requestSymbol(source, symbol))));
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray text = kCacheMagic + '\n' + today.toString(Qt::ISODate).toLatin1() + '\n';
    text.reserve(text.size() + history.size() * 24);
    for (const PricePoint& p : history)
        text += p.date.toString(Qt::ISODate).toLatin1() + ',' +
                QByteArray::number(p.close, 'g', 17) + '\n';
    file.write(text);
    file.commit();
}

QString priceHistoryFolder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/history");
}

PriceHistory loadPriceHistory(HttpClient& client, const QuoteSourceConfig& config,
                              PriceHistoryCache& cache, const QString& symbol, QDate today) {
    const QuoteSourceKind source = historySource(config);
    if (symbol.trimmed().isEmpty())
        throw PriceHistoryError(QStringLiteral("Enter a symbol to chart."));
    if (source == QuoteSourceKind::AlphaVantage && config.alphaVantageKey.isEmpty())
        throw PriceHistoryError(QLatin1StringView(kMsgNeedAlphaVantageKey));
    if (auto cached = cache.fresh(config, symbol, today))
        return *std::move(cached);
    const QString body = client.getText(priceHistoryUrl(config, symbol));
    PriceHistory history;
    try {
        history = source == QuoteSourceKind::AlphaVantage ? parseAlphaVantageHistory(body)
                                                          : parseStooqHistory(body);
    } catch (const NoHistory&) {
        throw PriceHistoryError(NoHistory::noHistoryText(symbol.trimmed().toUpper()));
    }
    cache.store(config, symbol, today, history);
    return history;
}

PriceChartData requestPriceChart(HttpClient& client, const QuoteSourceConfig& config,
                                 PriceHistoryCache& cache, const QString& symbol, ChartType type,
                                 ChartPeriod period, QDate today) {
    const PriceHistory history = loadPriceHistory(client, config, cache, symbol, today);
    PriceHistory benchmark;
    QString benchmarkFailure;
    if (type == ChartType::VsSp500) {
        try {
            benchmark = loadPriceHistory(client, config, cache, benchmarkSymbol(config), today);
        } catch (const HttpError& e) {
            if (e.kind() == Error::Kind::Cancelled)
                throw;
            benchmarkFailure = e.text();
        } catch (const PriceHistoryError& e) {
            benchmarkFailure = e.text();
        }
    }
    return chartData(symbol, type, period, history, benchmark, benchmarkFailure);
}

} // namespace holdfolio
