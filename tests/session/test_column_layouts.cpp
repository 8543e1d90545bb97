// Grid column layouts: the defaults of each grid, the name-to-field rules, the layout tables
// read back in the order written, applying lists to a grid, and the page-show and arrangement
// steps over an account, including a write that fails part way.
#include "app/session/ColumnLayouts.h"
#include "app/store/Accounts.h"
#include "app/store/Schema.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;

// Tests the column layouts of the Transactions, AccountWatch and HotWatch grids. Each grid has
// default visible and hidden name lists and a pair of stored tables whose rows are read in ROWID
// order. fieldForName maps a typed name to a grid field, and applyLists turns the name lists into
// an ordered column list. GridLayout ties these to an account through show, arrangementStart,
// close, resetLists and store, and storage tests each create a new account in a temporary folder.
// LayoutGrid is registered as a metatype so that data rows can carry it.
Q_DECLARE_METATYPE(LayoutGrid)

namespace {

// home is declared before db, and members are destroyed in reverse order. So the connection closes
// before the temporary folder is removed.
struct TestAccount {
    QTemporaryDir home;
    std::unique_ptr<Database> db;
    TestAccount() {
        NewAccount a;
        a.name = QStringLiteral("Layouts");
        db = connectAccount(createAccount(home.path(), a));
    }
    // The rows of a layout table as "FNAME|WIDTH", in ROWID order.
    QStringList rows(const char* table) {
        // The table name is pasted into the SQL text, so only the fixed layout table names are
        // passed in.
        Statement s = db->prepare(QStringLiteral("SELECT FNAME, WIDTH FROM %1 ORDER BY ROWID")
                                      .arg(QLatin1StringView(table)));
        QStringList out;
        while (s.next())
            out << s.text(0) + u'|' + (s.isNull(1) ? QStringLiteral("null") : s.text(1));
        return out;
    }
};

// These are the grid's columns before any layout applies: the nine default visible fields plus
// REC_TIME. The fallback rows below show the defaults leave REC_TIME out.
const QStringList kStartColumns = {"SECURITY",   "XDATE", "CATAGORY", "SHARES", "PRICE",
                                   "COMMISSION", "NET",   "FIRM",     "XMEMO",  "REC_TIME"};

} // namespace

class TestColumnLayouts : public QObject {
    Q_OBJECT
private slots:
    void defaults_data();
    void defaults();
    void nameToField_data();
    void nameToField();
    void applyingLists_data();
    void applyingLists();
    void storedLayoutReadBackInOrder();
    void arrangementComesBackAfterReopening();
    void resetAndCancel();
    void unreadableStoredLayoutFallsBack();
    void failedWriteLeavesTheOldLayout();
};

// Each row gives the default visible and hidden name counts, the width count, the columns a new
// grid shows and the two table names joined by a space. Each watch grid has two more visible names
// than widths. shown is empty for the watch grids and is skipped there.
void TestColumnLayouts::defaults_data() {
    QTest::addColumn<LayoutGrid>("grid");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<int>("widths");
    QTest::addColumn<QStringList>("shown"); // the columns the defaults give a new grid
    QTest::addColumn<QString>("tables");
    QTest::newRow("transactions") << LayoutGrid::Transactions << 9 << 7 << 9
                                  << QStringList{"SECURITY", "XDATE", "CATAGORY",
                                                 "SHARES",   "PRICE", "COMMISSION",
                                                 "NET",      "FIRM",  "XMEMO"}
                                  << "TransFields1 TransFields2";
    QTest::newRow("account watch") << LayoutGrid::AccountWatch << 27 << 0 << 25 << QStringList{}
                                   << "AcctWatchFields1 AcctWatchFields2";
    QTest::newRow("hot watch") << LayoutGrid::HotWatch << 22 << 0 << 20 << QStringList{}
                               << "HotWatchFields1 HotWatchFields2";
}

void TestColumnLayouts::defaults() {
    QFETCH(LayoutGrid, grid);
    QFETCH(int, visible);
    QFETCH(int, hidden);
    QFETCH(int, widths);
    QFETCH(QStringList, shown);
    QFETCH(QString, tables);
    const ColumnLists d = defaultLists(grid);
    QCOMPARE(d.visible.size(), visible);
    QCOMPARE(d.hidden.size(), hidden);
    QCOMPARE(defaultWidths(grid).size(), widths);
    QCOMPARE(QStringLiteral("%1 %2").arg(QLatin1StringView(visibleTable(grid).name),
                                         QLatin1StringView(hiddenTable(grid).name)),
             tables);
    // Applies the defaults with no start columns. For Transactions this gives exactly the nine
    // default fields, in default order.
    const AppliedLayout applied = applyLists(grid, d, {}, gridFields(grid));
    if (!shown.isEmpty())
        QCOMPARE(applied.columns, shown);
    // Every default name of a watch grid is a holdings column, but for the computed News.
    QStringList unknown;
    for (const QString& n : d.visible + d.hidden)
        if (fieldForName(grid, n, gridFields(grid)).isEmpty())
            unknown << n;
    // The Transactions defaults must all map to fields; each watch grid must have News as its only
    // unmapped name.
    QCOMPARE(unknown, grid == LayoutGrid::Transactions ? QStringList{} : QStringList{"News"});
}

// Matching trims blanks and ignores case, and accepts either a display name (Date, Memo) or the
// field's own name (xDate, Catagory). The names depend on the grid: Percent maps only on the watch
// grids and Date only on Transactions. A name that matches nothing gives an empty string.
void TestColumnLayouts::nameToField_data() {
    QTest::addColumn<LayoutGrid>("grid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    const auto t = LayoutGrid::Transactions;
    const auto w = LayoutGrid::AccountWatch;
    QTest::newRow("Date") << t << "Date"
                          << "XDATE";
    QTest::newRow("date, any case, blanks") << t << " dATE "
                                            << "XDATE";
    QTest::newRow("xDate as stored") << t << "xDate"
                                     << "XDATE";
    QTest::newRow("Memo") << t << "Memo"
                          << "XMEMO";
    QTest::newRow("own name") << t << "Catagory"
                              << "CATAGORY";
    QTest::newRow("Rec_Time") << t << "Rec_Time"
                              << "REC_TIME";
    QTest::newRow("Percent is no transaction field") << t << "Percent"
                                                     << "";
    QTest::newRow("unknown") << t << "Colour"
                             << "";
    QTest::newRow("watch Percent") << w << "Percent"
                                   << "XPERCENT";
    QTest::newRow("watch Memo") << w << "Memo"
                                << "XMEMO";
    QTest::newRow("watch own name") << w << "Curr_price"
                                    << "CURR_PRICE";
    QTest::newRow("hot watch Qdate") << LayoutGrid::HotWatch << "QDate"
                                     << "QDATE";
    QTest::newRow("watch has no Date") << w << "Date"
                                       << "";
}

void TestColumnLayouts::nameToField() {
    QFETCH(LayoutGrid, grid);
    QFETCH(QString, name);
    QFETCH(QString, field);
    QCOMPARE(fieldForName(grid, name, gridFields(grid)), field);
}

// columns is the resulting field order. keptVisible and keptHidden hold only the names that
// matched, each in its first spelling. fellBack is true when the defaults were used instead.
void TestColumnLayouts::applyingLists_data() {
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("keptVisible");
    QTest::addColumn<QStringList>("keptHidden");
    QTest::addColumn<bool>("fellBack");
    const QStringList nine = {"SECURITY",   "XDATE", "CATAGORY", "SHARES", "PRICE",
                              "COMMISSION", "NET",   "FIRM",     "XMEMO"};
    // Net, Date and Security come first as listed, and hidden Shares is left out. The unlisted
    // start columns follow in start order: CATAGORY, PRICE, COMMISSION, FIRM, XMEMO, REC_TIME.
    QTest::newRow("order of the list")
        << QStringList{"Net", "Date", "Security"}
        << QStringList{"Shares"}
        // Fields named in neither list keep showing, after the listed ones.
        << QStringList{"NET",        "XDATE", "SECURITY", "CATAGORY", "PRICE",
                       "COMMISSION", "FIRM",  "XMEMO",    "REC_TIME"}
        << QStringList{"Net", "Date", "Security"} << QStringList{"Shares"} << false;
    // Bogus, News and Later match no transaction field, so they disappear from the columns and
    // from the kept lists. Listing Rec_Time as hidden removes REC_TIME.
    QTest::newRow("unknown names skipped")
        << QStringList{"Security", "Bogus", "Date", "News"} << QStringList{"Later", "Rec_Time"}
        << QStringList{"SECURITY",   "XDATE", "CATAGORY", "SHARES", "PRICE",
                       "COMMISSION", "NET",   "FIRM",     "XMEMO"}
        << QStringList{"Security", "Date"} << QStringList{"Rec_Time"} << false;
    // xDate repeats Date and is dropped. Security is already visible, so its entry in the hidden
    // list is dropped too, leaving hidden empty.
    QTest::newRow("a repeated name counts once")
        << QStringList{"Date", "xDate", "Security"} << QStringList{"Security"}
        << QStringList{"XDATE",      "SECURITY", "CATAGORY", "SHARES", "PRICE",
                       "COMMISSION", "NET",      "FIRM",     "XMEMO",  "REC_TIME"}
        << QStringList{"Date", "Security"} << QStringList{} << false;
    // When no visible name is usable (a blank name counts as unusable), the defaults replace both
    // lists. The columns become the nine default fields instead of the ten start columns.
    QTest::newRow("no visible column: the defaults")
        << QStringList{} << QStringList{"Security", "Date"} << nine
        << defaultLists(LayoutGrid::Transactions).visible
        << defaultLists(LayoutGrid::Transactions).hidden << true;
    QTest::newRow("only unknown visible names: the defaults")
        << QStringList{"Bogus", "  "} << QStringList{} << nine
        << defaultLists(LayoutGrid::Transactions).visible
        << defaultLists(LayoutGrid::Transactions).hidden << true;
}

void TestColumnLayouts::applyingLists() {
    QFETCH(QStringList, visible);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, keptVisible);
    QFETCH(QStringList, keptHidden);
    QFETCH(bool, fellBack);
    const AppliedLayout a = applyLists(LayoutGrid::Transactions, {visible, hidden}, kStartColumns,
                                       gridFields(LayoutGrid::Transactions));
    QCOMPARE(a.columns, columns);
    QCOMPARE(a.lists.visible, keptVisible);
    QCOMPARE(a.lists.hidden, keptHidden);
    QCOMPARE(a.fellBack, fellBack);
}

void TestColumnLayouts::storedLayoutReadBackInOrder() {
    TestAccount acc;
    // A new account has no layout tables, so the read returns an empty optional.
    QVERIFY(!readStoredLayout(*acc.db, LayoutGrid::Transactions));
    const ColumnLists first{{"Net", "Security", "Date", "Memo", "Catagory"}, {"Shares", "Fees"}};
    writeLayout(*acc.db, LayoutGrid::Transactions, first);
    // Both lists come back equal to what was written, in the same order.
    QCOMPARE(readStoredLayout(*acc.db, LayoutGrid::Transactions), first);
    // WIDTH is never written.
    QCOMPARE(acc.rows("TransFields2"), (QStringList{"Shares|null", "Fees|null"}));
    // A second write replaces both tables; the other grids keep theirs.
    writeLayout(*acc.db, LayoutGrid::HotWatch, {{"Symbol", "Company"}, {}});
    const ColumnLists second{{" Date ", "Security"}, {}};
    writeLayout(*acc.db, LayoutGrid::Transactions, second);
    // The name " Date " comes back trimmed to "Date", and the write before it left the HotWatch
    // tables untouched.
    QCOMPARE(readStoredLayout(*acc.db, LayoutGrid::Transactions),
             (ColumnLists{{"Date", "Security"}, {}}));
    QCOMPARE(readStoredLayout(*acc.db, LayoutGrid::HotWatch),
             (ColumnLists{{"Symbol", "Company"}, {}}));
    QVERIFY(!readStoredLayout(*acc.db, LayoutGrid::AccountWatch));
    dropLayout(*acc.db, LayoutGrid::Transactions);
    QVERIFY(!readStoredLayout(*acc.db, LayoutGrid::Transactions));
    // dropLayout removes the tables themselves, not only their rows.
    QVERIFY(!acc.db->hasTable(QStringLiteral("TransFields1")));
}

void TestColumnLayouts::arrangementComesBackAfterReopening() {
    TestAccount acc;
    {
        GridLayout layout(LayoutGrid::Transactions);
        // A new account: the default visible list, and the start visibility for the rest.
        QCOMPARE(layout.show(acc.db.get(), kStartColumns).columns, kStartColumns);
        ColumnLists window = layout.arrangementStart();
        QCOMPARE(window, defaultLists(LayoutGrid::Transactions));
        // Index 3 of the default visible list is Shares (after SECURITY, XDATE and CATAGORY); it
        // moves to the end of the hidden list before Memo moves to the front.
        window.hidden.append(window.visible.takeAt(3)); // Shares
        window.visible.move(window.visible.indexOf("Memo"), 0);
        // Used here as OK pressed with no Reset, the same meaning the reset slot gives these two
        // flags.
        const Arrangement ok{window, true, false};
        // close returns the columns to apply, or nothing when the arrangement is not accepted.
        const std::optional<AppliedLayout> applied = layout.close(ok, kStartColumns);
        QVERIFY(applied);
        QCOMPARE(applied->columns, (QStringList{"XMEMO", "SECURITY", "XDATE", "CATAGORY", "PRICE",
                                                "COMMISSION", "NET", "FIRM"}));
        layout.store(*acc.db, ok);
        QCOMPARE(acc.rows("TransFields1").first(), QStringLiteral("Memo|null"));
    }
    // Opened again: the stored layout comes back, a name edited in by hand is skipped, and the
    // window offers the lists without it.
    acc.db->exec(QStringLiteral("INSERT INTO TransFields1 (FNAME) VALUES ('Later Column')"));
    GridLayout again(LayoutGrid::Transactions);
    const AppliedLayout shown = again.show(acc.db.get(), kStartColumns);
    QCOMPARE(shown.columns, (QStringList{"XMEMO", "SECURITY", "XDATE", "CATAGORY", "PRICE",
                                         "COMMISSION", "NET", "FIRM"}));
    QVERIFY(!again.arrangementStart().visible.contains("Later Column"));
    // Shares, which was moved out of the visible list, is still the last hidden name after
    // reopening.
    QCOMPARE(again.arrangementStart().hidden.last(), QStringLiteral("Shares"));
}

void TestColumnLayouts::resetAndCancel() {
    TestAccount acc;
    GridLayout layout(LayoutGrid::AccountWatch);
    const ColumnLists arranged{{"Symbol", "Percent", "Memo"}, {"Curr_price"}};
    layout.show(acc.db.get(), {});
    layout.close({arranged, true, false}, {});
    layout.store(*acc.db, {arranged, true, false});
    // With no start columns, only the three listed visible fields show, and Curr_price stays
    // hidden.
    QCOMPARE(layout.show(acc.db.get(), {}).columns, (QStringList{"SYMBOL", "XPERCENT", "XMEMO"}));

    // Cancel after a Reset: the grid took the defaults at once, but nothing is stored.
    QCOMPARE(layout.resetLists({}).columns.first(), QStringLiteral("SYMBOL"));
    // After a Reset the grid already showed the defaults, but a cancelled close returns nothing,
    // and store then leaves the earlier arrangement in place.
    const Arrangement cancelled{layout.arrangementStart(), false, true};
    QVERIFY(!layout.close(cancelled, {}));
    layout.store(*acc.db, cancelled);
    QCOMPARE(readStoredLayout(*acc.db, LayoutGrid::AccountWatch), arranged);

    // Reset then OK: the tables go, the defaults serve from memory.
    layout.resetLists({});
    // When a Reset is accepted, store drops the tables, and show serves the defaults from memory.
    const Arrangement reset{layout.arrangementStart(), true, true};
    QVERIFY(layout.close(reset, {}));
    layout.store(*acc.db, reset);
    QVERIFY(!readStoredLayout(*acc.db, LayoutGrid::AccountWatch));
    QCOMPARE(layout.show(acc.db.get(), {}).columns.first(), QStringLiteral("SYMBOL"));

    // Reset, then an arrangement of its own before OK: that arrangement is kept.
    layout.resetLists({});
    // An arrangement made after a Reset is stored as written instead of being dropped.
    const Arrangement changed{{{"Company", "Symbol"}, {}}, true, true};
    layout.close(changed, {});
    layout.store(*acc.db, changed);
    QCOMPARE(readStoredLayout(*acc.db, LayoutGrid::AccountWatch),
             (ColumnLists{{"Company", "Symbol"}, {}}));
}

void TestColumnLayouts::unreadableStoredLayoutFallsBack() {
    TestAccount acc;
    // Tables whose visible list names no column: the defaults show.
    writeLayout(*acc.db, LayoutGrid::Transactions, {{"Bogus"}, {"Security"}});
    GridLayout layout(LayoutGrid::Transactions);
    const AppliedLayout a = layout.show(acc.db.get(), kStartColumns);
    QVERIFY(a.fellBack);
    QCOMPARE(a.columns.first(), QStringLiteral("SECURITY"));
    QCOMPARE(layout.lists(), defaultLists(LayoutGrid::Transactions));
    // A table of another shape: the in-memory lists serve.
    dropLayout(*acc.db, LayoutGrid::Transactions);
    // Without an FNAME column the visible table cannot be read, so show keeps the current
    // in-memory lists and SECURITY still comes first.
    acc.db->exec(QStringLiteral("CREATE TABLE TransFields1 (OTHER Char(5))"));
    acc.db->exec(QStringLiteral("CREATE TABLE TransFields2 (FNAME Char(20), WIDTH Numeric)"));
    QCOMPARE(layout.show(acc.db.get(), kStartColumns).columns.first(), QStringLiteral("SECURITY"));
}

void TestColumnLayouts::failedWriteLeavesTheOldLayout() {
    struct Case {
        const char* name;
        bool before; // tables exist before the write
    };
    // Runs once with no tables before the write and once replacing existing tables.
    for (const Case c : {Case{"first write", false}, Case{"replacing", true}}) {
        TestAccount acc;
        const ColumnLists old{{"Security", "Date"}, {"Shares"}};
        if (c.before)
            writeLayout(*acc.db, LayoutGrid::Transactions, old);
        const auto stored = [&] { return readStoredLayout(*acc.db, LayoutGrid::Transactions); };
        const std::optional<ColumnLists> expected = stored();
        const ColumnLists next{{"Net", "Memo", "Price"}, {"Security", "Date", "Fees"}};
        int failures = 0;
        // Makes statement 1, 2, 3 and so on fail in turn until one write finishes with no injected
        // failure. Injection is switched off before each read, and the layout read must equal what
        // was stored before; for the first write that is nothing.
        for (int n = 1;; ++n) {
            acc.db->failAtStatement(n);
            try {
                writeLayout(*acc.db, LayoutGrid::Transactions, next);
            } catch (const InjectedFailure&) {
                acc.db->failAtStatement(0);
                QVERIFY2(
                    stored() == expected,
                    qPrintable(
                        QStringLiteral("%1, statement %2").arg(QLatin1StringView(c.name)).arg(n)));
                ++failures;
                continue;
            }
            acc.db->failAtStatement(0);
            break;
        }
        // Requires at least six failed attempts, so the all-or-nothing check covered that many
        // separate statements of the write.
        QVERIFY(failures >= 6);
        // The final, uninjected write stores the new lists.
        QCOMPARE(stored(), next);
    }
}

QTEST_GUILESS_MAIN(TestColumnLayouts)
#include "test_column_layouts.moc"
