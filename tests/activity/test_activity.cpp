// The Activity list: which rows each pick, view and sort lists, the grid model over them, and the
// deletion of a listed row.
#include "ValuationFixture.h"
#include "app/session/ActivityListModel.h"
#include "app/session/ActivityListState.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace holdfolio;
using holdfolio::test::ValuationFixture;

namespace {

// Holds a double quote, an apostrophe, brackets, % and _, so a pick spliced into SQL or read as a
// pattern would fail or match more than the one row expected.
const QString kOdd = QStringLiteral("O\"Brien's [A]%_");

// A small account: three securities (one short), cash rows, a cash dividend, two firms, and a
// security whose name holds quotes, brackets and wildcards next to one it would match as a
// pattern.
struct Sample {
    // Each helper returns the ROWID of the row it records, and the fields keep them for ordering
    // checks. By date the eight listed rows run from deposit (01-01) to ibmDiv (04-01).
    ValuationFixture f;
    qint64 aaplBuy, ibmBuy, deposit, xyzShort, aaplSell, odd, oddTwin, ibmDiv;
    Sample() {
        aaplBuy = f.buy("AAPL", "2024-01-02", 10, 1000, "Alpha");
        ibmBuy = f.buy("IBM", "2024-01-05", 5, 600, "Beta");
        // For cash rows the fourth argument names the security they list under: "Cash Trans" here,
        // "IBM" for the dividend.
        deposit = f.cash("Deposit", "2024-01-01", 5000, QStringLiteral("Cash Trans"), "Alpha");
        xyzShort = f.shortSale("XYZ", "2024-02-01", 20, 400, "Beta");
        aaplSell = f.sell("AAPL", "2024-03-01", 4, 500, 400, "Alpha");
        odd = f.buy(kOdd, "2024-01-10", 1, 100);
        oddTwin = f.buy(QStringLiteral("OXBrien's [A]ab"), "2024-01-11", 2, 100);
        ibmDiv = f.cash("Cash-Div", "2024-04-01", 30, QStringLiteral("IBM"), "Beta");
    }
    // Runs the state's statement with its parameters bound by 1-based position and returns the
    // first column's ids in the order the SQL yields.
    QList<qint64> listed(const ActivityListState& state) {
        const ListStatement st = state.listStatement();
        Statement s = f.db().prepare(st.sql);
        for (int i = 0; i < st.parameters.size(); ++i)
            s.bind(i + 1, st.parameters[i]);
        QList<qint64> out;
        while (s.next())
            out.append(s.integer(0));
        return out;
    }
};

// Returns -1 when no row has that ROWID, so a deleted row reads as -1.
double number(Database& db, qint64 rowid, const char* column) {
    Statement s = db.prepare(
        QStringLiteral("SELECT %1 FROM invest WHERE ROWID = ?").arg(QLatin1StringView(column)));
    s.bind(1, rowid);
    return s.next() ? s.number(0) : -1;
}

} // namespace

class TestActivity : public QObject {
    Q_OBJECT
private slots:
    void listing();
    void sortAlternatesAcrossColumns();
    void picksAreBoundNotSpliced();
    void deletionRestatesLaterSales();
    void deletionFaults();
    void deleteQuestions_data();
    void deleteQuestions();
    void modelPassesTester();
    void displayFormats_data();
    void displayFormats();
    void modelReadsOnlyWhatIsShown();
};

// Every case starts from a fresh state after showStep, applies its step, and compares the listed
// ids in order, so both the choice of rows and the sort are checked.
void TestActivity::listing() {
    Sample s;
    using V = ActivityListState::View;
    const QList<qint64> newestFirst = {s.ibmDiv, s.aaplSell, s.xyzShort, s.oddTwin,
                                       s.odd,    s.ibmBuy,   s.aaplBuy,  s.deposit};
    struct Case {
        const char* name;
        std::function<void(ActivityListState&)> act;
        QList<qint64> expected;
    };
    const QList<Case> cases = {
        {"show: every row newest first, the Info row left out", [](auto&) {}, newestFirst},
        {"a security pick", [](auto& st) { st.choosePick("AAPL"); }, {s.aaplSell, s.aaplBuy}},
        {"a cash dividend is listed with its security",
         [](auto& st) { st.choosePick("IBM"); },
         {s.ibmDiv, s.ibmBuy}},
        {"\"All\" again lists everything",
         [](auto& st) {
             st.choosePick("AAPL");
             st.setAll(true);
         },
         newestFirst},
        {"Brokerage Firm, \"All\" unchecked without a pick: list unchanged",
         [](auto& st) {
             st.chooseView(V::Firm);
             st.setAll(false);
         },
         newestFirst},
        {"a firm pick, any case",
         [](auto& st) {
             st.chooseView(V::Firm);
             st.choosePick("beta");
         },
         {s.ibmDiv, s.xyzShort, s.ibmBuy}},
        {"Stocks with \"All\" off and nothing picked lists nothing",
         [](auto& st) {
             st.choosePick("AAPL");
             st.chooseView(V::Stocks);
         },
         {}},
        {"Brokerage Firm with \"All\" off and nothing picked lists nothing",
         [](auto& st) {
             st.choosePick("AAPL");
             st.chooseView(V::Firm);
         },
         {}},
        {"Cash Trans under Stocks", [](auto& st) { st.choosePick(" Cash Trans "); }, {s.deposit}},
        {"Cash Trans under Brokerage Firm",
         [](auto& st) {
             st.chooseView(V::Firm);
             st.choosePick("Cash Trans");
         },
         {s.deposit}},
        {"quotes, brackets and wildcards", [](auto& st) { st.choosePick(kOdd); }, {s.odd}},
        {"a trade handed over", [](auto& st) { st.handOverTrade("XYZ", "S"); }, {s.xyzShort}},
    };
    for (const Case& c : cases) {
        ActivityListState state;
        state.showStep();
        c.act(state);
        QVERIFY2(s.listed(state) == c.expected, c.name);
    }

    // The pick survives the show step but takes effect only once "All" goes off.
    ActivityListState state;
    state.choosePick("AAPL");
    state.showStep();
    QCOMPARE(s.listed(state), newestFirst);
    QCOMPARE(state.pick(), QStringLiteral("AAPL"));
}

// The shared toggle makes successive title clicks alternate direction across columns and grids:
// the first click sorts ascending, and the next on another column sorts descending.
void TestActivity::sortAlternatesAcrossColumns() {
    Sample s;
    SortDirectionToggle shared;
    ActivityListState state(&shared);
    state.showStep();
    QCOMPARE(state.sortText(), QStringLiteral("Date  DESC"));

    QVERIFY(state.titleClicked("SHARES", "Shares"));
    QCOMPARE(state.sortText(), QStringLiteral("Shares  ASC"));
    // Empty shares first, then by shares; ties by the time of recording.
    QCOMPARE(s.listed(state), (QList<qint64>{s.deposit, s.ibmDiv, s.odd, s.oddTwin, s.aaplSell,
                                             s.ibmBuy, s.aaplBuy, s.xyzShort}));
    QVERIFY(state.titleClicked("PRICE", "Price"));
    QVERIFY(state.descending());
    QCOMPARE(state.sortText(), QStringLiteral("Price  DESC"));

    // The toggle is shared: the other grid's next click sorts ascending, and a show resets it.
    QVERIFY(shared.nextAscending);
    shared.nextAscending = false;
    state.showStep();
    QVERIFY(shared.nextAscending);
    QVERIFY(state.titleClicked("XDATE", "Date"));
    QVERIFY(!state.descending());
    // An unknown column name is refused, so no text from a click reaches the SQL.
    QVERIFY(!state.titleClicked("NO_SUCH; DROP TABLE invest", "x"));
}

// Each pick, SQL-like text included, must be absent from the statement text and be its only bound
// parameter.
void TestActivity::picksAreBoundNotSpliced() {
    ActivityListState state;
    for (const QString& pick : {kOdd, QStringLiteral("x' OR 1=1 --"), QStringLiteral("a\"b")}) {
        state.chooseView(ActivityListState::View::Firm);
        state.choosePick(pick);
        const ListStatement st = state.listStatement();
        QVERIFY(!st.sql.contains(pick));
        QCOMPARE(st.parameters, QVariantList{pick});
    }
}

// With the 3000 buy gone, only ten shares at 1000 remain, so the four sold carry 4 × 100 = 400
// basis and the gain becomes 900 − 400 = 500. The IBM row stays and one change is announced.
void TestActivity::deletionRestatesLaterSales() {
    ValuationFixture f;
    f.buy("AAPL", "2024-01-02", 10, 1000);
    const qint64 second = f.buy("AAPL", "2024-01-03", 10, 3000);
    const qint64 sale = f.sell("AAPL", "2024-02-01", 4, 900, 800);
    const qint64 other = f.buy("IBM", "2024-01-03", 1, 50);
    QSignalSpy changed(&f.account(), &Account::transactionsChanged);

    QVERIFY(deleteListedTransaction(f.db(), second));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(number(f.db(), second, "NET"), -1.0); // gone
    QCOMPARE(number(f.db(), sale, "SELLBASIS"), 400.0);
    QCOMPARE(number(f.db(), sale, "SELLGL"), 500.0);
    QCOMPARE(number(f.db(), sale, "NETD"), -800.0); // the recorded cost stays
    QCOMPARE(number(f.db(), other, "NET"), 50.0);
}

void TestActivity::deletionFaults() {
    Sample s;
    const QStringList tables = {QStringLiteral("invest")};

    // A row another program removed meanwhile: nothing else goes, nothing is announced.
    QVERIFY(deleteListedTransaction(s.f.db(), s.odd));
    const QString before = s.f.snapshot(tables);
    QSignalSpy changed(&s.f.account(), &Account::transactionsChanged);
    QVERIFY(!deleteListedTransaction(s.f.db(), s.odd));
    QVERIFY(!deleteListedTransaction(s.f.db(), -1));
    QCOMPARE(s.f.snapshot(tables), before);
    QCOMPARE(changed.count(), 0);

    // Deleting while sorted by another column, down to the last row: the list follows.
    ActivityListState state;
    state.showStep();
    state.titleClicked("SHARES", "Shares");
    ActivityListModel model;
    model.reload(&s.f.db(), state.listStatement());
    // Each pass deletes the last listed row under the Shares sort and reloads, so the count falls
    // by exactly one each time until zero.
    while (model.rowCount() > 0) {
        const int last = model.rowCount() - 1;
        QVERIFY(deleteListedTransaction(s.f.db(), model.rowId(last)));
        model.reload(&s.f.db(), state.listStatement());
        QCOMPARE(model.rowCount(), last);
    }
    // The empty account keeps its Info row, which is never listed and never deleted.
    Statement info =
        s.f.db().prepare(QStringLiteral("SELECT ROWID FROM invest WHERE CATAGORY = 'Info'"));
    QVERIFY(info.next());
    QVERIFY(!deleteListedTransaction(s.f.db(), info.integer(0)));
}

void TestActivity::deleteQuestions_data() {
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("question");
    // The security is trimmed, so " AAPL " is quoted as AAPL. Cash Trans gets the short question.
    QTest::newRow("security") << " AAPL "
                              << "Deleting \"AAPL\" could adversly affect the basis of this "
                                 "security, if you have AAPL transactions with a later trade "
                                 "date. Are you sure?";
    QTest::newRow("cash") << "Cash Trans"
                          << "Deleting \"Cash Trans\" , Are you sure?";
    // A name holding "%1" must appear as typed, not be taken as a placeholder.
    QTest::newRow("placeholder-like name")
        << "%1 Corp"
        << "Deleting \"%1 Corp\" could adversly affect the basis of this security, if you have "
           "%1 Corp transactions with a later trade date. Are you sure?";
}

void TestActivity::deleteQuestions() {
    QFETCH(QString, security);
    QFETCH(QString, question);
    QCOMPARE(deleteQuestion(security), question);
}

// The tester checks the model's consistency through every reload. Row 0 is ibmDiv, the newest, and
// row colours alternate starting with the odd colour.
void TestActivity::modelPassesTester() {
    Sample s;
    ActivityListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ActivityListState state;
    state.showStep();
    model.reload(&s.f.db(), state.listStatement());
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(model.columns(), defaultVisibleFields());
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("IBM"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("04/01/2024"));
    QCOMPARE(model.index(0, 0).data(ActivityListModel::RowColourRole).toUInt(),
             ActivityListModel::kOddRowColour);
    QCOMPARE(model.index(1, 0).data(ActivityListModel::RowColourRole).toUInt(),
             ActivityListModel::kEvenRowColour);
    state.choosePick("AAPL");
    model.reload(&s.f.db(), state.listStatement());
    QCOMPARE(model.rowCount(), 2);
    // Unknown names are dropped and "sellgl" is matched in any case. Row 0 is the AAPL sale, whose
    // gain is 500 − 400 = 100.
    model.setColumns({"SYMBOL", "nonsense", "sellgl"});
    QCOMPARE(model.columns(), (QStringList{"SYMBOL", "SELLGL"}));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("100"));
    // A null database empties the model.
    model.reload(nullptr, {});
    QCOMPARE(model.rowCount(), 0);
}

void TestActivity::displayFormats_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    // Shares are rounded to five decimals (0.123456 shows 0.12346) and prices show two to four
    // decimals. Text or null where a number or date belongs shows empty.
    QTest::newRow("shares") << "SHARES" << QVariant(1234.5) << "1,234.5";
    QTest::newRow("shares, five decimals") << "SHARES" << QVariant(0.123456) << "0.12346";
    QTest::newRow("price, two decimals at least") << "PRICE" << QVariant(12.5) << "12.50";
    QTest::newRow("price, four at most") << "PRICE" << QVariant(12.34567) << "12.3457";
    QTest::newRow("commission") << "COMMISSION" << QVariant(qlonglong(7)) << "7.00";
    QTest::newRow("net") << "NET" << QVariant(-1234.5) << "-1,234.50";
    QTest::newRow("date") << "XDATE" << QVariant("2024-03-01 00:00:00") << "03/01/2024";
    QTest::newRow("record time") << "REC_TIME" << QVariant("2024-03-01 14:05:09")
                                 << "3/1/2024 2:05:09 PM";
    QTest::newRow("text where a number belongs") << "SHARES" << QVariant("abc") << "";
    QTest::newRow("empty number") << "NET" << QVariant() << "";
    QTest::newRow("text where a date belongs") << "XDATE" << QVariant("soon") << "";
    QTest::newRow("text") << "XMEMO" << QVariant("a memo") << "a memo";
}

void TestActivity::displayFormats() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    const ActivityField* f = activityField(field);
    QVERIFY(f);
    QCOMPARE(ActivityListModel::display(*f, value), shown);
}

// After a reload of 301 rows none are read yet. Reading every column of one row reads just that
// row, so rows are fetched only when shown.
void TestActivity::modelReadsOnlyWhatIsShown() {
    ValuationFixture f;
    for (int i = 0; i < 300; ++i)
        f.buy(QStringLiteral("S%1").arg(i % 7), "2024-01-02", 1, 10);
    // A row with texts where numbers belong is listed with empty cells.
    const qint64 odd = f.row({{"SECURITY", "Odd"}, {"SHARES", "many"}, {"NET", "lots"}});
    ActivityListState state;
    state.showStep();
    ActivityListModel model;
    model.reload(&f.db(), state.listStatement());
    QCOMPARE(model.rowCount(), 301);
    QCOMPARE(model.rowsRead(), 0);
    const int last = model.rowCount() - 1;
    for (int c = 0; c < model.columnCount(); ++c)
        model.index(last, c).data();
    QCOMPARE(model.rowsRead(), 1);
    QCOMPARE(model.rowId(last), odd); // no date sorts first, newest first puts it last
    // Column 3 of the odd row is empty in display, while value() still returns the stored text.
    QCOMPARE(model.index(last, 3).data().toString(), QString());
    QCOMPARE(model.value(last, u"SHARES").toString(), QStringLiteral("many"));
}

QTEST_GUILESS_MAIN(TestActivity)
#include "test_activity.moc"
