/*
 * Exercises the valuation builds of an investment account: the holdings rebuild, the account cash
 * and value totals, position summaries, open and closed marks, average-cost restatement of sales,
 * FIFO lot matching across splits, annualised rates of return, and the command-line tool's printed
 * tables. Each test fills a fresh ValuationFixture, either through its entry helpers (card, buy,
 * sell, cash, row) or through the play script interpreter, then runs one or more builds and reads
 * the tables back with the small SQL helpers cell, count and fifoRows. Data-driven tests carry
 * their per-row setups as Build or Setup functors, which are declared as metatypes so QTest can
 * store them in data columns. The two CLI tests close the fixture first and then start the program
 * with --home pointing at the fixture's home directory, so the separate process opens the same
 * account.
 */
#include "ValuationFixture.h"

#include "app/store/Accounts.h"
#include "app/store/Schema.h"
#include "app/valuation/AverageCost.h"
#include "app/valuation/Fifo.h"
#include "app/valuation/Holdings.h"
#include "app/valuation/RateOfReturn.h"
#include "common/FormatFloat.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

using namespace holdfolio;
using namespace holdfolio::valuation;
using holdfolio::test::ValuationFixture;

namespace {

QVariant cell(Database& db, const QString& sql, const QVariantList& binds = {}) {
    Statement s = db.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        s.bind(i + 1, binds[i]);
    return s.next() ? s.value(0) : QVariant();
}

// The table name is pasted into the SQL text, so only fixed table names from the tests are passed
// here.
int count(Database& db, const QString& table) {
    return cell(db, QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

// Relative tolerance against the expected value b, floored at an absolute 1e-9 for small values:
// with b = 1000 a difference up to 1e-6 passes, with b = 0.5 only up to 1e-9.
bool near(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// Plays steps "[YYYY-MM-DD] kind figures" separated by ";" on one security: buy|short|redv|paid
// n net; sell|cover n net [basis]; split a/b newshares. A step without a date comes a day after
// the one before. A sale without a basis is recorded at the running average, as the entry form
// records it.
void play(ValuationFixture& f, const QString& script, const QString& security = "Acme") {
    // The start date is never used as it stands: an undated first step adds a day before use, so
    // "buy 100 1000; split 1/2 -50; sell 50 600" dates its rows 2001-01-02, 01-03 and 01-04.
    QDate date(2001, 1, 1);
    // Running shares and cost per side, index 0 for long and 1 for short; they only serve to work
    // out the default basis of a sale that names none.
    struct Side {
        double shares = 0, cost = 0;
    } sides[2];
    // Skipping empty parts lets a script end with ";" or put several blanks between tokens without
    // producing empty steps or empty tokens.
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        QStringList t = step.split(u' ', Qt::SkipEmptyParts);
        // A leading token that parses as an ISO date sets the date and is dropped, so t[0] is
        // always the kind; several steps may share one date when each repeats it.
        if (QDate d = QDate::fromString(t.first(), Qt::ISODate); d.isValid()) {
            date = d;
            t.removeFirst();
        } else {
            date = date.addDays(1);
        }
        // Every step's date is turned into text once here and passed to the fixture helpers as an
        // ISO date without a time.
        const QString when = date.toString(Qt::ISODate);
        const QString kind = t[0];
        const bool isShort = kind == u"short" || kind == u"cover";
        Side& side = sides[isShort ? 1 : 0];
        // A split never touches cost, only adds its new shares, so later default bases fall: "buy
        // 100 1000; split 2/1 100; sell 10 60" leaves 200 shares costing 1000, and the sale's
        // basis is 10 * 1000 / 200 = 50.
        if (kind == u"split") {
            // t[1] holds the ratio text, which becomes part of the category; t[2] is the number of
            // new shares the split adds, negative for a reverse split.
            f.split(security, when, QStringLiteral("Split ") + t[1], t[2].toDouble());
            side.shares += t[2].toDouble();
            continue;
        }
        const double n = t[1].toDouble();
        const double net = t[2].toDouble();
        if (kind == u"sell" || kind == u"cover") {
            // An explicit fourth figure wins; otherwise the basis is the running average of this
            // side, e.g. after "buy 100 1000; buy 100 1400" a sale of 50 gets 50 * 2400 / 200 =
            // 600; with no shares held the basis is 0.
            const double basis = t.size() > 3      ? t[3].toDouble()
                                 : side.shares > 0 ? n * side.cost / side.shares
                                                   : 0;
            if (isShort)
                f.cover(security, when, n, net, basis);
            else
                f.sell(security, when, n, net, basis);
            // The side falls by the basis actually recorded, so an explicit basis that differs
            // from the average moves the running cost by that figure and not by the average.
            side.shares -= n;
            side.cost -= basis;
            continue;
        }
        // Unknown kinds abort the whole test run through qFatal rather than being skipped.
        if (kind == u"buy")
            f.buy(security, when, n, net);
        else if (kind == u"short")
            f.shortSale(security, when, n, net);
        else if (kind == u"redv")
            f.reDiv(security, when, n, net);
        else if (kind == u"paid")
            f.paidIn(security, when, n, net);
        else
            qFatal("unknown step %s", qPrintable(step));
        // Every opening step adds its shares; paid-in shares add no cost, which lowers the running
        // average used for later default bases, while their net figure is still handed to paidIn.
        side.shares += n;
        side.cost += kind == u"paid" ? 0 : net;
    }
}

// Null columns print as "-" so an empty figure and a zero stay distinguishable in the compared
// strings; ten significant digits hide float noise, and FIFO percentages use six, as in 33.3333.
QString g(const QVariant& v, int digits = 10) {
    return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'g', digits);
}

// FIFO rows as "shares basis proceeds gain percent term bought sold".
QStringList fifoRows(Database& db) {
    // Rows are read in ROWID order, the order the build wrote them, and BUY and SOLD are cut to
    // their first ten characters, dropping the time of day.
    QStringList out;
    Statement s = db.prepare(QStringLiteral("SELECT SHARES, BASIS, PROCEEDS, SELLGL, PERCENT, "
                                            "TSTAT, BUY, SOLD FROM FIFO ORDER BY ROWID"));
    while (s.next())
        out << QStringList{g(s.value(0)),    g(s.value(1)), g(s.value(2)),      g(s.value(3)),
                           g(s.value(4), 6), s.text(5),     s.text(6).left(10), s.text(7).left(10)}
                   .join(u' ');
    return out;
}

using Build = std::function<void(Database&)>;

} // namespace

// Declares the functor type to Qt's meta-type system, which QTest::addColumn<Build> and QFETCH
// need to carry it in test data.
Q_DECLARE_METATYPE(Build)

class TestValuation : public QObject {
    Q_OBJECT

private slots:
    void rebuildHoldingsFiguresSignsAndQuotes();
    void halfShareRule_data();
    void halfShareRule();
    void zeroCostPositionHasEmptyPercent();
    void accountTotalsByFirm_data();
    void accountTotalsByFirm();
    void accountTotalsAgreeWithTheStatements_data();
    void accountTotalsAgreeWithTheStatements();
    void carriedTotalsMatchAWholePass_data();
    void carriedTotalsMatchAWholePass();
    void positionSummary_data();
    void positionSummary();
    void positionSummaryReadsAsTheHoldingsRow();
    void markOpenPositions();

    void averageCost_data();
    void averageCost();

    void fifoMatching_data();
    void fifoMatching();
    void fifoKeepsRecordedFiguresBesideRestated();
    void fifoWritesEveryPieceOfManySales();
    void splitRatio_data();
    void splitRatio();
    void badSplitStopsFifoAndKeepsTables_data();
    void badSplitStopsFifoAndKeepsTables();

    void annualisedReturn_data();
    void annualisedReturn();
    void rateOfReturnRows();

    void buildsAreAllOrNothing_data();
    void buildsAreAllOrNothing();
    void buildsAnnounceEachChangeOnce_data();
    void buildsAnnounceEachChangeOnce();

    void cliRebuildPrintsTheTable();
    void cliOutputMatchesTheGoldenFiles_data();
    void cliOutputMatchesTheGoldenFiles();
};

// Acme costs 1000 on each side and is worth 100 * 8 = 800, so the long row loses 200 (-20 %) and
// the short row gains 200 (+20 %).
void TestValuation::rebuildHoldingsFiguresSignsAndQuotes() {
    ValuationFixture f;
    f.card("Acme", 8);
    f.buy("Acme", "2001-01-01", 100, 1000);
    f.shortSale("Acme", "2001-01-02", 100, 1000);
    f.card("Beta", 20);
    f.buy("Beta", "2001-01-01", 10, 150);
    f.sell("Beta", "2001-02-01", 10, 250, 150);
    f.buy("No Card", "2001-01-01", 50, 500);

    rebuildHoldings(f.db());

    // Beta is sold out and No Card has no info card, so only Acme's long and short rows appear.
    QCOMPARE(count(f.db(), "UpdateV"), 2);
    struct Expected {
        const char* side;
        double gain, percent;
    };
    // Both sides share every figure but gain and percent, so one query with the side bound as L or
    // S checks each in turn.
    for (const Expected& e : {Expected{"L", -200, -20}, Expected{"S", 200, 20}}) {
        Statement s = f.db().prepare(QStringLiteral(
            "SELECT TOTSHARES, NET, AVGPRICE, CURRVAL, G_L, XPERCENT, SYMBOL, XTYPE, HIGHPRICE,"
            " LOWPRICE, COMPANY, EXCHANGE FROM UpdateV WHERE SECURITY = 'Acme' AND L_S = ?"));
        s.bind(1, QString::fromLatin1(e.side));
        // The side letter doubles as the failure message, showing which of the two rows is
        // missing.
        QVERIFY2(s.next(), e.side);
        QCOMPARE(s.number(0), 100.0);
        QCOMPARE(s.number(1), 1000.0);
        QCOMPARE(s.number(2), 10.0);
        QCOMPARE(s.number(3), 800.0); // short value stays positive
        QCOMPARE(s.number(4), e.gain);
        QCOMPARE(s.number(5), e.percent);
        QCOMPARE(s.text(6), "ACME");
        QCOMPARE(s.text(7), "Stock");
        QCOMPARE(s.text(8), "H-Acme");
        QCOMPARE(s.text(9), "L-Acme");
        QCOMPARE(s.text(10), "Acme Inc");
        QCOMPARE(s.text(11), "An exchange with a name o"); // 25 characters here, 40 in info
    }
    // Totals: value of every carded row (no half-share rule); cash computed when none is shown.
    QCOMPARE(cell(f.db(), "SELECT CURR_VALUE FROM invest WHERE CATAGORY = 'Info'").toDouble(),
             1600.0);
    // Worked through: -1000 for the Acme buy, +1000 for the short sale, -150 and +250 for Beta,
    // -500 for No Card, giving -400; the value above is 800 + 800 from Acme's two rows.
    QCOMPARE(cell(f.db(), "SELECT CASH_BAL FROM invest WHERE CATAGORY = 'Info'").toDouble(),
             -1000 + 1000 - 150 + 250 - 500.0);

    // A remembered cash figure, as the display would hold it, is stored as the cash balance in
    // place of the computed -400.
    TotalsState shownCash;
    shownCash.rememberedCash = 123.45;
    rebuildHoldings(f.db(), shownCash);
    QCOMPARE(cell(f.db(), "SELECT CASH_BAL FROM invest WHERE CATAGORY = 'Info'").toDouble(),
             123.45);
    // A second rebuild refills rather than adds, and turns the short signs around only once.
    QCOMPARE(count(f.db(), "UpdateV"), 2);
    // Still +200 after the second pass: applying the short sign change again would have turned it
    // negative.
    QCOMPARE(cell(f.db(), "SELECT G_L FROM UpdateV WHERE L_S = 'S'").toDouble(), 200.0);
}

// Remaining shares decide whether a position is held: exactly half a share is dropped, 0.51 is
// kept, 1.5 is kept, and a full or oversold remainder never holds.
void TestValuation::halfShareRule_data() {
    QTest::addColumn<double>("bought");
    QTest::addColumn<double>("sold");
    QTest::addColumn<bool>("held");
    QTest::newRow("half a share left") << 10.5 << 10.0 << false;
    QTest::newRow("0.51 left") << 10.51 << 10.0 << true;
    QTest::newRow("1.5 rounds to 2") << 11.5 << 10.0 << true;
    QTest::newRow("fully sold") << 10.0 << 10.0 << false;
    QTest::newRow("oversold") << 10.0 << 12.0 << false;
}

// Shares cost 10 each and sell at 12 with a recorded basis of 10, so every row has a gain of 2 a
// share and only the remainder differs.
void TestValuation::halfShareRule() {
    QFETCH(double, bought);
    QFETCH(double, sold);
    QFETCH(bool, held);
    ValuationFixture f;
    f.card("Acme", 10);
    f.buy("Acme", "2001-01-01", bought, bought * 10);
    f.sell("Acme", "2001-02-01", sold, sold * 12, sold * 10);
    rebuildHoldings(f.db());
    QCOMPARE(count(f.db(), "UpdateV"), held ? 1 : 0);

    // The summary of the sale row must agree with the holdings rebuild on the same rule: Open
    // exactly when a holdings row exists.
    const PositionSummary p =
        showPositionSummary(f.db(), {"Acme", "L", "Sell", sold * 2, sold * 10});
    QCOMPARE(p.state, held ? PositionSummary::State::Open : PositionSummary::State::Closed);
}

// Paid-in shares at zero cost: value and gain are both 10 * 4 = 40, the average is 0, and the
// percent stays NULL instead of dividing by a zero cost.
void TestValuation::zeroCostPositionHasEmptyPercent() {
    ValuationFixture f;
    f.card("Gift", 4);
    f.paidIn("Gift", "2001-01-01", 10, 0);
    rebuildHoldings(f.db());
    QCOMPARE(count(f.db(), "UpdateV"), 1);
    QVERIFY(cell(f.db(), "SELECT XPERCENT FROM UpdateV").isNull());
    QCOMPARE(cell(f.db(), "SELECT G_L FROM UpdateV").toDouble(), 40.0);
    QCOMPARE(cell(f.db(), "SELECT AVGPRICE FROM UpdateV").toDouble(), 0.0);
}

// With active false no firm filter applies; with active true the firm is matched without regard to
// case, an empty firm matches no row, and a name full of quotes must not upset the query.
void TestValuation::accountTotalsByFirm_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("firm");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("cash");
    // Worked for "all": Acme holds 100 + 50 + 2 + 2 - 30 + 1 = 125 shares at 10, and Gamma is
    // covered, so the value is 1250; the cash sums -900 - 400 + 360 + 5000 - 1194.5 + 30 + 77 - 8
    // + 190 - 150 = 3004.5.
    QTest::newRow("all") << false << "" << 1250.0 << 3004.5;
    // Alpha alone holds 100 bought plus the 2 reinvested shares of its Re-Div row, 102 * 10 =
    // 1020, and its cash is -900 + 5000 + 30 = 4130.
    QTest::newRow("Alpha") << true << "Alpha" << 1020.0 << 4130.0;
    QTest::newRow("firm names ignore case") << true << "alpha" << 1020.0 << 4130.0;
    QTest::newRow("beyond ASCII too") << true << "SOCIÉTÉ" << 10.0 << 69.0;
    QTest::newRow("negative cash") << true << "Beta" << 200.0 << -1234.5;
    QTest::newRow("short and cover") << true << "Gamma" << 0.0 << 40.0;
    QTest::newRow("no firm picked") << true << "" << 0.0 << 0.0;
    QTest::newRow("quotes in the name") << true << "Bob's \"Best\")" << 0.0 << 0.0;
}

void TestValuation::accountTotalsByFirm() {
    QFETCH(bool, active);
    QFETCH(QString, firm);
    QFETCH(double, value);
    QFETCH(double, cash);
    ValuationFixture f;
    f.card("Acme", 10);
    f.buy("Acme", "2001-01-01", 100, 900, "Alpha");
    f.buy("Acme", "2001-01-02", 50, 400, "Beta");
    f.reDiv("Acme", "2001-01-03", 2, 20); // no firm, no cash
    // A Re-Div row of Alpha with two shares but zero net: it adds 20 to Alpha's value and nothing
    // to its cash.
    f.row({{"SECURITY", "Acme"},
           {"XDATE", "2001-01-03 00:00:00"},
           {"CATAGORY", "Re-Div"},
           {"L_S", "L"},
           {"NET", 0.0},
           {"NETD", 0.0},
           {"FIRM", "Alpha"},
           {"SHARES_SQL", 2.0}});
    // Beta's sale, together with its buy and fees, gives -400 + 360 - 1194.5 = -1234.5 and leaves
    // 20 shares worth 200.
    f.sell("Acme", "2001-02-01", 30, 360, 270, "Beta");
    f.cash("Deposit", "2001-01-01", 5000, "Cash Trans", "Alpha");
    f.cash("Fees", "2001-01-05", -1194.5, "Cash Trans", "Beta");
    f.cash("Cash-Div", "2001-01-06", 30, "Acme", "Alpha");
    f.cash("Deposit", "2001-01-07", 77, "Cash Trans", "Société");
    f.buy("Acme", "2001-01-08", 1, 8, "Société");
    f.card("Gamma Co", 10);
    // Gamma shorts and covers all ten shares, so only its cash moves: 190 - 150 = 40.
    f.shortSale("Gamma Co", "2001-01-01", 10, 190, "Gamma");
    f.cover("Gamma Co", "2001-01-09", 10, 150, 190, "Gamma");

    TotalsState state;
    state.filter = {active, firm};
    // Besides returning both figures, the refresh stores the cash in state.rememberedCash, rounded
    // half away from zero to two places.
    const AccountTotals t = refreshAccountTotals(f.db(), state);
    QVERIFY2(near(t.value, value), qPrintable(QString::number(t.value, 'g', 17)));
    QVERIFY2(near(t.cash, cash), qPrintable(QString::number(t.cash, 'g', 17)));
    QCOMPARE(state.rememberedCash, std::optional(roundHalfAway(t.cash, 2)));
    // Each figure alone is the same figure.
    TotalsState alone;
    alone.filter = state.filter;
    // QCOMPARE is exact here, so the single-figure functions must reach bit for bit the same
    // doubles as the combined pass, and the cash function must remember the same rounded figure.
    QCOMPARE(computeCashBalance(f.db(), alone), t.cash);
    QCOMPARE(alone.rememberedCash, state.rememberedCash);
    QCOMPARE(refreshAccountValue(f.db(), state.filter), t.value);

    // The rebuild stores the value under the same view, and the cash balance last shown.
    rebuildHoldings(f.db(), state);
    QCOMPARE(cell(f.db(), "SELECT CURR_VALUE FROM invest WHERE CATAGORY = 'Info'").toDouble(),
             t.value);
    QCOMPARE(cell(f.db(), "SELECT CASH_BAL FROM invest WHERE CATAGORY = 'Info'").toDouble(),
             *state.rememberedCash);
}

void TestValuation::accountTotalsAgreeWithTheStatements_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("firm");
    QTest::newRow("all") << false << "";
    QTest::newRow("one firm") << true << "Alpha";
    QTest::newRow("other case") << true << "ALPHA";
    QTest::newRow("no firm picked") << true << "";
}

// The one pass gives what the cash and value statements of the rules give, on rows whose texts
// test each rule's edges: blanks around categories, categories in the wrong case, empty values
// and a security without a card.
void TestValuation::accountTotalsAgreeWithTheStatements() {
    QFETCH(bool, active);
    QFETCH(QString, firm);
    ValuationFixture f;
    f.card("Acme", 10.25);
    f.card("Été", 3);
    f.buy("Acme", "2001-01-01", 100, 900.10, "Alpha");
    f.buy("Été", "2001-01-01", 7, 20, "Société");
    f.buy("No Card", "2001-01-01", 7, 70, "Alpha");
    f.sell("Acme", "2001-02-01", 30, 360.33, 270, "alpha");
    f.cash("Deposit", "2001-01-01", 5000.01, "Cash Trans", "Alpha");
    // The security carries blanks around Cash Trans and the firm is upper case, to probe trimming
    // and case-blind firm matching.
    f.cash("Deposit", "2001-01-02", 77, "  Cash Trans ", "SOCIÉTÉ");
    f.cash("Cash-Div", "2001-01-06", 30.5, "Acme", "société");
    // The reference below trims categories but compares them with case, so "buy" and "COVER" fall
    // through to no cash, while " Buy  ", "Sell ", " Short" and "Cash-Div " each count with their
    // sign.
    for (const char* category : {" Buy  ", "buy", "Sell ", "COVER", " Short", "Cash-Div "})
        f.row({{"SECURITY", "Acme"},
               {"XDATE", "2001-03-01 00:00:00"},
               {"CATAGORY", category},
               {"L_S", "L"},
               {"NET", 11.5},
               {"NETD", 13.25},
               {"FIRM", "Alpha"}});
    // A Cash Trans row without a category or firm: the security rule counts its NETD, but only in
    // the unfiltered view.
    f.row({{"SECURITY", "Cash Trans"}, {"XDATE", "2001-03-02 00:00:00"}, {"NETD", 4.5}});
    // NETD and NEWSHARES are NULL, so this row's cash term and value term are both NULL and sum
    // leaves them out.
    f.row({{"SECURITY", "Acme"},
           {"XDATE", "2001-03-03 00:00:00"},
           {"CATAGORY", "Buy"},
           {"L_S", "L"},
           {"NETD", QVariant()},
           {"NEWSHARES", QVariant()},
           {"FIRM", "Alpha"}});

    // The rules as statements: the first matching rule decides each row's part of the cash.
    const QString firmCondition = active ? "i.FIRM = ? COLLATE NOCASE" : "1";
    // An empty firm binds NULL, and "FIRM = NULL" matches no row, so both sums are NULL and read
    // as 0, as the other test expects.
    const QVariantList binds =
        active ? QVariantList{firm.isEmpty() ? QVariant() : QVariant(firm)} : QVariantList{};
    // A CASE returns the first matching WHEN, so a row whose category is Buy counts as a purchase
    // even if its security is Cash Trans; rows matching nothing give NULL and drop out of the sum.
    const double cash =
        cell(f.db(),
             "SELECT sum(CASE trim(i.CATAGORY) WHEN 'Buy' THEN -i.NETD WHEN 'Sell' THEN i.NET"
             " WHEN 'Short' THEN i.NETD WHEN 'Cover' THEN -i.NET ELSE CASE WHEN"
             " trim(i.SECURITY) = 'Cash Trans' OR trim(i.CATAGORY) = 'Cash-Div' THEN i.NETD END"
             " END) FROM invest i WHERE " +
                 firmCondition,
             binds)
            .toDouble();
    // The inner join on info leaves out every row of a security without a card, such as No Card.
    const double value =
        cell(f.db(),
             "SELECT sum((i.SHARES_SQL + i.NEWSHARES) * f.CURR_PRICE) FROM invest i JOIN info f"
             " ON i.SECURITY = f.SECURITY WHERE " +
                 firmCondition,
             binds)
            .toDouble();

    TotalsState state;
    state.filter = {active, firm};
    const AccountTotals t = refreshAccountTotals(f.db(), state);
    // Compared within near's tolerance, since the two computations may add the same terms in
    // different orders.
    QVERIFY2(near(t.cash, cash), qPrintable(QString::number(t.cash, 'g', 17)));
    QVERIFY2(near(t.value, value), qPrintable(QString::number(t.value, 'g', 17)));
}

// Each row is a change applied to the account between two stored refreshes; moves tells whether
// the totals must then differ from the first refresh.
void TestValuation::carriedTotalsMatchAWholePass_data() {
    QTest::addColumn<bool>("firmView");
    QTest::addColumn<Build>("change");
    QTest::addColumn<bool>("moves"); // the change alters the totals
    // Wraps SQL text into a Build that runs it with db.exec; several statements may be joined with
    // ";".
    const auto sql = [](const QString& text) {
        return Build([text](Database& db) { db.exec(text); });
    };
    // One Alpha purchase of 3 shares for 33.3; each row appends it twice.
    const QString append = QStringLiteral(
        "INSERT INTO invest (SECURITY, XDATE, CATAGORY, L_S, SHARES_SQL, NEWSHARES, NET, NETD,"
        " FIRM) VALUES ('Acme', '2002-01-01 00:00:00', 'Buy', 'L', 3, 0, 33.3, 33.3, 'Alpha');");
    // The fixture leaves a gap among the rows, which a row may fill.
    const QString putAmongTheOld = QStringLiteral(
        "INSERT INTO invest (ROWID, SECURITY, XDATE, CATAGORY, L_S, SHARES_SQL, NEWSHARES, NET,"
        " NETD, FIRM) SELECT min(a.ROWID) + 1, 'Acme', '2002-01-01 00:00:00', 'Buy', 'L', 4, 0,"
        " 44, 44, 'Alpha' FROM invest a WHERE NOT EXISTS (SELECT 1 FROM invest b WHERE b.ROWID"
        " = a.ROWID + 1)");
    // Targets the Buy row with the lowest ROWID, so each change hits a row that existed before the
    // first refresh.
    const QString firstBuy =
        QStringLiteral(" WHERE ROWID = (SELECT min(ROWID) FROM invest WHERE CATAGORY = 'Buy')");
    // Every change runs under the whole-account view and under the Alpha view, which the test sets
    // up as "alpha" to exercise case-blind matching.
    for (const bool firmView : {false, true}) {
        const auto row = [&](const char* name, const Build& change, bool moves = true) {
            QTest::addRow("%s%s", name, firmView ? ", one firm" : "")
                << firmView << change << moves;
        };
        row("rows appended", sql(append + append));
        row("price changed", sql("UPDATE info SET CURR_PRICE = 11.75 WHERE SECURITY = 'Acme'"));
        // A card for No Card gives its rows a price for the first time, so they start counting in
        // the value.
        row("card added for rows without one", Build([](Database& db) {
                insertRow(db, schema::info, {{"SECURITY", "No Card"}, {"CURR_PRICE", 2.5}});
            }));
        row("old row's figures", sql("UPDATE invest SET NETD = NETD + 100, SHARES_SQL ="
                                     " SHARES_SQL + 1" +
                                     firstBuy));
        // Turning a Buy into a Short flips the sign of that row's cash.
        row("old row's category", sql("UPDATE invest SET CATAGORY = 'Short'" + firstBuy));
        // Moving the row to Été values its shares at 3 instead of 10.25.
        row("old row's security", sql("UPDATE invest SET SECURITY = 'Été'" + firstBuy));
        // Only added for the firm view: in the whole view a new firm changes no total, and the
        // row's default moves = true would then fail.
        if (firmView)
            row("old row's firm", sql("UPDATE invest SET FIRM = 'Beta'" + firstBuy));
        row("old row deleted", sql("DELETE FROM invest" + firstBuy));
        // Removing one row and inserting another leaves the number of rows as it was while the
        // content differs.
        row("old row deleted, another put among the old",
            sql("DELETE FROM invest" + firstBuy + ";" + putAmongTheOld));
        row("row put among the old", sql(putAmongTheOld));
        // Made anew, the table closes the gap: the rows after it, an Info row among them, get
        // lower numbers.
        row("table rebuilt, then a price changed",
            sql("CREATE TABLE rebuilt AS SELECT * FROM invest ORDER BY ROWID;"
                "DROP TABLE invest; ALTER TABLE rebuilt RENAME TO invest;"
                "UPDATE info SET CURR_PRICE = 11.75 WHERE SECURITY = 'Acme'"));
        // The totals of a rolled back entry were carried inside its transaction.
        row("entry rolled back", Build([append, firmView](Database& db) {
                // The transaction is never committed, so leaving the scope drops both the appended
                // rows and the totals stored inside it, and the account returns to its state
                // before the change.
                DbTransaction tx(db);
                db.exec(append);
                TotalsState inside;
                inside.filter = firmView ? FirmFilter{true, "alpha"} : FirmFilter{};
                refreshAndStoreAccountTotals(db, inside);
            }),
            false);
    }
}

// Totals taken up from an earlier pass are exactly those of a whole pass over the changed
// account, whatever changed in between.
void TestValuation::carriedTotalsMatchAWholePass() {
    QFETCH(bool, firmView);
    QFETCH(Build, change);
    QFETCH(bool, moves);
    // The 1000 passed here gives the account an opening deposit besides its Info row.
    ValuationFixture f(1000);
    f.card("Acme", 10.25);
    f.card("Été", 3);
    f.buy("Acme", "2001-01-01", 100, 900.10, "Alpha");
    f.buy("Été", "2001-01-02", 7, 20.7, "Société");
    // The row is only written to be deleted below, leaving a hole in the ROWIDs for the
    // putAmongTheOld change to fill.
    const qint64 gap = f.buy("Acme", "2001-01-03", 1, 1, "Alpha");
    f.buy("No Card", "2001-01-04", 7, 70.3, "Alpha");
    f.sell("Acme", "2001-02-01", 30.5, 360.33, 270.1, "alpha");
    f.cash("Cash-Div", "2001-01-06", 30.5, "Acme", "Alpha");
    f.cash("Fees", "2001-01-07", -3.3, "Cash Trans", "Alpha");
    f.db().exec(QStringLiteral("DELETE FROM invest WHERE ROWID = %1").arg(gap));
    f.row({{"CATAGORY", "Info"}, {"XDATE", "2001-01-08 00:00:00"}}); // a second one

    TotalsState state;
    state.filter = firmView ? FirmFilter{true, "alpha"} : FirmFilter{};
    // The first refresh primes state; the second, after the change, is the one whose carried
    // figures are checked.
    const AccountTotals before = refreshAndStoreAccountTotals(f.db(), state);
    change(f.db());
    const AccountTotals carried = refreshAndStoreAccountTotals(f.db(), state);
    // Joins CURR_VALUE and CASH_BAL of every Info row in ROWID order, so both Info rows must hold
    // the same stored totals after the carried pass and after the whole pass.
    const auto stored = [](Database& db) {
        return cell(db, "SELECT group_concat(CURR_VALUE || ' ' || CASH_BAL, ', ') FROM"
                        " (SELECT * FROM invest WHERE CATAGORY = 'Info' ORDER BY ROWID)")
            .toString();
    };
    const QString storedCarried = stored(f.db());

    // A new connection keeps nothing from earlier passes.
    f.close();
    // A separate connection with a fresh TotalsState gives the reference figures of a whole pass.
    auto db = connectAccount(f.path());
    TotalsState fresh;
    fresh.filter = state.filter;
    const AccountTotals whole = refreshAndStoreAccountTotals(*db, fresh);
    // Seventeen significant digits print every double uniquely, so this comparison is exact rather
    // than within near's tolerance.
    const auto exact = [](double v) { return QString::number(v, 'g', 17); };
    QCOMPARE(exact(carried.cash), exact(whole.cash));
    QCOMPARE(exact(carried.value), exact(whole.value));
    QCOMPARE(storedCarried, stored(*db));
    // The totals differ from the first refresh exactly when the row says the change moves them.
    QCOMPARE(carried.cash != before.cash || carried.value != before.value, moves);
}

// Each row names the row being shown (security, side, category, sale gain and basis) and the
// expected state with its figures.
void TestValuation::positionSummary_data() {
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("sellGl");
    QTest::addColumn<double>("sellBasis");
    QTest::addColumn<PositionSummary::State>("state");
    // average, shares, cost, value, gain, percent of an open position
    QTest::addColumn<QList<double>>("figures");
    // a closed position's sale gain and percent; NaN: none
    QTest::addColumn<double>("saleGain");
    QTest::addColumn<double>("salePercent");

    using State = PositionSummary::State;
    // NaN stands for an empty optional, since the expected sale figures travel in plain double
    // columns; the test checks it with qIsNaN.
    const double none = qQNaN();
    // Acme: 100 shares cost 1022.985, average 10.22985; at 12 they are worth 1200, a gain of
    // 177.015.
    QTest::newRow("open long") << "Acme"
                               << "L"
                               << "Buy" << 0.0 << 0.0 << State::Open
                               << QList<double>{10.22985, 100,     1022.985,
                                                1200,     177.015, 177.015 / 1022.985 * 100}
                               << none << none;
    // Ten shares shorted for 90 are worth 120 at 12, so the gain is 90 - 120 = -30, or -30 / 90 =
    // -33.33 %.
    QTest::newRow("open short shows the gain turned around")
        << "Acme"
        << "S"
        << "Short" << 0.0 << 0.0 << State::Open << QList<double>{9, 10, 90, 120, -30, -100.0 / 3}
        << none << none;
    QTest::newRow("open without a current price: no value, no gain")
        << "No Price"
        << "L"
        << "Buy" << 0.0 << 0.0 << State::Open << QList<double>{10, 100, 1000, 0, 0, 0} << none
        << none;
    // Closed rows take their gain from the row's sale gain and the percent as gain over basis:
    // 60.804 / 409.196 * 100.
    QTest::newRow("closed, a profitable sale")
        << "Beta"
        << "L"
        << "Sell" << 60.804 << 409.196 << State::Closed << QList<double>{} << 60.804
        << 60.804 / 409.196 * 100;
    QTest::newRow("closed, a losing cover")
        << "Beta"
        << "L"
        << "Cover" << -25.0 << 100.0 << State::Closed << QList<double>{} << -25.0 << -25.0;
    // A zero basis leaves the percent empty when there is a gain, yet the next row shows that a
    // zero gain with a zero basis reads as 0 %.
    QTest::newRow("closed, a sale without basis")
        << "Beta"
        << "L"
        << "Sell" << 10.0 << 0.0 << State::Closed << QList<double>{} << 10.0 << none;
    QTest::newRow("closed, a sale without gain")
        << "Beta"
        << "L"
        << "Sell" << 0.0 << 0.0 << State::Closed << QList<double>{} << 0.0 << 0.0;
    // A closed position shown through a row that is not a sale or cover has no sale figures.
    QTest::newRow("closed, not a sale")
        << "Beta"
        << "L"
        << "Buy" << 0.0 << 0.0 << State::Closed << QList<double>{} << none << none;
    // Cash rows have no side and give the NoSide state whatever the other figures say.
    QTest::newRow("row without a side")
        << "Cash Trans"
        << ""
        << "Deposit" << 0.0 << 0.0 << State::NoSide << QList<double>{} << none << none;
}

void TestValuation::positionSummary() {
    QFETCH(QString, security);
    QFETCH(QString, side);
    QFETCH(QString, category);
    QFETCH(double, sellGl);
    QFETCH(double, sellBasis);
    QFETCH(PositionSummary::State, state);
    QFETCH(QList<double>, figures);
    QFETCH(double, saleGain);
    QFETCH(double, salePercent);
    // Acme stays open on both sides, Beta is sold out, and No Price has a card whose price is
    // NULL.
    ValuationFixture f;
    f.card("Acme", 12);
    f.buy("Acme", "2001-01-01", 100, 1022.985);
    f.shortSale("Acme", "2001-01-01", 10, 90);
    f.card("Beta", 20);
    f.buy("Beta", "2001-01-01", 40, 409.196);
    f.sell("Beta", "2001-02-01", 40, 470, 409.196);
    f.card("No Price", 0);
    // The card is created with a price of 0 and then emptied, so the security has a card but no
    // current price.
    f.db().exec("UPDATE info SET CURR_PRICE = NULL WHERE SECURITY = 'No Price'");
    f.buy("No Price", "2001-01-01", 100, 1000);

    const PositionSummary p =
        showPositionSummary(f.db(), {security, side, category, sellGl, sellBasis});
    QCOMPARE(p.state, state);
    QCOMPARE(p.side, side);
    // Figures are checked only for open positions, and the current price is present exactly when
    // the card has one.
    if (p.open()) {
        const QList<double> got = {p.averagePrice, p.totalShares, p.totalCost,
                                   p.currentValue, p.gain,        p.percent};
        for (int i = 0; i < figures.size(); ++i)
            QVERIFY2(near(got[i], figures[i]),
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(got[i], 0, 'g', 17)));
        QCOMPARE(p.currentPrice.has_value(), security != u"No Price");
    }
    // A sale gain or percent must be present exactly when the expected value is not NaN, and then
    // close to it.
    QCOMPARE(p.saleGain.has_value(), !qIsNaN(saleGain));
    if (p.saleGain)
        QVERIFY(near(*p.saleGain, saleGain));
    QCOMPARE(p.salePercent.has_value(), !qIsNaN(salePercent));
    if (p.salePercent)
        QVERIFY(near(*p.salePercent, salePercent));
}

// The summary of every open position reads as its holdings row, empty figures as 0: a card
// without a current price gives no value and no gain in both, not a loss of the whole cost.
void TestValuation::positionSummaryReadsAsTheHoldingsRow() {
    // Five rows are built: Acme and No Price on both sides, and Gift's paid-in shares on the long
    // side.
    ValuationFixture f;
    f.card("Acme", 8);
    f.buy("Acme", "2001-01-01", 100, 1000);
    f.shortSale("Acme", "2001-01-02", 100, 1000);
    f.card("No Price", 0);
    f.db().exec("UPDATE info SET CURR_PRICE = NULL WHERE SECURITY = 'No Price'");
    f.buy("No Price", "2001-01-01", 100, 1000);
    f.shortSale("No Price", "2001-01-02", 10, 300);
    f.card("Gift", 4);
    f.paidIn("Gift", "2001-01-01", 10, 0);
    rebuildHoldings(f.db());

    Statement s = f.db().prepare("SELECT SECURITY, L_S, AVGPRICE, TOTSHARES, NET, CURRVAL, G_L,"
                                 " XPERCENT FROM UpdateV ORDER BY SECURITY, L_S");
    int rows = 0;
    while (s.next()) {
        ++rows;
        // Each holdings row is asked for as a Buy row without sale figures, which the open figures
        // do not use.
        const PositionSummary p =
            showPositionSummary(f.db(), {s.text(0), s.text(1), "Buy", {}, {}});
        const QString row = s.text(0) + u' ' + s.text(1);
        QVERIFY2(p.open(), qPrintable(row));
        // Exact comparisons: the summary and the rebuild must reach identical doubles, with NULL
        // columns read as 0.
        QCOMPARE(p.averagePrice, s.number(2));
        QCOMPARE(p.totalShares, s.number(3));
        QCOMPARE(p.totalCost, s.number(4));
        QCOMPARE(p.currentValue, s.number(5));
        QCOMPARE(p.gain, s.number(6));
        QCOMPARE(p.percent, s.number(7));
    }
    QCOMPARE(rows, 5);
}

// Acme is sold out, Beta keeps its one reinvested share, Only Div holds shares from a reinvested
// dividend alone, and the deposit is a cash row.
void TestValuation::markOpenPositions() {
    ValuationFixture f;
    f.card("Acme", 10);
    const qint64 acmeBuy = f.buy("Acme", "2001-01-01", 100, 1000);
    const qint64 acmeSell = f.sell("Acme", "2001-03-01", 100, 1100, 1000);
    f.card("Beta", 10);
    const qint64 betaBuy = f.buy("Beta", "2001-01-01", 10, 100);
    const qint64 betaDiv = f.reDiv("Beta", "2000-12-01", 1, 10); // first by date, any kind
    const qint64 betaSell = f.sell("Beta", "2001-02-01", 10, 120, 100);
    f.card("Only Div", 10);
    const qint64 onlyDiv = f.reDiv("Only Div", "2001-01-01", 5, 50);
    const qint64 deposit = f.cash("Deposit", "2001-01-01", 100);
    // A stale mark on Acme's sale, to show that marking clears old marks rather than only adding
    // new ones.
    f.db().exec("UPDATE invest SET M = 'X' WHERE ROWID = " + QString::number(acmeSell));

    rebuildHoldings(f.db());
    // The marking reads the holdings the rebuild just wrote, so the rebuild comes first.
    valuation::markOpenPositions(f.db());

    // Reads C_O and M of one row as "C_O/M", writing SQL NULL as "null" so that a NULL mark and a
    // blank mark stay distinguishable.
    const auto marks = [&](qint64 rowid) {
        Statement s = f.db().prepare("SELECT C_O, M FROM invest WHERE ROWID = ?");
        s.bind(1, rowid);
        s.next();
        return s.text(0) + u'/' + (s.isNull(1) ? QStringLiteral("null") : s.text(1));
    };
    // The first row by date of a security with trades gets the X mark even when the position is
    // closed.
    QCOMPARE(marks(acmeBuy), "C/X");
    QCOMPARE(marks(acmeSell), "C/ "); // an old mark is cleared to a blank
    QCOMPARE(marks(betaDiv), "O/X");  // one share kept: the whole position stays open
    QCOMPARE(marks(betaBuy), "O/null");
    QCOMPARE(marks(betaSell), "O/null");
    QCOMPARE(marks(onlyDiv), "O/null"); // held, but no trade to mark
    QCOMPARE(marks(deposit), "C/null");
    // The Info row is marked closed like any other non-position row.
    QCOMPARE(cell(f.db(), "SELECT C_O FROM invest WHERE CATAGORY = 'Info'").toString(), "C");
}

// basisAndGain holds the restated basis and gain of each sale or cover in date order; average is
// the figure the restatement returns.
void TestValuation::averageCost_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<double>>("basisAndGain");
    QTest::addColumn<double>("average");
    // 200 shares cost 2400, an average of 12, so the 50 sold carry a basis of 600 and gain 700 -
    // 600 = 100.
    QTest::newRow("two buys, one sale")
        << "buy 100 1000; buy 100 1400; sell 50 700" << QList<double>{600, 100} << 12.0;
    QTest::newRow("the 10.2299 average")
        << "buy 100 1022.99; sell 40 470" << QList<double>{409.196, 60.804} << 10.2299;
    QTest::newRow("split halves the average")
        << "buy 100 1000; split 2/1 100; sell 10 60" << QList<double>{50, 10} << 5.0;
    // A cover's gain is its basis less what it cost: 50 of the 100 shorted for 2000 carry 1000,
    // and covering them for 800 gains 200.
    QTest::newRow("cover gain reads as a gain")
        << "short 100 2000; cover 50 800" << QList<double>{1000, 200} << 20.0;
    // The reinvested 10 shares for 150 raise the holding to 110 shares costing 1150, so 11 sold
    // carry a basis of 115 and gain 17.
    QTest::newRow("reinvested dividend counts as a purchase")
        << "buy 100 1000; redv 10 150; sell 11 132" << QList<double>{115, 17} << 1150.0 / 110;
    // Long and short rows pool to 200 shares costing 4000, an average of 20, so 10 sold for 200
    // gain nothing.
    QTest::newRow("long and short rows share one average")
        << "buy 100 1000; short 100 3000; sell 10 200" << QList<double>{200, 0} << 20.0;
    // The first sale removes 500 of cost; buying 50 for 1000 leaves 100 shares costing 1500,
    // average 15, so the last sale's basis is 150 and its gain 50.
    QTest::newRow("sales lower the running cost by their NETD")
        << "buy 100 1000; sell 50 600; buy 50 1000; sell 10 200" << QList<double>{500, 100, 150, 50}
        << 15.0;
    // The recorded sale took 500 out of the position; restated after the first purchase was
    // corrected to 1200, its basis is 600, but the running cost still falls by the 500.
    QTest::newRow("a corrected purchase restates the sales after it")
        << "buy 100 1200; sell 50 700 500; buy 50 1000; sell 10 200"
        << QList<double>{600, 100, 170, 30} << 17.0;
    // A split that comes before any purchase adds no shares and leaves the average at 10 once the
    // shares are bought.
    QTest::newRow("split before any purchase is skipped")
        << "split 2/1 0; buy 100 1000; sell 50 600" << QList<double>{500, 100} << 10.0;
}

void TestValuation::averageCost() {
    QFETCH(QString, script);
    QFETCH(QList<double>, basisAndGain);
    QFETCH(double, average);
    ValuationFixture f;
    play(f, script);
    // Recorded figures are deliberately wrong so the restatement has to write them.
    f.db().exec("UPDATE invest SET SELLBASIS = -1, SELLGL = -1 WHERE SELLBASIS IS NOT NULL");
    // A fingerprint of every row's NETD and category plus the row count, showing the restatement
    // added, dropped and rewrote none of these.
    const auto untouched = [&] {
        return cell(f.db(), "SELECT group_concat(ifnull(NETD, '') || CATAGORY) FROM invest")
                   .toString() +
               QString::number(count(f.db(), "invest"));
    };
    const QString before = untouched();

    // Only Acme's rows are restated, and the returned average is the one left after its last row.
    const std::optional<double> published =
        recalculateAverageCostBasis(f.db(), rowsOfSecurity(f.db(), "Acme"));

    QVERIFY(published.has_value());
    QVERIFY2(near(*published, average), qPrintable(QString::number(*published, 'g', 17)));
    QList<double> got;
    // Sales are read in date order to line up with the expected pairs.
    Statement s =
        f.db().prepare("SELECT SELLBASIS, SELLGL FROM invest WHERE CATAGORY IN ('Sell', 'Cover')"
                       " ORDER BY XDATE");
    while (s.next())
        got << s.number(0) << s.number(1);
    QCOMPARE(got.size(), basisAndGain.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(near(got[i], basisAndGain[i]),
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(got[i], 0, 'g', 17)));
    QCOMPARE(untouched(), before); // NETD in particular is never rewritten
}

// Each expected row reads "shares basis proceeds gain percent term bought sold".
void TestValuation::fifoMatching_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("rows");
    // Sold at 20 a share, the first lot of 100 at 10 gains 1000 (100 %) and is long term; the
    // remaining 50 come from the second lot at 15, a basis of 750 against 1000, gaining 250 or
    // 33.3333 %.
    QTest::newRow("two lots, long and short term")
        << "2001-01-10 buy 100 1000; 2001-06-01 buy 100 1500; 2002-03-01 sell 150 3000"
        << QStringList{"100 1000 2000 1000 100 LT 2001-01-10 2002-03-01",
                       "50 750 1000 250 33.3333 ST 2001-06-01 2002-03-01"};
    // 2001 has 365 days, so this holding lasts exactly 365 days and counts as short term; a zero
    // gain leaves the percent empty.
    QTest::newRow("365 days is short term, no gain no percent")
        << "2001-01-01 buy 10 100; 2002-01-01 sell 10 100"
        << QStringList{"10 100 100 0 - ST 2001-01-01 2002-01-01"};
    QTest::newRow("366 days is long term")
        << "2001-01-01 buy 10 100; 2002-01-02 sell 10 120"
        << QStringList{"10 100 120 20 20 LT 2001-01-01 2002-01-02"};
    // The lot becomes 200 shares with its basis kept at 1000, so selling all 200 for 1200 gains
    // 200.
    QTest::newRow("2 for 1 split restates the lot")
        << "2001-01-01 buy 100 1000; 2001-06-01 split 2/1 100; 2001-09-01 sell 200 1200"
        << QStringList{"200 1000 1200 200 20 ST 2001-01-01 2001-09-01"};
    // The 50 sold before the split match the lot in recorded units; the other 50 become 100 after
    // the split and keep their half of the basis, 500.
    QTest::newRow("sale before the split in recorded units, the rest after it")
        << "2001-01-01 buy 100 1000; 2001-03-01 sell 50 600; 2001-06-01 split 2/1 50;"
           " 2001-09-01 sell 100 700"
        << QStringList{"50 500 600 100 20 ST 2001-01-01 2001-03-01",
                       "100 500 700 200 40 ST 2001-01-01 2001-09-01"};
    QTest::newRow("split entered before a same-day purchase leaves it as entered")
        << "2001-01-01 split 2/1 0; 2001-01-01 buy 100 1000; 2001-02-01 sell 100 1200"
        << QStringList{"100 1000 1200 200 20 ST 2001-01-01 2001-02-01"};
    // The lot of 100 becomes 50 with its basis of 1000, so selling them for 600 loses 400, or -40
    // %.
    QTest::newRow("reverse split") << "buy 100 1000; split 1/2 -50; sell 50 600"
                                   << QStringList{"50 1000 600 -400 -40 ST 2001-01-02 2001-01-04"};
    // 100 become 200; 100 sold carry 500; the other 100 become 300 after the 3/1 split and are
    // sold for 900, gaining 400 on 500.
    QTest::newRow("several splits, a sale between them")
        << "2001-01-01 buy 100 1000; 2001-02-01 split 2/1 100; 2001-03-01 sell 100 600;"
           " 2001-04-01 split 3/1 300; 2001-05-01 sell 300 900"
        << QStringList{"100 500 600 100 20 ST 2001-01-01 2001-03-01",
                       "300 500 900 400 80 ST 2001-01-01 2001-05-01"};
    // The 150-share sale finds only 110 shares at 12 a share: 1200 for the first lot and 120 for
    // the second. The unmatched 40 shares and the later sale of 10 produce no rows.
    QTest::newRow("sale bigger than all lots")
        << "buy 100 1000; buy 10 200; sell 150 1800; sell 10 120"
        << QStringList{"100 1000 1200 200 20 ST 2001-01-02 2001-01-04",
                       "10 200 120 -80 -40 ST 2001-01-03 2001-01-04"};
    // A short lot's basis is what the short sale brought in: 2000 against a cover costing 1500 is
    // a gain of 500, 25 %.
    QTest::newRow("cover below the short price is a gain")
        << "2001-01-01 short 100 2000; 2001-02-01 cover 100 1500"
        << QStringList{"100 2000 1500 500 25 ST 2001-01-01 2001-02-01"};
    // Sold at 15 a share, the bought, reinvested and paid-in shares each form a lot; the paid-in
    // lot's zero basis leaves its percent empty.
    QTest::newRow("paid-in shares and reinvested dividends are lots")
        << "buy 10 100; redv 5 60; paid 5 0; sell 20 300"
        << QStringList{"10 100 150 50 50 ST 2001-01-02 2001-01-05",
                       "5 60 75 15 25 ST 2001-01-03 2001-01-05",
                       "5 0 75 75 - ST 2001-01-04 2001-01-05"};
}

// Every script runs on Acme at a price of 10; the wash-sale columns and NET must stay empty in
// every FIFO row.
void TestValuation::fifoMatching() {
    QFETCH(QString, script);
    QFETCH(QStringList, rows);
    ValuationFixture f;
    f.card("Acme", 10);
    play(f, script);
    buildFifoReport(f.db());
    QCOMPARE(fifoRows(f.db()), rows);
    QCOMPARE(cell(f.db(), "SELECT count(*) FROM FIFO WHERE WASHBASIS IS NOT NULL OR WASHGL IS NOT"
                          " NULL OR WASHPERCENT IS NOT NULL OR NET IS NOT NULL")
                 .toInt(),
             0);
}

// More pieces than the build writes with one statement: every row arrives, in order, with
// its own figures, across the statement boundaries.
void TestValuation::fifoWritesEveryPieceOfManySales() {
    ValuationFixture f;
    f.card("Acme", 10);
    // One lot of 200 at 10 each, then a sale of one share every three days, each for 10 + i.
    const QDate bought(2001, 1, 1);
    QString script = QStringLiteral("2001-01-01 buy 200 2000");
    QStringList expected;
    for (int i = 1; i <= 150; ++i) {
        const QString sold = bought.addDays(qint64(3) * i).toString(Qt::ISODate);
        script += QStringLiteral("; %1 sell 1 %2").arg(sold).arg(10 + i);
        // Each sale yields one row: proceeds 10 + i, gain i, percent i / 10 * 100 = 10 * i,
        // turning long term once 3 * i exceeds 365, from i = 122 on.
        expected << QStringLiteral("1 10 %1 %2 %3 %4 2001-01-01 %5")
                        .arg(10 + i)
                        .arg(i)
                        .arg(10 * i)
                        .arg(3 * i > 365 ? "LT" : "ST", sold);
    }
    play(f, script);
    buildFifoReport(f.db());
    QCOMPARE(fifoRows(f.db()), expected);
    // play passes no firm, so every one of the 150 pieces must come out with an empty FIRM and the
    // Sell category.
    QCOMPARE(cell(f.db(), "SELECT count(*) FROM FIFO WHERE SECURITY = 'Acme' AND CATAGORY = 'Sell'"
                          " AND FIRM IS NULL")
                 .toInt(),
             150);
}

void TestValuation::fifoKeepsRecordedFiguresBesideRestated() {
    ValuationFixture f(500); // an opening deposit besides the Info row
    // The Acme script restates its lot through a 2/1 split; No Sale is bought but never sold.
    play(f, "2001-01-01 buy 100 1000; 2001-06-01 split 2/1 100; 2001-09-01 sell 200 1200");
    play(f, "buy 10 100", "No Sale");
    buildFifoReport(f.db());

    // adjust holds one row for each row of invest, the Info row and the opening deposit included.
    QCOMPARE(count(f.db(), "adjust"), count(f.db(), "invest"));
    Statement s =
        f.db().prepare("SELECT SECURITY, SHARES, UNITAVG, UNADJSHARES, UNADJUNITAVG FROM adjust"
                       " WHERE CATAGORY = 'Buy' ORDER BY SECURITY");
    QVERIFY(s.next());
    QCOMPARE(s.text(0), "Acme");
    // The restated lot reads 200 shares at 5, beside the recorded 100 shares at 10.
    QCOMPARE(s.number(1), 200.0);
    QCOMPARE(s.number(2), 5.0);
    QCOMPARE(s.number(3), 100.0);
    QCOMPARE(s.number(4), 10.0);
    QVERIFY(s.next()); // a security without sales is copied, not restated
    QCOMPARE(s.text(0), "No Sale");
    QVERIFY(s.isNull(2));
    QCOMPARE(cell(f.db(), "SELECT SHARES FROM invest WHERE CATAGORY = 'Buy' AND SECURITY = 'Acme'")
                 .toDouble(),
             100.0); // invest keeps the shares as recorded
}

// A ratio of 0 stands for a refused category, since value_or turns an empty result into 0.
void TestValuation::splitRatio_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("ratio"); // 0: refused
    QTest::newRow("2 for 1") << "Split 2/1" << 2.0;
    QTest::newRow("3 for 2") << "Split 3/2" << 1.5;
    QTest::newRow("reverse") << "Split 1/2" << 0.5;
    // Blanks around the numbers and the slash are allowed.
    QTest::newRow("blanks around") << "Split  3 / 2 " << 1.5;
    QTest::newRow("no slash") << "Split 2" << 0.0;
    QTest::newRow("not a number") << "Split x/1" << 0.0;
    QTest::newRow("zero denominator") << "Split 2/0" << 0.0;
    // A category ten characters long with nothing after the slash is refused.
    QTest::newRow("cut to ten characters") << "Split 100/" << 0.0;
    QTest::newRow("zero numerator") << "Split 0/1" << 0.0;
}

void TestValuation::splitRatio() {
    QFETCH(QString, category);
    QFETCH(double, ratio);
    QCOMPARE(valuation::splitRatio(category).value_or(0.0), ratio);
}

void TestValuation::badSplitStopsFifoAndKeepsTables_data() {
    QTest::addColumn<QString>("category");
    QTest::newRow("no slash") << "Split 2";
    QTest::newRow("not a number") << "Split x/1";
    QTest::newRow("zero denominator") << "Split 2/0";
}

// The first build succeeds and fills adjust and FIFO; a split row with a bad category is then
// dated between the buy and the sale.
void TestValuation::badSplitStopsFifoAndKeepsTables() {
    QFETCH(QString, category);
    ValuationFixture f;
    play(f, "2001-01-01 buy 100 1000; 2001-09-01 sell 50 600");
    buildFifoReport(f.db());
    f.row({{"SECURITY", "Acme"},
           {"XDATE", "2001-06-01 00:00:00"},
           {"CATAGORY", category},
           {"L_S", "L"},
           {"NEWSHARES", 100.0}});
    // Both tables are fingerprinted before the failing build so the comparison below shows they
    // keep the first build's results.
    const QString before = f.snapshot({"adjust", "FIFO"});
    try {
        buildFifoReport(f.db());
        // Reached only when no exception is thrown.
        QFAIL("the build went through");
    } catch (const SplitRatioError& e) {
        QCOMPARE(e.kind(), Error::Kind::BadData);
        // The error text must name the security, the split's date and its category so the bad row
        // can be found.
        QVERIFY2(e.text().contains("Acme") && e.text().contains("2001-06-01") &&
                     e.text().contains(category),
                 qPrintable(e.text()));
        QCOMPARE(e.security(), "Acme");
    }
    QCOMPARE(f.snapshot({"adjust", "FIFO"}), before);
}

// The rate is gain over basis, per day, times 365, as a percent: 100 / 1000 over 730 days gives
// 0.1 / 730 * 365 * 100 = 5.
void TestValuation::annualisedReturn_data() {
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("basis");
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("rate"); // NaN: empty
    QTest::newRow("10% over two years") << 100.0 << 1000.0 << 730.0 << 5.0;
    QTest::newRow("1% over ten days") << 1.0 << 100.0 << 10.0 << 36.5;
    QTest::newRow("181 days") << 100.0 << 1000.0 << 181.0 << 100.0 / 1000 / 181 * 365 * 100;
    QTest::newRow("one day") << 1.0 << 100.0 << 1.0 << 365.0;
    // Zero days counts like one day, giving the same 365 % as the row above.
    QTest::newRow("same day") << 1.0 << 100.0 << 0.0 << 365.0;
    QTest::newRow("no gain") << 0.0 << 100.0 << 50.0 << 0.0;
    // A zero basis leaves the rate empty, while a zero gain over a real basis gives 0.
    QTest::newRow("no basis") << 10.0 << 0.0 << 50.0 << qQNaN();
}

void TestValuation::annualisedReturn() {
    QFETCH(double, gain);
    QFETCH(double, basis);
    QFETCH(double, days);
    QFETCH(double, rate);
    const std::optional<double> got = valuation::annualisedReturn(gain, basis, days);
    QCOMPARE(got.has_value(), !qIsNaN(rate));
    if (got)
        QVERIFY(near(*got, rate));
}

// The positions cover an open remainder, a same-day round trip, an open pair of sides, a cover, a
// cash dividend alone, a sale recorded without a basis, and a security without a card.
void TestValuation::rateOfReturnRows() {
    ValuationFixture f;
    f.card("Acme", 15);
    f.buy("Acme", "2003-01-01", 200, 2000);
    f.sell("Acme", "2003-07-01", 100, 1100, 1000);
    f.card("Beta", 10);
    f.buy("Beta", "2003-03-01", 10, 100);
    f.sell("Beta", "2003-03-01", 10, 110, 100);
    f.card("Gamma", 8);
    f.buy("Gamma", "2003-02-01", 100, 1000);
    f.shortSale("Gamma", "2003-05-01", 100, 1000);
    f.card("Delta", 10);
    f.shortSale("Delta", "2003-01-01", 100, 2000);
    f.cover("Delta", "2003-03-02", 100, 1500, 2000);
    f.card("Eps", 5);
    f.cash("Cash-Div", "2003-01-01", 20, "Eps");
    f.card("Zeta", 10);
    f.buy("Zeta", "2003-01-01", 10, 100);
    f.sell("Zeta", "2003-02-01", 10, 120, 0); // recorded without an average
    f.buy("No Card", "2003-01-01", 10, 100);
    f.sell("No Card", "2003-02-01", 10, 120, 100);
    // The cover keeps reading as a gain after the average-cost restatement.
    recalculateAverageCostBasis(f.db(), rowsOfSecurity(f.db(), "Delta"));

    rebuildHoldings(f.db());
    // A fixed end date makes the open rows' SOLD, DAYS and rate reproducible.
    buildRateOfReturn(f.db(), QDateTime(QDate(2004, 1, 1), QTime(0, 0)));

    QStringList got;
    Statement s = f.db().prepare(
        "SELECT SECURITY, CATAGORY, L_S, C_O, BUY, SOLD, DAYS, SHARES, NET, GL, ROR FROM ROR"
        " ORDER BY SECURITY, CATAGORY, L_S");
    while (s.next())
        got << QStringList{s.text(0),          s.text(1),     s.text(2),        s.text(3),
                           s.text(4).left(10), s.text(5),     s.text(6),        g(s.value(7)),
                           g(s.value(8)),      g(s.value(9)), g(s.value(10), 6)}
                   .join(u' ');
    // Acme's open 100 shares cost 1000 and are worth 1500: 500 over 365 days is 50 %. Its sale
    // gains 100 on 1000 over 181 days, 100 / 1000 / 181 * 365 * 100 = 20.1657; the row stays O
    // because shares remain.
    const QStringList expected = {
        "Acme Open L O 2003-01-01 2004-01-01 00:00:00 365 100 1000 500 50",
        "Acme Sell L O 2003-01-01 2003-07-01 00:00:00 181 100 1000 100 20.1657",
        "Beta Sell L C 2003-03-01 2003-03-01 00:00:00 1 10 100 10 3650",
        "Delta Cover S C 2003-01-01 2003-03-02 00:00:00 60 100 2000 500 152.083",
        "Gamma Open L O 2003-02-01 2004-01-01 00:00:00 334 100 1000 -200 -21.8563",
        "Gamma Open S O 2003-05-01 2004-01-01 00:00:00 245 100 1000 200 29.7959",
        "Zeta Sell L C 2003-01-01 2003-02-01 00:00:00 31 10 0 120 -",
    };
    QCOMPARE(got, expected);
}

// Every build is checked against the same five tables, so a failing build must leave even the
// tables it never writes as they were.
void TestValuation::buildsAreAllOrNothing_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<QStringList>("tables");
    const QStringList all = {"invest", "UpdateV", "adjust", "FIFO", "ROR"};
    QTest::newRow("holdings") << Build([](Database& db) { rebuildHoldings(db); }) << all;
    QTest::newRow("account totals")
        << Build([](Database& db) { storeAccountTotals(db, {}); }) << all;
    QTest::newRow("average cost") << Build([](Database& db) {
        recalculateAverageCostBasis(db, rowsOfSecurity(db, "Acme"));
    }) << all;
    QTest::newRow("fifo") << Build([](Database& db) { buildFifoReport(db); }) << all;
    // Holdings and rates run inside one transaction, so a failure in the second build must undo
    // the first one too.
    QTest::newRow("rate of return") << Build([](Database& db) {
        DbTransaction tx(db);
        rebuildHoldings(db);
        buildRateOfReturn(db, QDateTime(QDate(2004, 1, 1), QTime(0, 0)));
        tx.commit();
    }) << all;
}

void TestValuation::buildsAreAllOrNothing() {
    QFETCH(Build, build);
    QFETCH(QStringList, tables);
    ValuationFixture f(1000);
    f.card("Acme", 12);
    play(f, "2001-01-01 buy 100 1000; 2001-03-01 split 2/1 100; 2001-05-01 sell 50 400;"
            " 2001-06-01 short 20 300; 2001-07-01 cover 10 100; 2001-08-01 buy 30 330");
    f.card("Beta", 3);
    play(f, "buy 10 50; sell 10 60", "Beta");
    // Earlier results in every table, then changes the next build would pick up.
    build(f.db());
    rebuildHoldings(f.db());
    buildFifoReport(f.db());
    buildRateOfReturn(f.db(), QDateTime(QDate(2003, 1, 1), QTime(0, 0)));
    f.db().exec("UPDATE info SET CURR_PRICE = CURR_PRICE + 1");
    f.db().exec("UPDATE invest SET SELLBASIS = 1, SELLGL = 1, C_O = NULL, M = 'X'"
                " WHERE CATAGORY IN ('Sell', 'Cover')");
    play(f, "2001-09-01 buy 5 70; 2001-10-01 sell 40 500");

    const QString before = f.snapshot(tables);
    int failures = 0;
    // Fails the build at its n-th statement, n = 1, 2, ... until a build runs through without
    // reaching the injected failure; every failed try must leave the snapshot unchanged.
    for (int n = 1;; ++n) {
        f.db().failAtStatement(n);
        try {
            build(f.db());
        } catch (const InjectedFailure&) {
            QVERIFY2(f.snapshot(tables) == before,
                     qPrintable(QStringLiteral("statement %1").arg(n)));
            ++failures;
            continue;
        }
        // The injection point is set back to 0 before leaving, after the run that changed the
        // tables.
        f.db().failAtStatement(0);
        break;
    }
    // At least three failures show the injection hit the build at several points rather than
    // missing it.
    QVERIFY2(failures >= 3, qPrintable(QString::number(failures)));
    QVERIFY(f.snapshot(tables) != before); // and the build, left alone, does change them
}

void TestValuation::cliRebuildPrintsTheTable() {
    ValuationFixture f;
    play(f, "2001-01-10 buy 100 1000; 2001-06-01 buy 100 1500; 2002-03-01 sell 150 3000");
    f.close();
    // Exit code, then what the program printed on stdout or, when it failed, on stderr.
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(HOLDFOLIO_CLI_PATH, QStringList{"--home", f.home(), "rebuild"} + args);
        p.waitForFinished(60000);
        return std::pair(p.exitCode(),
                         QString::fromUtf8(p.exitCode() == 0 ? p.readAllStandardOutput()
                                                             : p.readAllStandardError()));
    };
    const auto [fifoCode, fifo] = run({"Test", "fifo"});
    QCOMPARE(fifoCode, 0);
    // The same two lots as the first FIFO case, printed as CSV: empty fields stand for NULL, and
    // the full dates keep their time of day.
    QCOMPARE(fifo,
             "ROWID,SECURITY,FIRM,CATAGORY,BUY,SOLD,SHARES,NET,BASIS,SELLGL,PERCENT,PROCEEDS,C_O,"
             "TSTAT,WASHBASIS,WASHGL,WASHPERCENT\n"
             "1,Acme,,Sell,2001-01-10 00:00:00,2002-03-01 00:00:00,100,,1000,1000,100,2000,,LT,,,"
             "\n"
             "2,Acme,,Sell,2001-06-01 00:00:00,2002-03-01 00:00:00,50,,750,250,33.3333333333333,"
             "1000,,ST,,,\n");
    QVERIFY(run({"Test", "holdings"}).second.startsWith("ROWID,SECURITY,SYMBOL"));
    QVERIFY(run({"Test", "ror"}).second.startsWith("ROWID,SECURITY,FIRM,CATAGORY,DAYS"));
    // The test expects exit code 2 when rebuild is asked for lots.
    QCOMPARE(run({"Test", "lots"}).first, 2);
    // An account name the fixture did not create gives exit code 3 and a message on stderr.
    const auto [missingCode, missing] = run({"Nobody", "fifo"});
    QCOMPARE(missingCode, 3);
    QVERIFY(!missing.isEmpty());
}

// before runs ahead of the spies, so its own signals are not counted; transactions is how many
// times transactionsChanged must fire during build.
void TestValuation::buildsAnnounceEachChangeOnce_data() {
    QTest::addColumn<Build>("before");
    QTest::addColumn<Build>("build");
    QTest::addColumn<int>("transactions");
    const Build nothing = [](Database&) {};
    const Build holdings = [](Database& db) { rebuildHoldings(db); };
    const Build symbols = [](Database& db) { copySymbolsToTransactions(db); };
    const Build averageCost = [](Database& db) {
        recalculateAverageCostBasis(db, rowsOfSecurity(db, "Acme"));
    };
    QTest::newRow("first rebuild stores the totals") << nothing << holdings << 1;
    // Repeating a rebuild over unchanged data changes nothing and must not announce anything.
    QTest::newRow("a rebuild that changes nothing") << holdings << holdings << 0;
    // A remembered cash of 1.25 differs from the stored balance, so storing the totals changes the
    // transactions once.
    QTest::newRow("stored totals") << holdings << Build([](Database& db) {
        TotalsState shown;
        shown.rememberedCash = 1.25;
        storeAccountTotals(db, shown);
    }) << 1;
    QTest::newRow("stored value, as it was")
        << holdings << Build([](Database& db) { storeAccountValue(db, {}); }) << 0;
    // The sales are tampered with first so that the restatement rewrites them and announces it
    // once; on sales recorded at the running average it writes nothing new and stays silent.
    QTest::newRow("sales restated") << Build([](Database& db) {
        db.exec("UPDATE invest SET SELLBASIS = 1 WHERE CATAGORY = 'Sell'");
    }) << averageCost << 1;
    QTest::newRow("sales as recorded") << nothing << averageCost << 0;
    // Two builds inside one transaction give a single announcement when it commits.
    QTest::newRow("holdings, marks and rates in one transaction")
        << nothing << Build([](Database& db) {
               DbTransaction tx(db);
               rebuildHoldings(db);
               buildRateOfReturn(db, QDateTime(QDate(2004, 1, 1), QTime(0, 0)));
               tx.commit();
           })
        << 1;
    // FIFO writes only adjust and FIFO, which are not the transactions, so nothing is announced.
    QTest::newRow("fifo writes only its own tables")
        << nothing << Build([](Database& db) { buildFifoReport(db); }) << 0;
    QTest::newRow("symbols copied") << holdings << symbols << 1;
    QTest::newRow("symbols there already") << Build([](Database& db) {
        rebuildHoldings(db);
        copySymbolsToTransactions(db);
    }) << symbols << 0;
    // The rebuild fails at its fourth statement and the exception is swallowed, so nothing the
    // build did may be announced.
    QTest::newRow("a failing rebuild") << nothing << Build([](Database& db) {
        db.failAtStatement(4);
        try {
            rebuildHoldings(db);
        } catch (const InjectedFailure&) {
        }
    }) << 0;
}

// A listener hears of a change of the transactions once, and of nothing that did not change.
void TestValuation::buildsAnnounceEachChangeOnce() {
    QFETCH(Build, before);
    QFETCH(Build, build);
    QFETCH(int, transactions);
    ValuationFixture f;
    f.card("Acme", 12);
    play(f, "2001-01-01 buy 100 1000; 2001-03-01 sell 50 600; 2001-04-01 short 10 200");
    before(f.db());

    Account& account = f.account();
    // Price, card and firm signals are spied on as well: none of these builds may fire them.
    QSignalSpy changed(&account, &Account::transactionsChanged);
    QSignalSpy prices(&account, &Account::pricesChanged);
    QSignalSpy cards(&account, &Account::cardsChanged);
    QSignalSpy firms(&account, &Account::firmsChanged);
    build(f.db());
    QCOMPARE(changed.count(), transactions);
    QCOMPARE(prices.count() + cards.count() + firms.count(), 0);
}

namespace {

using Setup = std::function<void(ValuationFixture&)>;

// The ROR table's open rows run to now: their end, days and rate are masked.
QString maskNow(const QString& csv) {
    // The first line names the columns; a line whose field count differs from the header's, such
    // as the empty piece after the final newline, is left as it is.
    QStringList lines = csv.split(u'\n');
    const QStringList header = lines.first().split(u',');
    const qsizetype category = header.indexOf("CATAGORY");
    for (QString& line : lines) {
        QStringList fields = line.split(u',');
        // Only rows whose category is Open are masked, since their end is the time of the run.
        if (fields.size() != header.size() || fields[category] != u"Open")
            continue;
        for (const char* column : {"SOLD", "DAYS", "ROR"})
            fields[header.indexOf(column)] = "<now>";
        line = fields.join(u',');
    }
    return lines.join(u'\n');
}

} // namespace

Q_DECLARE_METATYPE(Setup)

void TestValuation::cliOutputMatchesTheGoldenFiles_data() {
    // The data tag names the golden-file folder of each fixture, one for a mixed account and one
    // for a series of lots.
    QTest::addColumn<Setup>("setup");
    QTest::newRow("mixed") << Setup([](ValuationFixture& f) {
        f.card("Acme", 12);
        play(f, "2001-01-01 buy 100 1000; 2001-03-01 split 2/1 100; 2001-05-01 sell 50 400;"
                " 2001-06-01 short 20 300; 2001-07-01 cover 10 100; 2001-08-01 buy 30 330;"
                " 2001-09-01 redv 2 25; 2001-10-01 paid 3 0");
        f.card("Beta", 3);
        play(f, "2002-01-01 buy 10 50; 2002-02-01 sell 10 60", "Beta");
        f.card("No Price", 0);
        // The card is kept but its price emptied, to show how a security without a current price
        // prints.
        f.db().exec("UPDATE info SET CURR_PRICE = NULL WHERE SECURITY = 'No Price'");
        f.buy("No Price", "2001-02-01", 40, 400, "Alpha");
        f.buy("No Card", "2001-02-01", 10, 100);
        f.cash("Deposit", "2001-01-01", 5000, "Cash Trans", "Alpha");
        f.cash("Cash-Div", "2001-04-01", 12.5, "Acme");
        f.cash("Fees", "2001-04-02", -9.99);
    });
    QTest::newRow("lots") << Setup([](ValuationFixture& f) {
        f.card("Lots", 20);
        play(f,
             "2001-01-10 buy 100 1000; 2001-06-01 buy 100 1500; 2002-03-01 sell 150 3000;"
             " 2002-04-01 split 3/2 25; 2002-05-01 sell 60 1300; 2002-06-01 buy 10 190;"
             " 2003-01-02 sell 20 500",
             "Lots");
    });
}

// What dump and rebuild print for the fixtures, held in files under tests/data: a change of
// output shows as a difference there. HOLDFOLIO_REWRITE_GOLDEN=1 writes the files afresh.
void TestValuation::cliOutputMatchesTheGoldenFiles() {
    QFETCH(Setup, setup);
    ValuationFixture f;
    setup(f);
    f.close();
    // Files live in one folder per data tag under the golden directory the build defines.
    const QDir golden(QStringLiteral(HOLDFOLIO_GOLDEN_DIR "/") + QTest::currentDataTag());
    // With the variable set to 1, each output is written to its file and not compared.
    const bool rewrite = qEnvironmentVariableIntValue("HOLDFOLIO_REWRITE_GOLDEN") == 1;
    struct Output {
        const char* file;
        QStringList args;
    };
    // In this order: the rate-of-return build marks the transactions the dump then shows.
    const Output outputs[] = {{"holdings.csv", {"rebuild", "Test", "holdings"}},
                              {"fifo.csv", {"rebuild", "Test", "fifo"}},
                              {"ror.csv", {"rebuild", "Test", "ror"}},
                              {"invest.csv", {"dump", "Test", "invest"}}};
    for (const Output& o : outputs) {
        QProcess p;
        p.start(HOLDFOLIO_CLI_PATH, QStringList{"--home", f.home()} + o.args);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Open rate-of-return rows run to the time of the run, so they are masked before being
        // written or compared.
        if (o.args.last() == u"ror")
            out = maskNow(out);
        const QString path = golden.filePath(QLatin1StringView(o.file));
        if (rewrite) {
            QVERIFY(golden.mkpath("."));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(out.toUtf8());
            continue;
        }
        QFile file(path);
        // Without a golden file the test fails and says how to create it.
        QVERIFY2(file.open(QIODevice::ReadOnly),
                 qPrintable(path + " is missing: run with HOLDFOLIO_REWRITE_GOLDEN=1"));
        // Comparing line lists lets QCOMPARE show the lines themselves when the output differs.
        QCOMPARE(out.split(u'\n'), QString::fromUtf8(file.readAll()).split(u'\n'));
    }
}

// Runs the tests under a QCoreApplication without a GUI, which the signal spies and child
// processes need.
QTEST_GUILESS_MAIN(TestValuation)
#include "test_valuation.moc"
