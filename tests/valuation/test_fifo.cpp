// FIFO lots against the holdings: a day's rows in the order they were entered, no pieces made
// of rounding, and the shares left in open lots equal to the holdings for every security.
#include "AccountGenerator.h"
#include "ValuationFixture.h"

#include "app/store/Accounts.h"
#include "app/valuation/AverageCost.h"
#include "app/valuation/Fifo.h"
#include "app/valuation/Holdings.h"

#include <QtTest>

using namespace holdfolio;
using namespace holdfolio::valuation;
using holdfolio::test::ValuationFixture;

namespace {

bool near(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// Writes steps "kind date figures" on "Acme" in the order given, which is the order of entry:
// buy n net; sell n net; split a/b newshares. A sale is recorded at the running average cost,
// as the entry form records it.
void enter(ValuationFixture& f, const QStringList& steps) {
    double shares = 0, cost = 0;
    for (const QString& step : steps) {
        const QStringList t = step.split(u' ', Qt::SkipEmptyParts);
        double n = t[t[0] == u"split" ? 3 : 2].toDouble();
        if (t[0] == u"buy") {
            f.buy("Acme", t[1], n, t[3].toDouble());
            cost += t[3].toDouble();
        } else if (t[0] == u"sell") {
            const double basis = n * cost / shares;
            f.sell("Acme", t[1], n, t[3].toDouble(), basis);
            cost -= basis;
            n = -n;
        } else if (t[0] == u"split") {
            f.split("Acme", t[1], "Split " + t[2], n);
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
        shares += n;
    }
}

// FIFO rows as "shares basis proceeds gain term bought sold".
QStringList fifoRows(Database& db) {
    QStringList out;
    Statement s = db.prepare(QStringLiteral(
        "SELECT SHARES, BASIS, PROCEEDS, SELLGL, TSTAT, BUY, SOLD FROM FIFO ORDER BY ROWID"));
    const auto g = [&s](int c) { return QString::number(s.number(c), 'g', 10); };
    while (s.next())
        out << QStringList{g(0),
                           g(1),
                           g(2),
                           g(3),
                           s.text(4),
                           s.text(5).left(10),
                           s.text(6).left(10)}
                   .join(u' ');
    return out;
}

// Σ SHARES_SQL + Σ NEWSHARES of every security and side: the shares the holdings count.
QHash<QString, double> heldShares(Database& db) {
    QHash<QString, double> held;
    for (const RollupRow& r : readRollup(db))
        held.insert(r.security + u'/' + r.side, r.totalShares().value_or(0));
    return held;
}

} // namespace

class TestFifo : public QObject {
    Q_OBJECT

private slots:
    void lotsFollowTheOrderOfEntry_data();
    void lotsFollowTheOrderOfEntry();
    void soldOffFractionLeavesNoDustPiece_data();
    void soldOffFractionLeavesNoDustPiece();
    void generatedAccountEndsWithTheHoldings();
};

void TestFifo::lotsFollowTheOrderOfEntry_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("split, then a purchase at the new price on the same day")
        << QStringList{"buy 2001-01-02 100 1000", "split 2001-06-01 2/1 100",
                       "buy 2001-06-01 100 500", "sell 2001-09-03 300 1800"}
        << QStringList{"200 1000 1200 200 ST 2001-01-02 2001-09-03",
                       "100 500 600 100 ST 2001-06-01 2001-09-03"};
    QTest::newRow("purchase, then a split on the same day")
        << QStringList{"buy 2001-01-02 100 1000", "buy 2001-06-01 100 1000",
                       "split 2001-06-01 2/1 200", "sell 2001-09-03 300 1800"}
        << QStringList{"200 1000 1200 200 ST 2001-01-02 2001-09-03",
                       "100 500 600 100 ST 2001-06-01 2001-09-03"};
    QTest::newRow("sale, then a split on the same day")
        << QStringList{"buy 2001-01-02 100 1000", "sell 2001-06-01 50 600",
                       "split 2001-06-01 2/1 50", "sell 2001-09-03 60 420"}
        << QStringList{"50 500 600 100 ST 2001-01-02 2001-06-01",
                       "60 300 420 120 ST 2001-01-02 2001-09-03"};
    QTest::newRow("split, then a sale on the same day")
        << QStringList{"buy 2001-01-02 100 1000", "split 2001-06-01 2/1 100",
                       "sell 2001-06-01 50 300"}
        << QStringList{"50 250 300 50 ST 2001-01-02 2001-06-01"};
    // A sale larger than the lots before it waits for the next lot, which is bought after a
    // split: the lot's shares count in the sale's units, half as many.
    QTest::newRow("lot bought after a split fills a sale from before it")
        << QStringList{"buy 2001-01-02 100 1000", "sell 2001-03-01 150 1800",
                       "split 2001-06-01 2/1 -50", "buy 2001-09-03 100 500"}
        << QStringList{"100 1000 1200 200 ST 2001-01-02 2001-03-01",
                       "50 500 600 100 ST 2001-09-03 2001-03-01"};
}

// The lots end with exactly the shares the holdings count, and the average-cost restatement
// (every lot here costs the same per share) prices each sale as FIFO does.
void TestFifo::lotsFollowTheOrderOfEntry() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rows);
    ValuationFixture f;
    f.card("Acme", 6);
    enter(f, steps);

    const std::vector<FifoPosition> positions = buildFifoReport(f.db());
    QCOMPARE(fifoRows(f.db()), rows);
    QCOMPARE(positions.size(), size_t(1));
    const double held = heldShares(f.db()).value("Acme/L");
    QVERIFY2(near(positions[0].openShares - positions[0].unmatchedShares, held),
             qPrintable(QStringLiteral("FIFO keeps %1 and owes %2, the holdings count %3")
                            .arg(positions[0].openShares)
                            .arg(positions[0].unmatchedShares)
                            .arg(held)));
    QCOMPARE(positions[0].unmatchedShares, 0.0);

    recalculateAverageCostBasis(f.db(), rowsOfSecurity(f.db(), "Acme"));
    Statement s = f.db().prepare(
        "SELECT i.SELLBASIS, (SELECT sum(BASIS) FROM FIFO WHERE SOLD = i.XDATE) FROM invest i"
        " WHERE i.CATAGORY = 'Sell'");
    while (s.next())
        QVERIFY2(
            near(s.number(0), s.number(1)),
            qPrintable(QStringLiteral("average %1, FIFO %2").arg(s.number(0)).arg(s.number(1))));
}

// A whole holding of fractional shares sold at once or in parts: the rounding of the sum is no
// piece, so the lot bought afterwards stays whole.
void TestFifo::soldOffFractionLeavesNoDustPiece_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("two lots sold at once")
        << QStringList{"buy 2001-01-02 0.7 7", "buy 2001-01-03 0.1 1", "sell 2001-01-04 0.8 12",
                       "buy 2001-01-05 5 50"}
        << QStringList{"0.7 7 10.5 3.5 ST 2001-01-02 2001-01-04",
                       "0.1 1 1.5 0.5 ST 2001-01-03 2001-01-04"};
    QTest::newRow("one lot sold in parts")
        << QStringList{"buy 2001-01-02 0.3 3", "sell 2001-01-03 0.1 2", "sell 2001-01-04 0.2 4",
                       "buy 2001-01-05 5 50"}
        << QStringList{"0.1 1 2 1 ST 2001-01-02 2001-01-03", "0.2 2 4 2 ST 2001-01-02 2001-01-04"};
}

void TestFifo::soldOffFractionLeavesNoDustPiece() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rows);
    ValuationFixture f;
    f.card("Acme", 10);
    enter(f, steps);
    const std::vector<FifoPosition> positions = buildFifoReport(f.db());
    QCOMPARE(fifoRows(f.db()), rows);
    QCOMPARE(positions.size(), size_t(1));
    QCOMPARE(positions[0].openShares, 5.0);
}

// An account of a few securities traded several times a day, with splits among the trades: for
// every security and side FIFO ends with the shares the holdings count, never matches a sale
// to a lot bought after it (no sale here is larger than the holding) and writes no piece of
// rounding.
void TestFifo::generatedAccountEndsWithTheHoldings() {
    QTemporaryDir home;
    const bench::GeneratedAccount generated = bench::generateAccount(
        home.path(), "Generated", {.transactions = 4000, .securities = 5, .years = 1, .seed = 7});
    const std::unique_ptr<Database> db = connectAccount(generated.path);
    const auto count = [&db](const QString& sql) {
        Statement s = db->prepare(sql);
        return s.next() ? s.integer(0) : -1;
    };
    // Both orders of a split and a trade of one security on one day occur.
    const QString sameDay = "SELECT count(*) FROM invest s JOIN invest t ON t.SECURITY = s.SECURITY"
                            " AND t.L_S = s.L_S AND t.XDATE = s.XDATE AND t.REC_TIME %1 s.REC_TIME"
                            " WHERE s.CATAGORY LIKE 'Split%' AND t.CATAGORY IN ('Buy', 'Sell')";
    QVERIFY(count(sameDay.arg("<")) > 0);
    QVERIFY(count(sameDay.arg(">")) > 0);

    const std::vector<FifoPosition> positions = buildFifoReport(*db);
    const QHash<QString, double> held = heldShares(*db);
    QVERIFY(positions.size() >= 5);
    for (const FifoPosition& p : positions) {
        const QString key = p.security + u'/' + p.side;
        QVERIFY2(near(p.openShares, held.value(key)) && p.unmatchedShares == 0,
                 qPrintable(QStringLiteral("%1: FIFO keeps %2 and owes %3, the holdings count %4")
                                .arg(key)
                                .arg(p.openShares, 0, 'g', 17)
                                .arg(p.unmatchedShares)
                                .arg(held.value(key), 0, 'g', 17)));
    }
    QCOMPARE(count("SELECT count(*) FROM FIFO WHERE BUY > SOLD OR SHARES < 0.00001"), 0);
    QVERIFY(count("SELECT count(*) FROM FIFO") > 100);
}

QTEST_GUILESS_MAIN(TestFifo)
#include "test_fifo.moc"
