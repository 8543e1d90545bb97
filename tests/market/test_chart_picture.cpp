// Chart picture URLs from the shipped quote-service settings: every layout and period, the type
// suffixes, the period kept when none is selected, and symbols that could bend the request.
#include "app/market/ChartPicture.h"
#include "app/market/QuoteServiceSettings.h"

#include <QtTest>

using namespace holdfolio;

// The shipped settings are parsed once for the whole class. Every URL case reads its parts from
// them, except the case that builds its own settings block.
class TestChartPicture : public QObject {
    Q_OBJECT

    const QuoteServiceSettings shipped_ = parseQuoteServiceSettings(shippedQuoteServiceText());

private slots:
    void urls_data() {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("url");
        // The 1 Day and 5 Day periods use the first base, with the symbol as a query value. The
        // longer periods use the second base, with a path.
        const QString image = QStringLiteral("http://ichart.finance.yahoo.com");
        const QString chart = QStringLiteral("http://chart.finance.yahoo.com/c");
        // In the path form the period code and type suffix come first, then the symbol's first
        // character as a folder, then the lower-case symbol with ".gif". For example, large,
        // period 3, type 2, "msft" gives "/1ym/m/msft.gif".
        QTest::newRow("large 1 Year Moving Avg")
            << true << 3 << 2 << "msft" << chart + "/1ym/m/msft.gif";
        QTest::newRow("large 3 Month Basic")
            << true << 2 << 0 << "msft" << chart + "/3m/m/msft.gif";
        QTest::newRow("large 3 Month vs S&P 500 equals Basic")
            << true << 2 << 1 << "msft" << chart + "/3m/m/msft.gif";
        QTest::newRow("large 5 Year") << true << 4 << 2 << "ibm" << chart + "/5ym/i/ibm.gif";
        QTest::newRow("large Max") << true << 5 << 0 << "ibm" << chart + "/my/i/ibm.gif";
        QTest::newRow("large 1 Day ignores the type")
            << true << 0 << 2 << "msft" << image + "/b?s=msft";
        QTest::newRow("large 5 Day") << true << 1 << 1 << "msft" << image + "/w?s=msft";
        QTest::newRow("small 1 Day") << false << 0 << 1 << "msft" << image + "/t?s=msft";
        QTest::newRow("small 5 Day") << false << 1 << 1 << "msft" << image + "/v?s=msft";
        // In the small layout, periods 2 to 5 all give the same one-year picture with no type
        // suffix.
        QTest::newRow("small 3 Month is the year's picture")
            << false << 2 << 1 << "msft" << chart + "/0b/m/msft.gif";
        QTest::newRow("small Max, Moving Avg has no suffix")
            << false << 5 << 2 << "msft" << chart + "/0b/m/msft.gif";
        QTest::newRow("symbol taken in lower case")
            << true << 3 << 0 << "MSFT" << chart + "/1y/m/msft.gif";
        QTest::newRow("no type selected") << true << 3 << -1 << "msft" << chart + "/1y/m/msft.gif";
        QTest::newRow("dotted symbol") << true << 3 << 0 << "brk.b" << chart + "/1y/b/brk.b.gif";
        // The symbol is percent-encoded, so "&", "=" and spaces stay inside the s value.
        QTest::newRow("a symbol cannot add to the query")
            << true << 0 << 0 << "a&s=x y" << image + "/b?s=a%26s%3Dx%20y";
        // Slashes are encoded as well, and the folder character here is the leading ".".
        QTest::newRow("a symbol cannot climb the path")
            << false << 3 << 0 << "../x" << chart + "/0b/./..%2Fx.gif";
        // An empty symbol still produces a URL, with an empty folder and an empty file name.
        QTest::newRow("empty symbol") << false << 3 << 0 << "" << chart + "/0b//.gif";
    }
    void urls() {
        QFETCH(bool, large);
        QFETCH(int, period);
        QFETCH(int, type);
        QFETCH(QString, symbol);
        QFETCH(QString, url);
        const std::optional<QString> made = chartPictureUrl(
            shipped_, large ? ChartLayout::Large : ChartLayout::Small, period, type, symbol);
        // Every row above expects a URL, so an empty optional fails here before the comparison
        // dereferences it.
        QVERIFY(made);
        QCOMPARE(*made, url);
    }

    void noPeriodSelectedMakesNoUrl() {
        // Periods run from 0 to 5, so -1 (none selected) and 6 fall outside and give no URL.
        for (int period : {-1, 6})
            QVERIFY(!chartPictureUrl(shipped_, ChartLayout::Large, period, 0, QStringLiteral("x")));
    }

    // The small layout's periods 2 to 5 become 3, the one-year period. Periods 0 and 1, every
    // large layout and -1 pass through unchanged.
    void smallLongerPeriodsAreShownAsOneYear_data() {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("after");
        QTest::newRow("small 1 Day") << false << 0 << 0;
        QTest::newRow("small 5 Day") << false << 1 << 1;
        QTest::newRow("small 3 Month") << false << 2 << 3;
        QTest::newRow("small Max") << false << 5 << 3;
        QTest::newRow("large Max") << true << 5 << 5;
        QTest::newRow("none selected") << false << -1 << -1;
    }
    void smallLongerPeriodsAreShownAsOneYear() {
        QFETCH(bool, large);
        QFETCH(int, period);
        QFETCH(int, after);
        QCOMPARE(periodAfterRequest(large ? ChartLayout::Large : ChartLayout::Small, period),
                 after);
    }

    // The URL parts come from the settings block, so a block pointing elsewhere is followed.
    void partsComeFromTheSettingsLines() {
        QStringList lines(QuoteServiceSettings::kLineCount);
        for (int n = 17; n <= 28; ++n)
            lines[n] = QStringLiteral("<%1>").arg(n);
        const QuoteServiceSettings s = parseQuoteServiceSettings(lines.join(u'\n'));
        QCOMPARE(*chartPictureUrl(s, ChartLayout::Large, 5, 2, QStringLiteral("x")),
                 QStringLiteral("<25><19>/x/x.gif"));
        QCOMPARE(*chartPictureUrl(s, ChartLayout::Large, 1, 2, QStringLiteral("x")),
                 QStringLiteral("<21>x"));
        QCOMPARE(*chartPictureUrl(s, ChartLayout::Small, 4, 2, QStringLiteral("x")),
                 QStringLiteral("<28>x/x.gif"));
    }

    void sourceNames() {
        // An empty or unknown name falls back to Drawn, and each source's own name reads back to
        // the same source.
        QCOMPARE(chartSourceFromName(QString()), ChartSource::Drawn);
        QCOMPARE(chartSourceFromName(QStringLiteral("nonsense")), ChartSource::Drawn);
        for (ChartSource s : {ChartSource::Drawn, ChartSource::Picture})
            QCOMPARE(chartSourceFromName(chartSourceName(s)), s);
    }
};

QTEST_GUILESS_MAIN(TestChartPicture)
#include "test_chart_picture.moc"
