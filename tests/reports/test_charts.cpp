// The allocation charts' data, on the hand-worked sample account and a few small ones.
#include "ReportFixture.h"

#include "app/reports/ChartData.h"
#include "app/session/GraphsPageState.h"
#include "app/valuation/Holdings.h"

#include <QSignalSpy>
#include <QTest>

using namespace holdfolio;
using namespace holdfolio::reports;
using namespace holdfolio::test;

namespace {

using Points = QList<QPair<QString, double>>;

// Keeps only label and value, so whole lists can be compared with QCOMPARE.
Points pairs(const QList<ChartPoint>& points) {
    Points out;
    for (const ChartPoint& p : points)
        out.push_back({p.label, p.value});
    return out;
}

// Rebuilds the holdings before reading the chart, so the chart reflects every row the fixture
// wrote.
ChartData rebuiltChart(ValuationFixture& f, int kind) {
    valuation::rebuildHoldings(f.db());
    return chartData(f.db(), kind);
}

// The column name is spliced into the SQL, while the value and the security are bound parameters.
void setCard(ValuationFixture& f, const QString& security, const QString& column,
             const QString& value) {
    Statement(f.db(), QStringLiteral("UPDATE info SET %1 = ?1 WHERE SECURITY = ?2").arg(column))
        .bindAll({value, security})
        .run();
}

} // namespace

// Lets ChartSeries be used as a QTest data column.
Q_DECLARE_METATYPE(ChartSeries)

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void kindsOfTheSampleAccount_data();
    void kindsOfTheSampleAccount();
    void pieWithoutHoldingsIsCash();
    void pieLeavesOutWhatIsBelowZero();
    void emptyAccountHasNoData_data();
    void emptyAccountHasNoData();
    void smallestGroupedAsOther();
    void kindFromText_data();
    void kindFromText();
    void rotationTurnsFiveDegreesABeat();
    void rotationStopRules();
};

// Each row gives a chart kind with its expected title, series shape and points, in order.
void TestCharts::kindsOfTheSampleAccount_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<ChartSeries>("series");
    QTest::addColumn<Points>("points");
    // Holdings: ACME 90 × 12, BETA 10 × 20, SHRT 20 × 8 short (value counted positive), BOND
    // 5 × 100 of type "Bond". Cash 9,043 as the reports work it out; the Gamma withdrawal of
    // 300 takes 300 more.
    QTest::newRow("0 assets %") << 0 << "Portfolio Assets Allocation" << ChartSeries::Pie
                                << Points{{"Bond", 500}, {"Stock", 1440}, {"Cash", 8243}};
    // Kinds 0 and 1 share the same points. The 8,243 of cash is 9,043 less the 300 withdrawal and
    // the 500 paid for the bond, and Stock's 1,440 is 1,080 + 200 + 160.
    QTest::newRow("1 assets $") << 1 << "Portfolio Assets Allocation" << ChartSeries::VerticalBar
                                << Points{{"Bond", 500}, {"Stock", 1440}, {"Cash", 8243}};
    // Only the Stock-type securities appear, each by value: 90 × 12, 10 × 20 and 20 × 8. BOND is
    // left out.
    QTest::newRow("2 stocks only") << 2 << "Stock Assets" << ChartSeries::VerticalBar
                                   << Points{{"ACME", 1080}, {"BETA", 200}, {"SHRT", 160}};
    // NET with its signs: the cash rows without a firm, Alpha's and Beta's trades, and a firm
    // whose only row is a withdrawal.
    QTest::newRow("3 firm NET") << 3 << "Firm Assets" << ChartSeries::VerticalBar
                                << Points{{"(none)", 9920},
                                          {"Alpha", 1762 + 500},
                                          {"Beta", 915},
                                          {"Gamma", -300}};
    // COMMISSION already holds the 2 of other fees of Alpha's second buy.
    QTest::newRow("4 commissions")
        << 4 << "Brokerage Commission Breakdown" << ChartSeries::VerticalBar
        << Points{{"(none)", 0}, {"Alpha", 32}, {"Beta", 15}, {"Gamma", 0}};
    // The bond's exchange was cleared, so its 500 falls under (none), while the three stocks share
    // one exchange and make 1,440.
    QTest::newRow("5 exchange") << 5 << "Exchange Assets Breakdown" << ChartSeries::HorizontalBar
                                << Points{{"(none)", 500}, {"NYSE", 1440}};
    // Only the bond has an industry set, so the three stocks' 1,440 sits under (none).
    QTest::newRow("6 industry") << 6 << "Industry Breakdown" << ChartSeries::HorizontalBar
                                << Points{{"(none)", 1440}, {"Utilities", 500}};
    // Buy is 1,010 + 205 + 562 = 1,777, plus the bond's 500. Withdrawal is −100 − 300 = −400.
    QTest::newRow("7 category NET")
        << 7 << "Transaction History Category" << ChartSeries::VerticalBar
        << Points{{"Buy", 1777 + 500}, {"Cash-Div", 15}, {"Deposit", 10000},  {"Interest", 5},
                  {"Sell", 710},       {"Short", 190},   {"Withdrawal", -400}};
    // ACME 1,080 − (1,010 + 562 − 628.80); BETA 200 − 205; SHRT short 190 − 160.
    QTest::newRow("8 gain/loss") << 8 << "Gain/Loss" << ChartSeries::VerticalBar
                                 << Points{{"ACME", 1080 - 943.2},
                                           {"BETA", -5},
                                           {"BOND", 0},
                                           {"SHRT", 30}};
}

// Adds a Bond card at 100 to the sample account, with no exchange but with an industry, and sets
// the stocks' exchange. It then buys five bonds, books a withdrawal under its own firm and checks
// each kind against the table.
void TestCharts::kindsOfTheSampleAccount() {
    QFETCH(int, kind);
    ValuationFixture f;
    fillSampleAccount(f);
    f.card(QStringLiteral("BOND"), 100);
    setCard(f, QStringLiteral("BOND"), QStringLiteral("XTYPE"), QStringLiteral("Bond"));
    setCard(f, QStringLiteral("BOND"), QStringLiteral("EXCHANGE"), QString());
    setCard(f, QStringLiteral("BOND"), QStringLiteral("INDUSTRY"), QStringLiteral("Utilities"));
    for (const char* s : {"ACME", "BETA", "SHRT"})
        setCard(f, QLatin1StringView(s), QStringLiteral("EXCHANGE"), QStringLiteral("NYSE"));
    trade(f, "Buy", "BOND", "2003-09-01", 5, 100, 0, 0, 500, 0, "Alpha");
    f.cash(QStringLiteral("Withdrawal"), QStringLiteral("2003-10-01"), -300,
           QStringLiteral("Cash Trans"), QStringLiteral("Gamma"));

    const ChartData data = rebuiltChart(f, kind);
    QCOMPARE(data.kind, kind);
    QTEST(data.title, "title");
    QTEST(data.series, "series");
    const Points actual = pairs(data.points);
    QFETCH(Points, points);
    // Pairs are compared one at a time, so a failure names the label or value that differs.
    QCOMPARE(actual.size(), points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        QCOMPARE(actual.at(i).first, points.at(i).first);
        QCOMPARE(actual.at(i).second, points.at(i).second);
    }
    // Cash stays above zero here, so nothing is left out and no note is given.
    QVERIFY(data.leftOut.isEmpty());
    QVERIFY(data.note().isEmpty());
    QVERIFY(!data.empty());
}

// An account with 2,500 of cash and no trades gives a single Cash point on both the pie and its
// bar form.
void TestCharts::pieWithoutHoldingsIsCash() {
    ValuationFixture f(2500);
    for (int kind : {0, 1}) {
        const ChartData data = rebuiltChart(f, kind);
        QCOMPARE(pairs(data.points), (Points{{"Cash", 2500}}));
    }
}

void TestCharts::pieLeavesOutWhatIsBelowZero() {
    // Bought on margin: the cash balance is below zero.
    ValuationFixture f;
    f.card(QStringLiteral("ACME"), 12);
    trade(f, "Buy", "ACME", "2003-01-10", 100, 10, 0, 0, 1000);
    // Paying 1,000 with no deposit leaves cash at −1,000, against 100 × 12 = 1,200 of stock. The
    // pie keeps only the positive point and lists the other in leftOut.
    const ChartData pie = rebuiltChart(f, 0);
    QCOMPARE(pairs(pie.points), (Points{{"Stock", 1200}}));
    QCOMPARE(pairs(pie.leftOut), (Points{{"Cash", -1000}}));
    // The note shows the amount left out in parentheses, with a thousands separator.
    QCOMPARE(pie.note(), QStringLiteral("Below zero, not in the pie: Cash (1,000.00)"));
    // The bars show it below the axis.
    QCOMPARE(pairs(chartData(f.db(), 1).points), (Points{{"Stock", 1200}, {"Cash", -1000}}));
}

void TestCharts::emptyAccountHasNoData_data() {
    QTest::addColumn<int>("kind");
    // One data row per kind, from 0 to kChartKinds − 1.
    for (int kind = 0; kind < kChartKinds; ++kind)
        QTest::addRow("%d", kind) << kind;
}

void TestCharts::emptyAccountHasNoData() {
    QFETCH(int, kind);
    ValuationFixture f;
    // With no rows at all, every kind reports empty.
    QVERIFY(rebuiltChart(f, kind).empty());
}

// Thirty points S1 to S30, valued 1 to 30, with S1 set to −100, are cut down to ten.
void TestCharts::smallestGroupedAsOther() {
    QList<ChartPoint> points;
    for (int i = 1; i <= 30; ++i)
        points.push_back({QStringLiteral("S%1").arg(i), double(i)});
    points[0].value = -100; // large by size, though below zero
    // Ranked by size, S1 (100) and S23 to S30 stay as nine points in their input order. S2 to S22
    // fold into Other: 1 + … + 22 − 1 = 252.
    const QList<ChartPoint> grouped = groupSmallest(points, 10);
    QCOMPARE(grouped.size(), 10);
    QCOMPARE(grouped.first().label, QStringLiteral("S1"));
    QCOMPARE(grouped.at(1).label, QStringLiteral("S23"));
    QCOMPARE(grouped.last().label, QStringLiteral("Other"));
    QCOMPARE(grouped.last().value, 22.0 * 23 / 2 - 1); // S2 .. S22
    double total = 0;
    for (const ChartPoint& p : grouped)
        total += p.value;
    // Grouping keeps the total: 465 − 1 − 100 = 364.
    QCOMPARE(total, 30.0 * 31 / 2 - 1 - 100);
    // Ten points against a limit of ten still come back as ten.
    QCOMPARE(groupSmallest(points.mid(0, 10), 10).size(), 10);
}

void TestCharts::kindFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // A number, an item's text or a looser text each find a kind; an out-of-range number or an
    // unknown text gives −1.
    QTest::newRow("number") << "3" << 3;
    QTest::newRow("item text") << "Gain/Loss $" << 8;
    QTest::newRow("loose") << "firm-commissions" << 4;
    QTest::newRow("out of range") << "9" << -1;
    QTest::newRow("unknown") << "pie" << -1;
}

void TestCharts::kindFromText() {
    QFETCH(QString, text);
    QTEST(chartKindFromText(text), "kind");
}

// Each tick turns the chart 5 degrees and emits angleChanged once. 73 ticks reach 365, which wraps
// to 5, and the 72nd emission is 360 wrapped to 0.
void TestCharts::rotationTurnsFiveDegreesABeat() {
    GraphsPageState state;
    QSignalSpy angles(&state, &GraphsPageState::angleChanged);
    state.setAnimate(true);
    QVERIFY(state.animating());
    for (int i = 0; i < 73; ++i)
        state.tick();
    // A whole turn comes back to the start.
    QCOMPARE(state.angle(), 5);
    QCOMPARE(angles.size(), 73);
    QCOMPARE(angles.at(71).at(0).toInt(), 0);
}

// Only the pie turns. Selecting a bar kind stops the rotation and disallows it, and
// setAnimate(true) is ignored until the pie is selected again.
void TestCharts::rotationStopRules() {
    GraphsPageState state;
    QSignalSpy animate(&state, &GraphsPageState::animateChanged);
    state.setAnimate(true);
    // Drawing the pie again keeps it turning.
    state.selectKind(0);
    QVERIFY(state.animating());
    state.selectKind(2);
    QVERIFY(!state.animating());
    QVERIFY(!state.animateAllowed());
    // animateChanged has fired only for the start and the stop; selecting the pie again did not
    // fire it.
    QCOMPARE(animate.size(), 2);
    QCOMPARE(animate.last().at(0).toBool(), false);
    // Not while a bar chart is shown.
    state.setAnimate(true);
    QVERIFY(!state.animating());
    state.selectKind(0);
    QVERIFY(state.animateAllowed());
    state.setAnimate(true);
    QVERIFY(state.animating());
    state.leave();
    QVERIFY(!state.animating());
    // Four emissions in all: on, off at the bar kind, on again, and off at leave. The refused
    // setAnimate emitted nothing.
    QCOMPARE(animate.size(), 4);
}

QTEST_GUILESS_MAIN(TestCharts)
#include "test_charts.moc"
