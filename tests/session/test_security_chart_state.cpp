// The security chart window's state: opening on a grid row, the layout switch, the small
// layout's buttons, following another row, the symbol field, and what a drawn chart is asked for.
#include "app/session/SecurityChartState.h"

#include <QtTest>

using namespace holdfolio;

namespace {
// Tests SecurityChartState, which is built from the parsed shipped quote-service settings, through
// the calls a chart window makes. These are opening, switching layout, choosing a type, period or
// small button, following a grid row, and typing a symbol. Each call that asks for a chart returns
// a SecurityChartRequest with a URL, lower-case symbol, type and period. The state separately
// keeps the list indices, heading, layout link caption and checked small button. URLs are compared
// against two fixed prefixes, so each test pins the exact path a choice produces.
const QString kChart = QStringLiteral("http://chart.finance.yahoo.com/c");
const QString kImage = QStringLiteral("http://ichart.finance.yahoo.com");
} // namespace

class TestSecurityChartState : public QObject {
    Q_OBJECT

    static SecurityChartState fresh() {
        // Each test builds its own state from the shipped settings text, so choices made in one
        // test do not carry over.
        return SecurityChartState(parseQuoteServiceSettings(shippedQuoteServiceText()));
    }

private slots:
    void openingOnMsftEndsSmallOnTheYearPicture() {
        SecurityChartState s = fresh();
        QCOMPARE(s.layoutLink(), QStringLiteral("Click for Small"));
        // Opening makes two requests, both for the small one-year picture, and switches the window
        // to the Small layout.
        const QList<SecurityChartRequest> made = s.openChart(QStringLiteral("MSFT"));
        QCOMPARE(made.size(), 2);
        QCOMPARE(s.layout(), ChartLayout::Small);
        QCOMPARE(s.layoutLink(), QStringLiteral("Click for Large"));
        QCOMPARE(s.heading(), QStringLiteral("MSFT Chart Information"));
        QCOMPARE(s.symbol(), QStringLiteral("msft"));
        for (const SecurityChartRequest& r : made) {
            QCOMPARE(r.url, kChart + "/0b/m/msft.gif");
            QCOMPARE(r.symbol, QStringLiteral("msft"));
            // The small year picture has no type: a drawn chart shows the price.
            QCOMPARE(r.type, ChartType::Basic);
            QCOMPARE(r.period, ChartPeriod::OneYear);
        }
        // The period and type lists still show "1 Year" and "vs S&P 500" even though the request
        // carries Basic. In the small layout, the list selection and the request type are
        // separate.
        QCOMPARE(chartPeriods().at(s.period()), QStringLiteral("1 Year"));
        QCOMPARE(chartTypes().at(s.type()), QStringLiteral("vs S&P 500"));
        QCOMPARE(s.checkedSmallButton(), kSmallButtonOneYear);
    }

    void theGridSymbolIsTrimmedForTheRequestOnly() {
        SecurityChartState s = fresh();
        // The heading keeps the text exactly as given, blanks and case included. Only the symbol
        // is trimmed and lowered.
        s.openChart(QStringLiteral(" Ibm "));
        QCOMPARE(s.symbol(), QStringLiteral("ibm"));
        QCOMPARE(s.heading(), QStringLiteral(" Ibm  Chart Information"));
    }

    void largeLayoutComesBackOnThreeMonthsWithTheType() {
        SecurityChartState s = fresh();
        s.openChart(QStringLiteral("MSFT"));
        // Switching to Large moves the period to three months and takes the request type from the
        // type list.
        SecurityChartRequest r = s.toggleLayout();
        QCOMPARE(s.layout(), ChartLayout::Large);
        QCOMPARE(s.layoutLink(), QStringLiteral("Click for Small"));
        QCOMPARE(s.period(), kChartPeriodThreeMonth);
        QCOMPARE(r.url, kChart + "/3m/m/msft.gif");
        QCOMPARE(r.type, ChartType::VsSp500);
        QCOMPARE(r.period, ChartPeriod::ThreeMonth);
        r = s.chooseType(2);
        QCOMPARE(r.url, kChart + "/3mm/m/msft.gif");
        QCOMPARE(r.type, ChartType::MovingAvg);
        // Period 0 gives a picture under the image prefix with type Basic, while the type list
        // stays on index 2.
        r = s.choosePeriod(0);
        QCOMPARE(r.url, kImage + "/b?s=msft");
        QCOMPARE(r.type, ChartType::Basic); // the day's picture has no type
        QCOMPARE(r.period, ChartPeriod::OneDay);
        QCOMPARE(s.type(), 2);
        r = s.choosePeriod(5);
        QCOMPARE(r.url, kChart + "/mym/m/msft.gif");
        QCOMPARE(s.period(), 5); // the large layout keeps a longer period as chosen
    }

    void smallButtonsChooseTheirPeriods_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("period");
        // Buttons 0 and 1 map to periods 0 and 1, but button 2 maps to period 3. The small buttons
        // are therefore not the same as the period list indices.
        QTest::newRow("1 Day") << 0 << kImage + "/t?s=msft" << 0;
        QTest::newRow("5 Day") << 1 << kImage + "/v?s=msft" << 1;
        QTest::newRow("1 Year") << 2 << kChart + "/0b/m/msft.gif" << 3;
    }
    void smallButtonsChooseTheirPeriods() {
        QFETCH(int, button);
        QFETCH(QString, url);
        QFETCH(int, period);
        SecurityChartState s = fresh();
        s.openChart(QStringLiteral("MSFT"));
        const SecurityChartRequest r = s.chooseSmallButton(button);
        QCOMPARE(r.url, url);
        QCOMPARE(s.period(), period);
        QCOMPARE(int(r.period), period);
        QCOMPARE(s.checkedSmallButton(), button);
    }

    // The small layout asks again with the checked button's period, and the lists show what
    // they showed before.
    void followingARowInTheSmallLayout() {
        SecurityChartState s = fresh();
        s.openChart(QStringLiteral("MSFT"));
        s.chooseSmallButton(1);
        s.toggleLayout();
        // Back in Small, the period list shows the one-year entry while button 5 Day stays
        // checked. Following a row then asks with the button's period.
        s.toggleLayout(); // small again, the period list on "1 Year", button "5 Day" checked
        QCOMPARE(s.period(), kChartPeriodOneYear);
        const SecurityChartRequest r = s.followGridSymbol(QStringLiteral("IBM"));
        QCOMPARE(r.url, kImage + "/v?s=ibm");
        QCOMPARE(r.period, ChartPeriod::FiveDay);
        QCOMPARE(s.heading(), QStringLiteral("IBM Chart Information"));
        QCOMPARE(s.period(), kChartPeriodOneYear);
        QCOMPARE(s.type(), kChartTypeVsSp500);
    }

    void followingARowInTheLargeLayout() {
        SecurityChartState s = fresh();
        s.openChart(QStringLiteral("MSFT"));
        s.toggleLayout();
        s.chooseType(2);
        s.choosePeriod(4);
        const SecurityChartRequest r = s.followGridSymbol(QStringLiteral("IBM"));
        // In Large, following a row keeps the chosen type and period and only swaps in the new
        // symbol.
        QCOMPARE(r.url, kChart + "/5ym/i/ibm.gif");
        QCOMPARE(r.type, ChartType::MovingAvg);
        QCOMPARE(r.period, ChartPeriod::FiveYear);
        QCOMPARE(s.period(), 4);
        QCOMPARE(s.type(), 2);
    }

    void typingASymbolAndEnter() {
        SecurityChartState s = fresh();
        s.openChart(QStringLiteral("MSFT"));
        // The heading follows each typed text straight away. requestChart then asks for the
        // lower-case symbol and makes it the state's symbol.
        s.symbolTyped(QStringLiteral("I"));
        QCOMPARE(s.heading(), QStringLiteral("I Chart Information"));
        s.symbolTyped(QStringLiteral("IBM"));
        QCOMPARE(s.heading(), QStringLiteral("IBM Chart Information"));
        const SecurityChartRequest r = s.requestChart();
        QCOMPARE(r.symbol, QStringLiteral("ibm"));
        QCOMPARE(s.symbol(), QStringLiteral("ibm"));
        QCOMPARE(r.url, kChart + "/0b/i/ibm.gif");
        QCOMPARE(s.heading(), QStringLiteral("IBM Chart Information"));
    }

    void noPeriodSelectedKeepsTheUrl() {
        SecurityChartState s = fresh();
        s.openChart(QStringLiteral("MSFT"));
        s.symbolTyped(QStringLiteral("ibm"));
        // -1 means no period is selected. The request is marked as unselected and keeps the
        // previous URL, still for MSFT even though ibm was typed.
        const SecurityChartRequest r = s.choosePeriod(-1);
        QVERIFY(!r.periodSelected);
        QCOMPARE(r.url, kChart + "/0b/m/msft.gif");
        QCOMPARE(s.url(), r.url);
    }

    void closeOrCancel() {
        SecurityChartState s = fresh();
        // Close is shown unless the state is busy, and it returns once busy is cleared.
        QVERIFY(s.closeVisible());
        s.setBusy(true);
        QVERIFY(!s.closeVisible());
        s.setBusy(false);
        QVERIFY(s.closeVisible());
    }

    void sourceCaptions() {
        // The picture caption is checked for one quote kind, and the drawn caption changes with
        // the quote source kind.
        QCOMPARE(chartSourceCaption(ChartSource::Picture, QuoteSourceKind::AlphaVantage),
                 QStringLiteral("Yahoo"));
        QCOMPARE(chartSourceCaption(ChartSource::Drawn, QuoteSourceKind::Classic),
                 QStringLiteral("Stooq"));
        QCOMPARE(chartSourceCaption(ChartSource::Drawn, QuoteSourceKind::AlphaVantage),
                 QStringLiteral("Alpha Vantage"));
    }
};

QTEST_GUILESS_MAIN(TestSecurityChartState)
#include "test_security_chart_state.moc"
