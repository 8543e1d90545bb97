// Drawn price charts: the history requests, the readers of both sources' answers, moving
// averages and rebasing against hand-worked numbers, period windows, and the day's cache against
// a local server.
#include "app/market/PriceChart.h"
#include "common/http/HttpClient.h"
#include "tests/support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;
using holdfolio::test::TestHttpServer;

namespace {

// Path the local server answers history requests on: `local()` points the Stooq setting at
// "/q/l/", and the history request goes to "/q/d/l/" under the same host, as the "host and prefix
// of the setting" row expects.
const QString kHistoryPath = QStringLiteral("/q/d/l/");
// Fixed day passed in as today, so whether a cache entry is fresh depends on this date and not on
// the clock.
const QDate kToday(2026, 12, 13);

// "date=close" pairs joined by "|", closes to 10 significant digits.
QString text(const QList<PricePoint>& points) {
    // Formatting with 'g' and 10 digits drops trailing zeros, so 441.0000 prints as 441 and 17/3
    // prints as 5.666666667, which keeps the expected strings short and exact.
    QStringList out;
    for (const PricePoint& p : points)
        out << p.date.toString(Qt::ISODate) + u'=' + QString::number(p.close, 'g', 10);
    return out.join(u'|');
}

// One close a calendar day from first to last, rising by 1 from 100.
PriceHistory daily(QDate first, QDate last) {
    PriceHistory h;
    // The close is 100 plus the count of points already appended, so the first day is 100 and the
    // next is 101. For example, 2025-01-01 to 2026-05-31 gives 365 + 151 = 516 points.
    for (QDate d = first; d <= last; d = d.addDays(1))
        h.append({d, 100.0 + double(h.size())});
    return h;
}

// Keeps the rows in the given order without sorting. An unparseable date string gives an invalid
// QDate instead of an error.
PriceHistory points(std::initializer_list<std::pair<const char*, double>> rows) {
    PriceHistory h;
    for (const auto& [date, close] : rows)
        h.append({QDate::fromString(QLatin1StringView(date), Qt::ISODate), close});
    return h;
}

// Builds a body shaped like Stooq's daily CSV, with CRLF line ends and filler in every column but
// Date and Close. Writing closes with 17 significant digits lets a double such as 1/3 come back
// exactly, which the cache test compares.
QByteArray stooqCsv(const PriceHistory& history) {
    QByteArray csv = "Date,Open,High,Low,Close,Volume\r\n";
    for (const PricePoint& p : history)
        csv += p.date.toString(Qt::ISODate).toLatin1() + ",1,1,1," +
               QByteArray::number(p.close, 'g', 17) + ",1000\r\n";
    return csv;
}

} // namespace

// Shares one local server and one client across all slots. Request counts are checked only within
// a single test, because `init` clears them before each test.
class TestPriceChart : public QObject {
    Q_OBJECT

    TestHttpServer server_;
    // Configured once in `initTestCase`, and reused by every loading test.
    HttpClient client_;

    // Points both sources at the local server. The key is non-empty, because an empty AlphaVantage
    // key is refused before any request is sent, as `refusalsAreNotCached` shows.
    QuoteSourceConfig local(QuoteSourceKind kind = QuoteSourceKind::Stooq) {
        QuoteSourceConfig c;
        c.kind = kind;
        c.stooqUrl = server_.url(QStringLiteral("/q/l/"));
        c.alphaVantageUrl = server_.url(QStringLiteral("/query"));
        c.alphaVantageKey = QStringLiteral("KEY");
        return c;
    }

private slots:
    // Every later slot needs the server listening. The two-second timeout makes a request that
    // gets no answer fail the test instead of hanging it.
    void initTestCase() {
        QVERIFY(server_.listen());
        client_.setTimeout(std::chrono::milliseconds(2000));
    }

    // QtTest calls `init` before each test function, so `server_.requests()` counts start from
    // zero in every test.
    void init() { server_.clearRequests(); }

    void requests_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stooqUrl");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("url");
        const int stooq = int(QuoteSourceKind::Stooq);
        const int av = int(QuoteSourceKind::AlphaVantage);
        // Most rows use the default Stooq setting, so they check only how the symbol and source
        // shape the URL.
        const QString def = QLatin1StringView(kDefaultStooqUrl);
        // The symbol is trimmed and lowercased, and ".us" is appended because it has no market
        // suffix.
        QTest::newRow("stooq") << stooq << def << " MSFT "
                               << "https://stooq.com/q/d/l/?s=msft.us&i=d";
        // The Classic source draws its charts from the Stooq history URL as well.
        QTest::newRow("classic uses stooq") << int(QuoteSourceKind::Classic) << def << "ibm"
                                            << "https://stooq.com/q/d/l/?s=ibm.us&i=d";
        QTest::newRow("market suffix kept") << stooq << def << "VOD.UK"
                                            << "https://stooq.com/q/d/l/?s=vod.uk&i=d";
        // An index symbol gets no ".us" suffix, and its caret is percent-encoded as %5E.
        QTest::newRow("index takes no suffix") << stooq << def << "^spx"
                                               << "https://stooq.com/q/d/l/?s=%5Espx&i=d";
        // Reserved characters in the symbol are percent-encoded, so it stays a single `s` value
        // and the fixed `i=d` is the only interval.
        QTest::newRow("symbol cannot change the request")
            << stooq << def << "a&i=w#x/../y"
            << "https://stooq.com/q/d/l/?s=a%26i%3Dw%23x%2F..%2Fy&i=d";
        // The host, port and path prefix of the setting are kept. Its own query is dropped, and
        // its "/q/l/" ending becomes "/q/d/l/".
        QTest::newRow("host and prefix of the setting")
            << stooq << "http://127.0.0.1:8080/mirror/q/l/?lang=en"
            << "msft"
            << "http://127.0.0.1:8080/mirror/q/d/l/?s=msft.us&i=d";
        // When the setting's path is not the expected quote path, only the scheme and host are
        // kept and the standard history path is used.
        QTest::newRow("setting of another path") << stooq << "https://quotes.example/light"
                                                 << "msft"
                                                 << "https://quotes.example/q/d/l/?s=msft.us&i=d";
        // The AlphaVantage URL ignores the Stooq setting and uppercases the symbol. The key
        // "K&Y=1" set in `requests` is encoded as K%26Y%3D1.
        QTest::newRow("alphavantage")
            << av << def << "brk.b"
            << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&symbol=BRK.B"
               "&outputsize=compact&apikey=K%26Y%3D1";
        // The symbol is uppercased and encoded, so its "&apikey=" text stays inside the symbol
        // value and the configured key remains the only apikey parameter.
        QTest::newRow("alphavantage symbol encoded")
            << av << def << "x&apikey=stolen"
            << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY"
               "&symbol=X%26APIKEY%3DSTOLEN&outputsize=compact&apikey=K%26Y%3D1";
    }

    void requests() {
        QFETCH(int, kind);
        QFETCH(QString, stooqUrl);
        QFETCH(QString, symbol);
        QFETCH(QString, url);
        QuoteSourceConfig config;
        config.kind = QuoteSourceKind(kind);
        config.stooqUrl = stooqUrl;
        // A key containing '&' and '=' shows that the key is encoded too, not just the symbol.
        config.alphaVantageKey = QStringLiteral("K&Y=1");
        QCOMPARE(priceHistoryUrl(config, symbol), url);
        // The benchmark is the ETF SPY for AlphaVantage and the index ^spx for every other source.
        QCOMPARE(benchmarkSymbol(config), config.kind == QuoteSourceKind::AlphaVantage
                                              ? QStringLiteral("SPY")
                                              : QStringLiteral("^spx"));
    }

    // Each row feeds one body to the reader for its source. An empty `points` means the reader
    // must throw, and `error` then only has to appear somewhere in the message.
    void readers_data() {
        QTest::addColumn<bool>("alphaVantage");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("points"); // empty: refused
        QTest::addColumn<QString>("error");
        // Trace: the blank line, "null", N/D, the short row, the bad date and the zero close on
        // 2026-12-11 are all dropped. The LF-only line is read like the CRLF ones, the repeated
        // 2026-12-10 keeps its later close of 192, and the result is sorted by date.
        QTest::newRow("stooq, unsorted, gaps and a repeated day")
            << false
            << "Date,Open,High,Low,Close,Volume\r\n"
               "2026-12-10,1,1,1,191.5,10\r\n"
               "\r\n"
               "2026-12-08,1,1,1,189.25,10\n"
               "2026-12-09,1,1,1,null,10\r\n"
               "2026-12-07,N/D,N/D,N/D,N/D,N/D\r\n"
               "2026-12-06,1,1,1\r\n"
               "not a date,1,1,1,5,10\r\n"
               "2026-12-11,1,1,1,0,10\r\n"
               "2026-12-10,1,1,1,192,10\r\n"
            << "2026-12-08=189.25|2026-12-10=192" << QString();
        // Stooq's "No data" answer becomes the generic no-history message.
        QTest::newRow("stooq unknown symbol")
            << false << "No data" << QString()
            << "The quote source has no price history for this symbol.";
        QTest::newRow("stooq header only")
            << false << "Date,Open,High,Low,Close,Volume\r\n"
            << QString() << "The quote source has no price history for this symbol.";
        // An unrecognised one-line body is passed on as the message itself.
        QTest::newRow("stooq refusal") << false << "Exceeded the daily hits limit\r\n"
                                       << QString() << "Exceeded the daily hits limit";
        // A body starting as HTML is recognised as a web page, not as CSV.
        QTest::newRow("stooq web page")
            << false << "<!DOCTYPE html><html><body>Checking your browser</body></html>"
            << QString() << "answered with a web page";
        // A body of only whitespace counts as empty.
        QTest::newRow("stooq empty") << false << " \r\n" << QString() << "empty answer";

        // The series keys are unordered JSON, yet the output comes sorted. The "None" close and
        // the non-date key are dropped.
        QTest::newRow("alphavantage")
            << true
            << "{\"Meta Data\": {\"2. Symbol\": \"MSFT\"}, \"Time Series (Daily)\": {"
               "\"2026-12-11\": {\"1. open\": \"1\", \"4. close\": \"448.1200\"},"
               "\"2026-12-09\": {\"1. open\": \"1\", \"4. close\": \"441.0000\"},"
               "\"2026-12-10\": {\"1. open\": \"1\", \"4. close\": \"None\"},"
               "\"garbage\": {\"4. close\": \"1\"}}}"
            << "2026-12-09=441|2026-12-11=448.12" << QString();
        // The text of each of the three top-level keys, "Error Message", "Note" and "Information",
        // becomes the error.
        QTest::newRow("alphavantage error")
            << true
            << R"({"Error Message": "Invalid API call. Please retry or visit the documentation."})"
            << QString() << "Invalid API call. Please retry or visit the documentation.";
        QTest::newRow("alphavantage note")
            << true << R"({"Note": "Our standard API rate limit is 25 requests per day."})"
            << QString() << "Our standard API rate limit is 25 requests per day.";
        QTest::newRow("alphavantage information")
            << true << R"({"Information": "This is a premium endpoint."})" << QString()
            << "This is a premium endpoint.";
        // An object without the daily series is a refusal, even when it holds no error key.
        QTest::newRow("alphavantage without series")
            << true << "{}" << QString()
            << "The quote source has no price history for this symbol.";
        QTest::newRow("alphavantage web page")
            << true << "<html>Bad gateway</html>" << QString() << "answered with a web page";
        // JSON that cannot be parsed yields an error that quotes the body.
        QTest::newRow("alphavantage unreadable") << true << "oops, {" << QString() << "oops, {";
    }

    void readers() {
        QFETCH(bool, alphaVantage);
        QFETCH(QString, body);
        QFETCH(QString, points);
        QFETCH(QString, error);
        try {
            const PriceHistory h =
                alphaVantage ? parseAlphaVantageHistory(body) : parseStooqHistory(body);
            // Reaching this line means the reader did not throw, which is correct only for rows
            // that expect points.
            QVERIFY2(error.isEmpty(), "no refusal");
            QCOMPARE(text(h), points);
        } catch (const PriceHistoryError& e) {
            // On a throw, the row must expect a refusal and the message must contain the expected
            // part. The actual text is printed on failure.
            QVERIFY2(!error.isEmpty() && e.text().contains(error), qPrintable(e.text()));
        }
    }

    // Worked sums for closes 1, 2, 3, 4, 10 with 3 days: (1+2+3)/3 = 2, (2+3+4)/3 = 3, (3+4+10)/3
    // = 5.666666667. With 5 days: 20/5 = 4. Each "-" is a point with fewer than `days` closes up
    // to it.
    void movingAverages_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("averages");
        // Closes 1, 2, 3, 4, 10.
        QTest::newRow("3 days") << 3 << "-|-|2|3|5.666666667";
        QTest::newRow("1 day") << 1 << "1|2|3|4|10";
        QTest::newRow("all 5") << 5 << "-|-|-|-|4";
        QTest::newRow("longer than the history") << 6 << "-|-|-|-|-";
    }

    void movingAverages() {
        QFETCH(int, days);
        QFETCH(QString, averages);
        const PriceHistory h = points({{"2026-01-05", 1},
                                       {"2026-01-06", 2},
                                       {"2026-01-07", 3},
                                       {"2026-01-08", 4},
                                       {"2026-01-09", 10}});
        QStringList out;
        // `movingAverage` gives one optional per point, so a missing value prints as "-" and the
        // joined string has one field per day.
        for (const auto& v : movingAverage(h, days))
            out << (v ? QString::number(*v, 'g', 10) : QStringLiteral("-"));
        QCOMPARE(out.join(u'|'), averages);
    }

    // One absurd close among ordinary ones must leave no trace in the averages after it.
    void movingAverageAfterAnOutlier() {
        // About 36 years of daily points, so the 200-day window slides across thousands of days
        // after the outlier.
        PriceHistory h = daily(QDate(1990, 1, 1), QDate(2026, 1, 1));
        for (qsizetype i = 0; i < h.size(); ++i)
            h[i].close = 1.0 + double(i % 13) / 7.0;
        // The outlier at index 100 is in the windows that end at indices 100 to 299, and in none
        // from 300 on.
        h[100].close = 1e15;
        const auto average = movingAverage(h, 200);
        // Days 101 to 300: 200 + (15 * 78 + 10 + 11 + 12 + 0 + 1) / 7 = 372, over 200 days.
        QCOMPARE(*average.at(300), 1.86);
        // At three far-apart indices, each average is checked against a fresh long double sum of
        // its own 200 closes.
        for (const qsizetype i : {qsizetype(300), qsizetype(5000), h.size() - 1}) {
            long double window = 0;
            for (qsizetype j = i - 199; j <= i; ++j)
                window += h.at(j).close;
            // QCOMPARE on doubles is a fuzzy compare, so rounding differences between the two
            // summations do not fail it.
            QCOMPARE(*average.at(i), double(window / 200));
        }
        // The window ending at 299 still holds the outlier, so its average is at least 1e15 / 200
        // = 5e12.
        QVERIFY(*average.at(299) > 1e9);
    }

    void rebasedToTheFirstCommonDay() {
        // The security's first day, 03-02, has no benchmark close, and the benchmark's last day,
        // 03-06, has no security close, so only 03-03 to 03-05 are common.
        const PriceHistory msft = points(
            {{"2026-03-02", 40}, {"2026-03-03", 50}, {"2026-03-04", 60}, {"2026-03-05", 45}});
        const PriceHistory spx = points(
            {{"2026-03-03", 200}, {"2026-03-04", 210}, {"2026-03-05", 190}, {"2026-03-06", 220}});
        const PriceChartData chart =
            priceChartData(QStringLiteral("msft"), ChartType::VsSp500, ChartPeriod::Max, msft, spx);
        // The symbol is uppercased in both the title and the line name.
        QCOMPARE(chart.title, QStringLiteral("MSFT, Max"));
        QCOMPARE(chart.valueTitle, QStringLiteral("Rebased to 100"));
        QCOMPARE(chart.lines.size(), 2);
        QCOMPARE(chart.lines[0].name, QStringLiteral("MSFT"));
        // Rebased at 03-03, where the close is 50: 60/50 × 100 = 120 and 45/50 × 100 = 90.
        QCOMPARE(text(chart.lines[0].points),
                 QStringLiteral("2026-03-03=100|2026-03-04=120|2026-03-05=90"));
        QCOMPARE(chart.lines[1].name, QStringLiteral("S&P 500"));
        // Rebased at 03-03, where the close is 200: 210 → 105 and 190 → 95.
        QCOMPARE(text(chart.lines[1].points),
                 QStringLiteral("2026-03-03=100|2026-03-04=105|2026-03-05=95"));
        QVERIFY(chart.note.isEmpty());

        // "1 Day" takes the latest two common days, rebased at the first of them.
        const PriceChartData two = priceChartData(QStringLiteral("msft"), ChartType::VsSp500,
                                                  ChartPeriod::OneDay, msft, spx);
        // Rebased at 03-04, where the close is 60: 45/60 × 100 = 75. For the benchmark, 190/210 ×
        // 100 = 90.47619048.
        QCOMPARE(text(two.lines[0].points), QStringLiteral("2026-03-04=100|2026-03-05=75"));
        QCOMPARE(text(two.lines[1].points),
                 QStringLiteral("2026-03-04=100|2026-03-05=90.47619048"));

        // Covers an empty benchmark and a benchmark whose only day, 03-09, is not in the
        // security's history. Both give one line of raw prices with a note.
        for (const PriceHistory& none : {PriceHistory{}, points({{"2026-03-09", 230}})}) {
            const PriceChartData alone = priceChartData(QStringLiteral("msft"), ChartType::VsSp500,
                                                        ChartPeriod::Max, msft, none);
            QCOMPARE(alone.valueTitle, QStringLiteral("Price"));
            QCOMPARE(alone.lines.size(), 1);
            QCOMPARE(text(alone.lines[0].points), text(msft));
            QVERIFY2(alone.note.contains(QStringLiteral("drawn alone")), qPrintable(alone.note));
        }
    }

    // Each row sets the period's first expected date and its point count, given that the history
    // ends on 2026-05-31.
    void periods_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("note"); // a part of it; empty: no note
        const QString intraday = QStringLiteral("Intraday prices are not offered");
        // The history runs every day from 2025-01-01 to 2026-05-31.
        QTest::newRow("3 Month from a month's end")
            << int(ChartPeriod::ThreeMonth) << "MSFT, 3 Month"
            << "2026-02-28" << 93 << QString();
        // 2025-05-31 to 2026-05-31 inclusive is 366 days.
        QTest::newRow("1 Year") << int(ChartPeriod::OneYear) << "MSFT, 1 Year"
                                << "2025-05-31" << 366 << QString();
        // Five years reaches before 2025-01-01, so all 516 points are drawn and the note says the
        // history begins late.
        QTest::newRow("5 Year beyond the history")
            << int(ChartPeriod::FiveYear) << "MSFT, 5 Year"
            << "2025-01-01" << 516 << "begin after the start of this period";
        QTest::newRow("Max") << int(ChartPeriod::Max) << "MSFT, Max"
                             << "2025-01-01" << 516 << QString();
        // With daily closes only, "1 Day" shows the last two closes and "5 Day" shows the last
        // five, each with the intraday note.
        QTest::newRow("1 Day") << int(ChartPeriod::OneDay) << "MSFT, 1 Day"
                               << "2026-05-30" << 2 << intraday;
        QTest::newRow("5 Day") << int(ChartPeriod::FiveDay) << "MSFT, 5 Day"
                               << "2026-05-27" << 5 << intraday;
    }

    void periods() {
        QFETCH(int, period);
        QFETCH(QString, title);
        QFETCH(QString, first);
        QFETCH(int, count);
        QFETCH(QString, note);
        // Basic type with an empty benchmark, so a single price line is expected.
        const PriceChartData chart =
            priceChartData(QStringLiteral("msft"), ChartType::Basic, ChartPeriod(period),
                           daily(QDate(2025, 1, 1), QDate(2026, 5, 31)), {});
        QCOMPARE(chart.title, title);
        QCOMPARE(chart.valueTitle, QStringLiteral("Price"));
        QCOMPARE(chart.lines.size(), 1);
        const auto& line = chart.lines[0].points;
        QCOMPARE(line.first().date.toString(Qt::ISODate), first);
        QCOMPARE(line.size(), count);
        // Every window ends at the last day of the history.
        QCOMPARE(line.last().date, QDate(2026, 5, 31));
        if (note.isEmpty())
            QCOMPARE(chart.note, QString());
        else
            QVERIFY2(chart.note.contains(note), qPrintable(chart.note));
    }

    void movingAverageLines() {
        // 300 days of closes 100, 101, ...: the 3-month window's first day already has both
        // averages, taken over the days before it.
        const PriceHistory h = daily(QDate(2026, 1, 1), QDate(2026, 1, 1).addDays(299));
        const PriceChartData chart = priceChartData(QStringLiteral("x"), ChartType::MovingAvg,
                                                    ChartPeriod::ThreeMonth, h, {});
        QCOMPARE(chart.lines.size(), 3);
        QCOMPARE(chart.lines[1].name, QStringLiteral("50-day average"));
        QCOMPARE(chart.lines[2].name, QStringLiteral("200-day average"));
        const PricePoint start = chart.lines[0].points.first();
        QCOMPARE(chart.lines[1].points.first().date, start.date);
        QCOMPARE(chart.lines[2].points.first().date, start.date);
        // A rising line by 1 a day: the average of the last n closes is the close (n-1)/2 back.
        QCOMPARE(chart.lines[1].points.first().close, start.close - 24.5);
        QCOMPARE(chart.lines[2].points.first().close, start.close - 99.5);
        // The average lines are cut to the same window as the price line.
        QCOMPARE(chart.lines[2].points.size(), chart.lines[0].points.size());
        QVERIFY(chart.note.isEmpty());

        // 60 days: the 50-day line from its 50th day, no 200-day line, and a note saying why.
        const PriceChartData shortChart =
            priceChartData(QStringLiteral("x"), ChartType::MovingAvg, ChartPeriod::Max,
                           daily(QDate(2026, 1, 1), QDate(2026, 3, 1)), {});
        QCOMPARE(shortChart.lines.size(), 2);
        QCOMPARE(shortChart.lines[1].points.size(), 11);
        QCOMPARE(shortChart.lines[1].points.first().date, QDate(2026, 2, 19));
        QCOMPARE(shortChart.note,
                 QStringLiteral("The price history is too short for the 200-day average."));

        // An empty history cannot be charted, so the call must throw.
        QVERIFY_THROWS_EXCEPTION(
            PriceHistoryError,
            priceChartData(QStringLiteral("x"), ChartType::Basic, ChartPeriod::Max, {}, {}));
    }

    void historyIsFetchedOnceADay() {
        QTemporaryDir dir;
        // The cache lives in the folder that `priceHistoryFolder` derives from the temporary
        // directory.
        PriceHistoryCache cache(priceHistoryFolder(dir.path()));
        const PriceHistory h = points({{"2026-12-10", 10.5}, {"2026-12-11", 1.0 / 3.0}});
        server_.serve(kHistoryPath, stooqCsv(h));
        const QuoteSourceConfig config = local();

        QCOMPARE(text(loadPriceHistory(client_, config, cache, QStringLiteral("MSFT"), kToday)),
                 text(h));
        QCOMPARE(server_.requests().size(), 1);
        // The symbol is sent lowercased with ".us", so "msft.us" below maps to the same request
        // symbol.
        QCOMPARE(server_.requests()[0].query, QStringLiteral("s=msft.us&i=d"));
        // The same day: from the file, every digit kept; the same request symbol shares it.
        const PriceHistory again =
            loadPriceHistory(client_, config, cache, QStringLiteral("msft.us"), kToday);
        QCOMPARE(again.last().close, 1.0 / 3.0);
        QCOMPARE(server_.requests().size(), 1);
        // Another source keeps its own entry.
        server_.serve(QStringLiteral("/query"),
                      "{\"Time Series (Daily)\": {\"2026-12-11\": {\"4. close\": \"7\"}}}");
        // A different source at the same symbol reaches the server again, which is the second
        // request.
        QCOMPARE(text(loadPriceHistory(client_, local(QuoteSourceKind::AlphaVantage), cache,
                                       QStringLiteral("MSFT"), kToday)),
                 QStringLiteral("2026-12-11=7"));
        QCOMPARE(server_.requests().size(), 2);
        // The next day fetches again.
        loadPriceHistory(client_, config, cache, QStringLiteral("MSFT"), kToday.addDays(1));
        QCOMPARE(server_.requests().size(), 3);

        // A damaged entry is fetched again and replaced.
        const QStringList files = QDir(priceHistoryFolder(dir.path())).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        for (const QString& name : files) {
            QFile f(QDir(priceHistoryFolder(dir.path())).filePath(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Cutting the last five bytes leaves each entry unreadable, so it must not count as
            // fresh.
            f.resize(f.size() - 5);
        }
        QVERIFY(!cache.fresh(config, QStringLiteral("MSFT"), kToday.addDays(1)));
        // The damaged entry is refetched as the fourth request, and storing it again makes it
        // fresh.
        loadPriceHistory(client_, config, cache, QStringLiteral("MSFT"), kToday.addDays(1));
        QCOMPARE(server_.requests().size(), 4);
        QVERIFY(cache.fresh(config, QStringLiteral("MSFT"), kToday.addDays(1)));
    }

    void refusalsAreNotCached() {
        QTemporaryDir dir;
        // Here the cache uses the temporary directory itself, so the check that it is empty covers
        // everything the cache could write.
        PriceHistoryCache cache(dir.path());
        server_.serve(kHistoryPath, "No data");
        // Both attempts reach the server, so a refusal is never stored as an answer.
        for (int i = 0; i < 2; ++i) {
            try {
                loadPriceHistory(client_, local(), cache, QStringLiteral("zzzz"), kToday);
                QFAIL("no refusal");
            } catch (const PriceHistoryError& e) {
                // The message names the symbol uppercased.
                QCOMPARE(e.text(),
                         QStringLiteral("The quote source has no price history for ZZZZ."));
            }
        }
        QCOMPARE(server_.requests().size(), 2);
        QVERIFY(QDir(dir.path()).isEmpty());

        // Refused before any request: no key, no symbol.
        QuoteSourceConfig noKey = local(QuoteSourceKind::AlphaVantage);
        // With the key cleared, the AlphaVantage request must be refused locally.
        noKey.alphaVantageKey.clear();
        QVERIFY_THROWS_EXCEPTION(PriceHistoryError, loadPriceHistory(client_, noKey, cache,
                                                                     QStringLiteral("X"), kToday));
        // A symbol of only whitespace is refused before a URL is built.
        QVERIFY_THROWS_EXCEPTION(PriceHistoryError, loadPriceHistory(client_, local(), cache,
                                                                     QStringLiteral(" "), kToday));
        QCOMPARE(server_.requests().size(), 2);
    }

    void symbolsStayInsideTheCacheFolder() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("history"));
        PriceHistoryCache cache(folder);
        const QuoteSourceConfig config = local();
        // Each symbol holds a path separator, a parent-directory name or an encoded separator,
        // except the last.
        const QStringList symbols = {QStringLiteral("../evil"), QStringLiteral("a/b"),
                                     QStringLiteral(".."), QStringLiteral("a%2Fb"),
                                     QStringLiteral("\xE4pfel")};
        for (int i = 0; i < symbols.size(); ++i)
            cache.store(config, symbols[i], kToday, points({{"2026-12-11", double(i + 1)}}));
        // Nothing may be written beside the cache folder, and nothing may be written inside it
        // except one plain file per symbol.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("history")});
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), symbols.size());
        QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
        for (int i = 0; i < symbols.size(); ++i) {
            const auto h = cache.fresh(config, symbols[i], kToday);
            QVERIFY(h);
            QCOMPARE(h->first().close, double(i + 1));
        }
    }

    void chartDrawnFromTheServersHistory() {
        QTemporaryDir dir;
        PriceHistoryCache cache(dir.path());
        const QuoteSourceConfig config = local();
        const PriceHistory msft = points({{"2026-12-09", 40}, {"2026-12-10", 50}});
        const PriceHistory spx = points({{"2026-12-09", 200}, {"2026-12-10", 220}});
        server_.serve(kHistoryPath, stooqCsv(msft));
        // The benchmark is cached in advance, so only the security's history should be requested.
        cache.store(config, benchmarkSymbol(config), kToday, spx);

        const PriceChartData chart =
            requestPriceChart(client_, config, cache, QStringLiteral("msft"), ChartType::VsSp500,
                              ChartPeriod::OneYear, kToday);
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(chart.title, QStringLiteral("MSFT, 1 Year"));
        // 50/40 × 100 = 125 for the security, and 220/200 × 100 = 110 for the benchmark.
        QCOMPARE(text(chart.lines[0].points), QStringLiteral("2026-12-09=100|2026-12-10=125"));
        QCOMPARE(text(chart.lines[1].points), QStringLiteral("2026-12-09=100|2026-12-10=110"));

        // The index unknown to the source: the security alone, with the source's word on why.
        QTemporaryDir other;
        // A new cache that holds only the security, so the benchmark must be requested and gets
        // "No data".
        PriceHistoryCache fresh(other.path());
        fresh.store(config, QStringLiteral("msft"), kToday, msft);
        server_.serve(kHistoryPath, "No data");
        const PriceChartData alone =
            requestPriceChart(client_, config, fresh, QStringLiteral("msft"), ChartType::VsSp500,
                              ChartPeriod::FiveDay, kToday);
        QCOMPARE(server_.requests().size(), 2);
        // The second request is the encoded ^spx index, which confirms the benchmark was the one
        // fetched.
        QCOMPARE(server_.requests()[1].query, QStringLiteral("s=%5Espx&i=d"));
        QCOMPARE(alone.lines.size(), 1);
        QCOMPARE(text(alone.lines[0].points), text(msft));
        // The note combines the five-day intraday remark with the benchmark's failure reason,
        // which carries the uppercased symbol.
        QVERIFY2(alone.note.contains(QStringLiteral("Intraday prices")), qPrintable(alone.note));
        QVERIFY2(alone.note.contains(QStringLiteral(
                     "The S&P 500 could not be loaded (The quote source has no price history "
                     "for ^SPX.)")),
                 qPrintable(alone.note));

        // The symbol itself unknown: the source's message, no chart.
        try {
            // With no cached entry, "zzzz" is fetched, and the source's refusal propagates as the
            // exception.
            requestPriceChart(client_, config, fresh, QStringLiteral("zzzz"), ChartType::Basic,
                              ChartPeriod::Max, kToday);
            QFAIL("no refusal");
        } catch (const PriceHistoryError& e) {
            QCOMPARE(e.text(), QStringLiteral("The quote source has no price history for ZZZZ."));
        }
    }
};

// Runs the tests with a QCoreApplication, which is enough for the HTTP client and the local
// server.
QTEST_GUILESS_MAIN(TestPriceChart)
#include "test_price_chart.moc"
