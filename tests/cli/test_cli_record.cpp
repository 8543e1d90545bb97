// holdfolio-cli record, edit, remove and import as scripts run them: the stored row printed,
// refusals on stderr with exit 1 and the account unchanged, and an imported account equal to
// the same entries recorded one by one.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Path of the program every test starts, passed in as a macro when this file is compiled.
const QString kCli = QStringLiteral(HOLDFOLIO_CLI_PATH);
// Example import file read by importEqualsRecordingOneByOne, also given as a compile-time macro.
const QString kExample = QStringLiteral(HOLDFOLIO_IMPORT_EXAMPLE);

// What one run of the program left behind: its exit code and both output streams, decoded as
// UTF-8.
struct Run {
    int code;
    QString out;
    QString err;
};

// "COLUMN=value" pairs of a printed row (header line, then the row).
QHash<QString, QString> printedRow(const QString& out) {
    // SkipEmptyParts drops the trailing newline, so "header\nrow\n" gives exactly two lines.
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    QHash<QString, QString> row;
    // Any other shape yields an empty hash, for example an error message or a dump of several
    // rows. Every lookup in an empty hash then compares as an empty string.
    if (lines.size() != 2)
        return row;
    const QStringList names = lines[0].split(u',');
    const QStringList values = lines[1].split(u',');
    // A row with fewer cells than the header maps the missing columns to empty strings through
    // value(i) rather than failing.
    for (qsizetype i = 0; i < names.size(); ++i)
        row.insert(names[i], values.value(i));
    return row;
}

} // namespace

// Each test drives the program as a separate process against one temporary home directory. init
// gives every test function and every data row its own new account, so rows never see each other's
// entries.
class CliRecordTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    // Count of accounts created so far, used only to give the next one a unique name within home_.
    int accounts_ = 0;
    // Account the current test records into, set by init.
    QString account_;

    Run cli(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password variable is removed from the copied environment, so the child never
        // inherits one from the shell running the tests.
        env.remove(QStringLiteral("HOLDFOLIO_PASSWORD"));
        p.setProcessEnvironment(env);
        // --home goes first, so every command works in the same temporary directory, including
        // create and dump.
        p.start(kCli, QStringList{QStringLiteral("--home"), home_.path()} + args);
        // Waits up to 60 seconds, then reads the exit code and both streams.
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // "buy --security Acme ..." after "VERB ACCOUNT", "_" standing for a blank in a value.
    Run record(const QString& command, const QString& verb = QStringLiteral("record")) {
        // Splitting on single blanks means values cannot hold spaces, so a test writes "_" for
        // one. For example, "10_1/8" becomes the price "10 1/8".
        QStringList args = command.split(u' ', Qt::SkipEmptyParts);
        for (QString& a : args)
            a.replace(u'_', u' ');
        // Prepending the account and then the verb yields "VERB ACCOUNT ..." with the verb first.
        args.prepend(account_);
        args.prepend(verb);
        return cli(args);
    }
    // Prints a whole table of an account as text. Tests compare these dumps before and after a
    // command to show what changed or that nothing did.
    QString dump(const QString& account, const QString& table = QStringLiteral("invest")) {
        return cli({QStringLiteral("dump"), account, table}).out;
    }

private slots:
    // Runs before each test function and before each data row.
    void init() {
        QVERIFY(home_.isValid());
        account_ = QStringLiteral("acct%1").arg(++accounts_);
        // A failed QCOMPARE inside init aborts the test, so no test runs without its account.
        QCOMPARE(cli({QStringLiteral("create"), account_}).code, 0);
    }

    // Each row gives the entries recorded first, the entry under test, and "COLUMN=value" pairs
    // expected in its printed row. Only the listed columns are checked.
    void recordPrintsTheStoredRow_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected");
        // 10 shares at 10 1/8 = 10.125 cost 101.25. Commission 9.99 plus other 0.50 makes
        // COMMISSION 10.49 and FEES 0.5. 101.25 + 10.49 gives the net 111.74, taken out of cash.
        QTest::newRow("buy with a fraction")
            << QStringList{}
            << "buy --security Acme --symbol acm --shares 10 --price 10_1/8 --commission 9.99 "
               "--other 0.50 --date 2024-01-02"
            << "NET=111.74 NETD=111.74 NETCASH=-111.74 COMMISSION=10.49 FEES=0.5 SHARES_SQL=10 "
               "PRICE=10.125 L_S=L XDATE=2024-01-02_00:00:00";
        // Selling 40 of 100 shares bought at 10.2299 carries a basis of 40 × 10.2299 = 409.196.
        // Proceeds are 40 × 12 − 10 = 470, so the gain is 470 − 409.196 = 60.804.
        QTest::newRow("sell from average 10.2299")
            << QStringList{"buy --security Acme --symbol acm --shares 100 --price 10.2299 "
                           "--date 2024-01-02"}
            << "sell --security Acme --shares 40 --price 12 --commission 10 --date 2024-01-03"
            << "NET=470 SELLBASIS=409.196 NETD=-409.196 SELLGL=60.804 NETCASH=470 SHARES_SQL=-40";
        // Covering 10 of the 20 shares shorted at 9.5 releases a basis of 95. Buying back at 8
        // plus 5 commission costs 85, so the gain is 95 − 85 = 10.
        QTest::newRow("cover from 9.5")
            << QStringList{"short --security Acme --symbol acm --shares 20 --price 9.5 "
                           "--date 2024-01-02"}
            << "cover --security Acme --shares 10 --price 8 --commission 5 --date 2024-01-03"
            << "NET=85 SELLBASIS=95 SELLGL=10 NETD=-95 NETCASH=85";
        // NET is 5 × 20 + 1 = 101. NETD of 98.5 equals 5 × (20 − 0.50) + 1.
        QTest::newRow("reinvested with discount")
            << QStringList{"buy --security Acme --symbol acm --shares 10 --price 10"}
            << "re-div --security Acme --shares 5 --price 20 --commission 1 --discount 0.50"
            << "NET=101 NETD=98.5 NETCASH=101 SHARES_SQL=5 CATAGORY=Re-Div";
        QTest::newRow("paid in on 90 carrying 900")
            << QStringList{"buy --security Acme --symbol acm --shares 90 --price 10"}
            << "paid-in --security Acme --shares 10"
            << "NET=90 NETD=0 NETCASH=90 SHARES_SQL=10 CATAGORY=PdInShares";
        // 150 shares split 2 for 1 become 300, so NEWSHARES records the 150 added while SHARES_SQL
        // stays 0.
        QTest::newRow("2 for 1 split")
            << QStringList{"buy --security Acme --symbol acm --shares 150 --price 20"}
            << "split --security Acme --ratio 2/1"
            << "NEWSHARES=150 CATAGORY=Split_2/1 SHARES_SQL=0";
        // 100 shares split 1 for 4 become 25, a change of −75.
        QTest::newRow("1 for 4 split")
            << QStringList{"buy --security Acme --symbol acm --shares 100 --price 20"}
            << "split --security Acme --ratio 1/4"
            << "NEWSHARES=-75 CATAGORY=Split_1/4";
        // Adjusting a cash balance of 120.5 to 100 books the difference, 100 − 120.5 = −20.5.
        QTest::newRow("cash adjustment from 120.5")
            << QStringList{"deposit --amount 120.5"} << "cash-adj --amount 100"
            << "NET=-20.5 NETD=-20.5 NETCASH=-20.5 CATAGORY=Cash_Adj SECURITY=Cash_Trans";
        QTest::newRow("margin interest") << QStringList{} << "margin-interest --amount 2"
                                         << "NET=-2 CATAGORY=Margin_Int";
    }
    void recordPrintsTheStoredRow() {
        QFETCH(QStringList, setup);
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        // Setup entries must succeed, or the expected figures would rest on a different holding.
        for (const QString& s : setup)
            QCOMPARE(record(s).code, 0);
        const Run r = record(entry);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const auto row = printedRow(r.out);
        // Underscores in expected values become blanks, the same way record() treats entries. For
        // example, "XDATE=2024-01-02_00:00:00" expects "2024-01-02 00:00:00".
        for (const QString& pair : expected.split(u' ')) {
            const qsizetype eq = pair.indexOf(u'=');
            QCOMPARE(row.value(pair.left(eq)), pair.mid(eq + 1).replace(u'_', u' '));
        }
        // The row printed is the row stored.
        QVERIFY(dump(account_).contains(r.out.split(u'\n').at(1)));
    }

    // Each row pairs an entry with its exact stderr text. Several problems in one entry are
    // reported together, one per line, in a fixed order.
    void refusalsExitOneWithTheMessagesInOrder_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("messages");
        // With neither security nor shares given, both messages appear, the company one first.
        QTest::newRow("nothing typed")
            << "buy --price 3"
            << "Please enter a company names!\nPlease enter shares greater than zero!\n";
        // Newco has no card and no --symbol is given, unlike Acme, which gets its card from the
        // buy in the test body.
        QTest::newRow("no card") << "buy --security Newco --shares 1 --price 3"
                                 << "There is no security card for \"Newco\": give its symbol "
                                    "(and type) to make one.\n";
        QTest::newRow("zero denominator") << "buy --security Acme --shares 1 --price 1/0"
                                          << "Price: \"1/0\" is not a number!\n";
        QTest::newRow("split with 0") << "split --security Acme --ratio 0/1"
                                      << "Please enter a fraction for example 2 for 1 stock "
                                         "split!\n";
        QTest::newRow("sell of a short")
            << "sell --security Acme --shares 1 --price 3 --side S"
            << "Select a \"Buy\" or \"Sell\"  category first total shares must not show N/A!\n";
    }
    void refusalsExitOneWithTheMessagesInOrder() {
        QFETCH(QString, entry);
        QFETCH(QString, messages);
        // This buy creates the Acme card that the refused entries name, so each refusal is about
        // its own fault and not about a missing card.
        QCOMPARE(record("buy --security Acme --symbol acm --shares 10 --price 10").code, 0);
        const QString before = dump(account_);
        const Run r = record(entry);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, messages);
        QCOMPARE(r.out, QString());
        // Exit 1, the exact messages, nothing on stdout and an identical dump together show that a
        // refused entry writes nothing.
        QCOMPARE(dump(account_), before);
    }

    // Usage mistakes exit with 2, kept apart from the 1 of a refused entry. The cases are an
    // unknown kind, a remove without --yes, and a row id that is not a number.
    void usageErrors() {
        QCOMPARE(record("barter --security Acme").code, 2);
        QCOMPARE(record("2", QStringLiteral("remove")).code, 2); // no --yes
        QCOMPARE(record("x --yes", QStringLiteral("remove")).code, 2);
    }

    // edit and remove take the ROWID column of a printed row as their first argument.
    void editRestatesAndRemoveDeletes() {
        const auto rowid = [](const Run& r) { return printedRow(r.out).value("ROWID"); };
        QCOMPARE(record("buy --security Acme --symbol acm --shares 100 --price 10 "
                        "--date 2024-01-01")
                     .code,
                 0);
        const Run div = record("re-div --security Acme --shares 10 --price 11 --date 2024-01-02");
        const Run sale = record("sell --security Acme --shares 50 --price 12 --date 2024-01-03");
        // Average cost after the buy and the re-div is (100 × 10 + 10 × 11) / 110 = 10.0909..., so
        // 50 shares carry 504.545.
        QCOMPARE(printedRow(sale.out).value("SELLBASIS"), QStringLiteral("504.545"));
        // Raising the re-div to 20 shares makes its NET 20 × 11 = 220.
        const Run edited = record(rowid(div) + " --shares 20", QStringLiteral("edit"));
        QVERIFY2(edited.code == 0, qPrintable(edited.err));
        QCOMPARE(printedRow(edited.out).value("NET"), QStringLiteral("220"));
        // The later sale is restated: (1000 + 220) / 120 × 50 = 508.333333333333, which the dump
        // shows at full precision.
        QVERIFY(dump(account_).contains(QStringLiteral(",508.333333333333,")));
        // Editing a row id that does not exist is a refusal (exit 1), not a usage error.
        QCOMPARE(record("999 --shares 1", QStringLiteral("edit")).code, 1);
        QCOMPARE(record(rowid(sale) + " --yes", QStringLiteral("remove")).code, 0);
        // No Sell row remains in the account once the sale is removed.
        QVERIFY(!dump(account_).contains(QStringLiteral(",Sell,")));
        // Removing the same row again fails with exit 1.
        QCOMPARE(record(rowid(sale) + " --yes", QStringLiteral("remove")).code, 1);
    }

    // The file's entries imported at once and recorded one by one make the same transactions.
    void importEqualsRecordingOneByOne() {
        QFile file(kExample);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Prices come from quotes, which record has no command for.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString& l) { return l.startsWith(u"price,"); }),
                    lines.end());
        // The filtered copy is written into the temporary home, leaving the example file
        // untouched.
        const QString csv = QDir(home_.path()).filePath(QStringLiteral("entries.csv"));
        QFile out(csv);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A final newline is added after joining, because the split dropped it.
        out.write(lines.join(u'\n').toUtf8() + "\n");
        out.close();
        // The first account receives the whole file in one import.
        const Run imported = cli({QStringLiteral("import"), account_, csv});
        QVERIFY2(imported.code == 0, qPrintable(imported.err));

        // A second account in the same home receives the same entries, one record command at a
        // time.
        const QString byHand = QStringLiteral("byhand");
        QCOMPARE(cli({QStringLiteral("create"), byHand}).code, 0);
        // takeFirst removes the header, so the loop sees only entries. Column positions come from
        // the header rather than from a fixed order.
        const QStringList header = lines.takeFirst().split(u',');
        // Import kinds whose record verb is spelled differently. Any other kind is passed as it
        // stands.
        const QHash<QString, QString> alias = {
            {"dividend", "cash-div"}, {"reinvest", "re-div"}, {"fee", "fees"}};
        for (const QString& line : lines) {
            const QStringList f = line.split(u',');
            // A column missing from the header gives index −1, and value(−1) returns an empty
            // string, so that option is simply not passed.
            const auto at = [&](const char* c) { return f.value(header.indexOf(c)); };
            const QString kind = alias.value(at("kind"), at("kind"));
            QStringList args{QStringLiteral("record"), byHand, kind};
            for (const char* c : {"date", "security", "symbol", "shares", "price", "commission",
                                  "ratio", "firm", "memo"})
                if (!at(c).isEmpty())
                    args << QStringLiteral("--") + QLatin1StringView(c) << at(c);
            // Kinds in this trade list never get --amount. The other kinds pass it whenever the
            // line has one.
            const bool trade =
                QStringList{"buy", "sell", "short", "cover", "re-div"}.contains(kind);
            if (!trade && !at("amount").isEmpty())
                args << QStringLiteral("--amount") << at("amount");
            const Run r = cli(args);
            // On failure the message names the offending line along with the program's error.
            QVERIFY2(r.code == 0, qPrintable(line + u'\n' + r.err));
        }
        // Entry times differ with the second each was stored in; all else is the same.
        const auto withoutRecTime = [](const QString& dumped) {
            // Blanks the REC_TIME cell in every row of a dump, the header row included. Rows too
            // short to reach that column are left as they are.
            QStringList rows = dumped.split(u'\n');
            const qsizetype column = rows.first().split(u',').indexOf(u"REC_TIME");
            for (QString& row : rows) {
                QStringList cells = row.split(u',');
                if (cells.size() > column)
                    cells[column].clear();
                row = cells.join(u',');
            }
            return rows;
        };
        QCOMPARE(withoutRecTime(dump(account_)), withoutRecTime(dump(byHand)));
        // Security cards and the BFirm table must match too, not only the transactions.
        QCOMPARE(dump(account_, QStringLiteral("info")), dump(byHand, QStringLiteral("info")));
        QCOMPARE(dump(account_, QStringLiteral("BFirm")), dump(byHand, QStringLiteral("BFirm")));
    }

    // Each row is a bad fourth line after two good ones. The whole file must be refused, with that
    // line named.
    void importRefusesTheWholeFile_data() {
        QTest::addColumn<QString>("badLine");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown kind") << "barter,2024-06-01,Acme,,1,1,,,"
                                      << "line 4: unknown kind \"barter\"";
        QTest::newRow("bad date") << "buy,2024-13-01,Acme,,1,1,,,"
                                  << "line 4: \"2024-13-01\" is not a date (YYYY-MM-DD)";
        // The file's own buy holds 10 shares, so selling 11 exceeds the holding.
        QTest::newRow("sell of more than held") << "sell,2024-06-01,Acme,,11,12,,,"
                                                << "line 4: Cannot sell more shares than you own!";
        QTest::newRow("bad number") << "buy,2024-06-01,Acme,,1x,1,,,"
                                    << "line 4: Shares: \"1x\" is not a number!";
        // 1 share at 10 plus 1 commission gives a net of 11, which the amount column's 12
        // contradicts.
        QTest::newRow("net differs") << "buy,2024-06-01,Acme,,1,10,1,12,"
                                     << "line 4: the amount 12 differs from the net 11 the entry "
                                        "gives";
    }
    void importRefusesTheWholeFile() {
        QFETCH(QString, badLine);
        QFETCH(QString, reason);
        const QString before = dump(account_);
        const QString cards = dump(account_, QStringLiteral("info"));
        const QString csv = QDir(home_.path()).filePath(QStringLiteral("bad.csv"));
        QFile out(csv);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(("kind,date,security,symbol,shares,price,commission,amount,ratio\n"
                   "buy,2024-01-01,Acme,ACM,10,10,,,\n"
                   "deposit,2024-01-02,,,,,,100,\n" +
                   badLine + "\n")
                      .toUtf8());
        out.close();
        const Run r = cli({QStringLiteral("import"), account_, csv});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, reason + u'\n');
        // Comparing both dumps shows that neither the valid buy and deposit nor the card for ACM
        // survive the refusal.
        QCOMPARE(dump(account_), before);
        QCOMPARE(dump(account_, QStringLiteral("info")), cards);
    }
};

QTEST_GUILESS_MAIN(CliRecordTest)
#include "test_cli_record.moc"
