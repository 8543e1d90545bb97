/*
 * Tests the account store: writing rows cut to column width, nested transactions with injected
 * failures, error texts and change notices. It also covers creating, opening, converting,
 * compacting and deleting accounts, and a file that is damaged, vanishes or has its writer killed.
 * Every test works in files under the shared temporary home_, mostly through accounts created
 * under root(). Helpers build files the store did not write: buildOldLayout drops columns from the
 * current CREATE statements to make an earlier-layout account, and flipBit damages one bit. runCli
 * returns the command-line program's exit code followed by its output, so one string carries both.
 */
#include "app/session/AccountSession.h"
#include "app/store/Account.h"
#include "app/store/Accounts.h"
#include "app/store/Database.h"
#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "common/Paths.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;

namespace {

// Gives the whole contents of a file, or an empty array when the file cannot be opened.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening a QFile WriteOnly truncates it, so the file ends up holding exactly bytes.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The table name is appended as text, and callers pass only fixed names. count(*) always returns
// one row.
int countRows(Database& db, const QString& table) {
    Statement s = db.prepare(QStringLiteral("SELECT count(*) FROM ") + table);
    s.next();
    return int(s.number(0));
}

QStringList columnsOf(Database& db, const QString& table) {
    QStringList out;
    Statement s = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (s.next())
        out << s.text(1);
    return out;
}

// Column names of a schema Table, in the order it declares them.
QStringList schemaColumns(const Table& t) {
    QStringList out;
    for (const Column& c : t.columns)
        out << QLatin1StringView(c.name);
    return out;
}

// An account file of the earlier layout: invest without SYMBOL and REC_TIME_TEMP, FIFO without
// the wash-sale columns; a few transactions and a holdings row with a symbol.
void buildOldLayout(const QString& folder) {
    // Tables are created from the current schema minus the listed columns. They are then filled
    // with an info row, a buy and a sell of Acme Corp, and a holdings row carrying the symbol
    // ACME.
    QDir().mkpath(folder);
    auto db = Database::open(folder + QStringLiteral("/holdfolio.mdb"), Database::OpenMode::Create);
    // Takes the text between the first '(' and the last character of createSql and splits it on ",
    // ". It keeps each definition whose first word is not in skip, so for "A Numeric, WASHGL
    // Numeric" with WASHGL skipped only "A Numeric" remains. No definition may itself contain ",
    // ".
    const auto createWithout = [&](const Table& t, const QStringList& skip) {
        QStringList defs;
        const QString full = t.createSql();
        const QString inner = full.mid(full.indexOf(u'(') + 1).chopped(1);
        for (const QString& def : inner.split(QStringLiteral(", ")))
            if (!skip.contains(def.section(u' ', 0, 0)))
                defs << def;
        db->exec(QStringLiteral("CREATE TABLE %1 (%2)")
                     .arg(QLatin1StringView(t.name), defs.join(u", ")));
    };
    createWithout(schema::invest, {QStringLiteral("SYMBOL"), QStringLiteral("REC_TIME_TEMP")});
    createWithout(schema::info, {});
    createWithout(schema::UpdateV, {});
    createWithout(schema::HotWatch, {});
    createWithout(schema::BFirm, {});
    createWithout(schema::FIFO, {QStringLiteral("WASHBASIS"), QStringLiteral("WASHGL"),
                                 QStringLiteral("WASHPERCENT")});
    createWithout(schema::adjust, {});
    // createWithout builds tables only, so this index is created by hand.
    db->exec(QStringLiteral("CREATE UNIQUE INDEX xsecurity ON INFO (Security)"));
    // The info row gets ROWID 1 and records cash 500 and version 1.00; the two Acme rows that
    // follow get ROWIDs 2 and 3.
    db->exec(QStringLiteral(
        "INSERT INTO invest (CATAGORY, ACC_TYPE, ACC_METHOD, CASH_BAL, CURR_VALUE, DBVERSION) "
        "VALUES ('Info', 'Personal', 'FIFO ', 500, 500, '1.00')"));
    // A buy of 10 at 5 and a sell of 4 at 6. SHARES_SQL and NETD carry the sign (10 and 50, then
    // -4 and -20), and REC_TIME is set; the conversion tests expect these values to survive.
    db->exec(QStringLiteral(
        "INSERT INTO invest (SECURITY, XDATE, SHARES, SHARES_SQL, PRICE, CATAGORY, NET, NETD, "
        "REC_TIME, L_S) VALUES ('Acme Corp', '2020-01-02 00:00:00', 10, 10, 5, 'Buy', 50, 50, "
        "'2020-01-02 10:11:12', 'L')"));
    db->exec(QStringLiteral(
        "INSERT INTO invest (SECURITY, XDATE, SHARES, SHARES_SQL, PRICE, CATAGORY, NET, NETD, "
        "REC_TIME, L_S) VALUES ('Acme Corp', '2020-03-02 00:00:00', 4, -4, 6, 'Sell', 24, -20, "
        "'2020-03-02 08:00:00', 'L')"));
    // Holdings row pairing Acme Corp with ACME. After conversion, the invest rows of Acme Corp are
    // expected to carry that symbol.
    db->exec(QStringLiteral("INSERT INTO UpdateV (SECURITY, SYMBOL, L_S, TOTSHARES) VALUES ('Acme "
                            "Corp', 'ACME', 'L', 6)"));
}

// Flips one bit of the file, at offset bytes into page `page` (1-based).
void flipBit(const QString& file, qint64 pageSize, qint64 page, qint64 offset) {
    // The byte address is (page - 1) * pageSize + offset, so page 3 of 4096 bytes with offset 5 is
    // byte 8197. XOR with 0x02 flips bit 1. The second seek is needed because getChar moved the
    // position past the byte.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek((page - 1) * pageSize + offset));
    char byte = 0;
    QVERIFY(f.getChar(&byte));
    QVERIFY(f.seek((page - 1) * pageSize + offset));
    QVERIFY(f.putChar(char(byte ^ 0x02)));
}

QString runCli(const QStringList& args) {
    // Waits up to 30 s. The result is the exit code, a blank, then standard output and standard
    // error, so callers test a prefix such as "0 " or "3 ".
    QProcess cli;
    cli.start(QStringLiteral(HOLDFOLIO_CLI_PATH), args);
    cli.waitForFinished(30000);
    return QString::number(cli.exitCode()) + u' ' + QString::fromUtf8(cli.readAllStandardOutput()) +
           QString::fromUtf8(cli.readAllStandardError());
}

} // namespace

// home_ is one temporary home for the whole run, so tests choose account and file names that no
// other test uses.
class TestStore : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    // Accounts folder inside home_, where createAccount puts each account.
    QString root() const { return accountsRoot(home_.path()); }

private slots:
    // Inserted and updated text is cut to its column width: CATAGORY to 10 characters, TAXSTATUS
    // to 20 and L_S to 1. createSchema must also give invest and UpdateV the schema's columns in
    // order.
    void textIsCutToColumnWidth() {
        auto db =
            Database::open(home_.filePath(QStringLiteral("cut.mdb")), Database::OpenMode::Create);
        schema::createSchema(*db);
        const qint64 id =
            insertRow(*db, schema::invest,
                      {{QStringLiteral("CATAGORY"), QStringLiteral("Margin Interest")},
                       {QStringLiteral("TAXSTATUS"), QStringLiteral("Short Term Tax Exempt")}});
        updateRow(*db, schema::invest, id, {{QStringLiteral("L_S"), QStringLiteral("Long")}});
        Statement s = db->prepare(QStringLiteral("SELECT CATAGORY, TAXSTATUS, L_S FROM invest"));
        QVERIFY(s.next());
        QCOMPARE(s.text(0), QStringLiteral("Margin Int"));
        QCOMPARE(s.text(1), QStringLiteral("Short Term Tax Exemp"));
        QCOMPARE(s.text(2), QStringLiteral("L"));
        QCOMPARE(columnsOf(*db, QStringLiteral("invest")), schemaColumns(schema::invest));
        QCOMPARE(columnsOf(*db, QStringLiteral("UpdateV")), schemaColumns(schema::UpdateV));
    }

    // Security cards are unique, so a second Acme card must throw StoreError, while two identical
    // firms are both stored.
    void securityCardsAreUniqueFirmsAreNot() {
        auto db =
            Database::open(home_.filePath(QStringLiteral("uniq.mdb")), Database::OpenMode::Create);
        schema::createSchema(*db);
        insertRow(*db, schema::info, {{QStringLiteral("SECURITY"), QStringLiteral("Acme")}});
        QVERIFY_THROWS_EXCEPTION(
            StoreError,
            insertRow(*db, schema::info, {{QStringLiteral("SECURITY"), QStringLiteral("Acme")}}));
        insertRow(*db, schema::BFirm, {{QStringLiteral("FIRM"), QStringLiteral("Broker")}});
        insertRow(*db, schema::BFirm, {{QStringLiteral("FIRM"), QStringLiteral("Broker")}});
        QCOMPARE(countRows(*db, QStringLiteral("BFirm")), 2);
        // An empty sum is NULL; readers take it as 0.
        Statement s = db->prepare(QStringLiteral("SELECT SUM(NETD) FROM invest"));
        QVERIFY(s.next());
        QVERIFY(s.isNull(0));
        QCOMPARE(s.number(0), 0.0);
    }

    // With failAtStatement set to 1, 2 and 3 in turn, each run must throw InjectedFailure on a
    // statement starting with SAVEPOINT or INSERT. After every run BFirm must be empty: even a
    // committed inner transaction is undone with the outer one, and no round's row stays.
    void transactionIsAllOrNothing() {
        auto db =
            Database::open(home_.filePath(QStringLiteral("tx.mdb")), Database::OpenMode::Create);
        schema::createSchema(*db);
        for (int failAt = 1; failAt <= 3; ++failAt) {
            db->failAtStatement(failAt);
            try {
                DbTransaction outer(*db);
                insertRow(*db, schema::BFirm, {{QStringLiteral("FIRM"), QStringLiteral("A")}});
                {
                    DbTransaction inner(*db);
                    insertRow(*db, schema::BFirm, {{QStringLiteral("FIRM"), QStringLiteral("B")}});
                    inner.commit();
                }
                outer.commit();
                QFAIL("the injected failure did not fire");
            } catch (const InjectedFailure& e) {
                QVERIFY2(e.statement().startsWith("SAVEPOINT") ||
                             e.statement().startsWith("INSERT"),
                         qPrintable(e.statement()));
            }
            QCOMPARE(countRows(*db, QStringLiteral("BFirm")), 0);
        }
    }

    // The error of a failed statement names the statement, for the report a user sends.
    void storeErrorsKeepTheFailingStatement_data() {
        // "prepared" fails while preparing because the column does not exist. "stepped" fails when
        // run because the two equal values break the uniqueness of SECURITY. The text ending in
        // ';' goes through exec instead of a prepared statement.
        QTest::addColumn<QString>("sql");
        QTest::newRow("prepared") << "SELECT nothing FROM invest";
        QTest::newRow("stepped") << "INSERT INTO info (SECURITY) VALUES ('Acme'), ('Acme')";
        QTest::newRow("run as text") << "UPDATE nowhere SET A = 1;";
    }
    // The error must be of kind Engine, keep the statement exactly as given, and carry non-empty
    // text that does not include the SQL. The file is removed at the end so the next data row
    // starts with a new one.
    void storeErrorsKeepTheFailingStatement() {
        QFETCH(QString, sql);
        auto db =
            Database::open(home_.filePath(QStringLiteral("err.mdb")), Database::OpenMode::Any);
        schema::createSchema(*db);
        try {
            if (sql.endsWith(u';'))
                db->exec(sql);
            else
                db->prepare(sql).run();
            QFAIL("the statement went through");
        } catch (const StoreError& e) {
            QCOMPARE(e.kind(), StoreError::Kind::Engine);
            QCOMPARE(e.statement(), sql);
            QVERIFY(!e.text().isEmpty());
            QVERIFY(!e.text().contains(sql)); // the text a user reads stays the engine's
        }
        QFile::remove(home_.filePath(QStringLiteral("err.mdb")));
    }

    // Notes of changes reach the account's listeners once, after the outermost commit, and only
    // for work that was committed.
    void changesAreAnnouncedOnceAfterCommit() {
        NewAccount created;
        created.name = QStringLiteral("Signals");
        const QString path = holdfolio::createAccount(root(), created);
        Account account(connectAccount(path), path);
        Database& db = account.db();
        QSignalSpy transactions(&account, &Account::transactionsChanged);
        QSignalSpy prices(&account, &Account::pricesChanged);
        QSignalSpy cards(&account, &Account::cardsChanged);
        QSignalSpy firms(&account, &Account::firmsChanged);
        // counts() lists the spies in the order transactions, prices, cards, firms.
        const auto counts = [&] {
            return QList<int>{int(transactions.count()), int(prices.count()), int(cards.count()),
                              int(firms.count())};
        };
        {
            // Notes from the outer transaction and from its committed inner one are merged, so
            // Prices, noted twice, is announced once. Firms, noted in a savepoint left without
            // commit, is dropped with it, giving {1, 1, 1, 0}.
            DbTransaction outer(db);
            db.noteChange(DataChange::Transactions | DataChange::Prices);
            {
                DbTransaction inner(db);
                db.noteChange(DataChange::Prices | DataChange::Cards);
                inner.commit();
            }
            {
                DbTransaction undone(db);
                db.noteChange(DataChange::Firms);
            }
            QCOMPARE(counts(), QList<int>({0, 0, 0, 0})); // nothing before the outer commit
            outer.commit();
        }
        QCOMPARE(counts(), QList<int>({1, 1, 1, 0}));
        {
            // This outer transaction ends without commit, so the notes of its committed inner
            // transaction are dropped along with its own.
            DbTransaction failed(db);
            db.noteChange(DataChange::Firms);
            DbTransaction inner(db);
            db.noteChange(DataChange::Cards);
            inner.commit();
        }
        QCOMPARE(counts(), QList<int>({1, 1, 1, 0}));
        db.noteChange(DataChange::Firms); // outside a transaction: at once
        QCOMPARE(counts(), QList<int>({1, 1, 1, 1}));
        // A connection handed back announces nothing more.
        std::unique_ptr<Database> released = account.release();
        released->noteChange(DataChange::Transactions);
        QCOMPARE(counts(), QList<int>({1, 1, 1, 1}));
    }

    // rows is the expected invest row count: the info row alone for a zero or negative balance,
    // plus a Deposit row for a positive one. A 35-character name is accepted, while 36 is refused
    // in createAccountRefusesBadNames.
    void createAccount_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("rows");
        QTest::newRow("no opening cash") << "Zero" << 0.0 << 1;
        QTest::newRow("opening deposit") << "Funded" << 1000.0 << 2;
        QTest::newRow("negative start") << "Margin" << -50.0 << 1;
        QTest::newRow("35 characters") << QString(35, u'x') << 1.0 << 2;
    }
    // before is one second back because XDATE holds whole seconds. The account type keeps its
    // trailing blank, currentValue is 0 whatever the cash, and the recorded version is 1.01. For a
    // deposit, SECURITY is Cash Trans and NET and NETD equal the balance; XDATE lies between
    // before and now, and REC_TIME and SHARES_SQL stay NULL.
    void createAccount() {
        QFETCH(QString, name);
        QFETCH(double, balance);
        QFETCH(int, rows);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QString path = holdfolio::createAccount(
            root(), {name, QStringLiteral("IRA "), QStringLiteral("Average Cost"), balance});
        QVERIFY(listAccounts(root()).contains(name));
        auto db = connectAccount(path);
        QCOMPARE(countRows(*db, QStringLiteral("invest")), rows);
        const AccountFacts f = readAccountFacts(*db);
        QCOMPARE(f.type, QStringLiteral("IRA "));
        QCOMPARE(f.method, QStringLiteral("Average Cost"));
        QCOMPARE(f.cashBalance, balance);
        QCOMPARE(f.currentValue, 0.0); // no positions yet, whatever the cash
        QCOMPARE(f.version, QStringLiteral("1.01"));
        if (rows == 2) {
            Statement s =
                db->prepare(QStringLiteral("SELECT SECURITY, NET, NETD, XDATE, REC_TIME, "
                                           "SHARES_SQL FROM invest WHERE CATAGORY='Deposit'"));
            QVERIFY(s.next());
            QCOMPARE(s.text(0), QStringLiteral("Cash Trans"));
            QCOMPARE(s.number(1), balance);
            QCOMPARE(s.number(2), balance);
            const QDateTime at =
                QDateTime::fromString(s.text(3), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY(at >= before && at <= QDateTime::currentDateTime());
            QVERIFY(s.isNull(4));
            QVERIFY(s.isNull(5));
        }
    }

    // The names are refused for being empty or holding path separators, control or line-separator
    // characters, or U+FFFD. Other rows are dot names, names with a leading dot or blanks at
    // either end, names over 35 characters, and names matching an existing folder in any letter
    // case.
    void createAccountRefusesBadNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("separator") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("leaves root") << "../Escaped";
        QTest::newRow("too long") << QString(36, u'y');
        QTest::newRow("exists") << "Taken";
        QTest::newRow("exists in other letter case") << "tAKEN";
        QTest::newRow("newline") << "Two\nLines";
        QTest::newRow("control character") << "Bell\a";
        QTest::newRow("line separator") << QStringLiteral("Two\u2028Lines");
        QTest::newRow("leading dot") << ".hidden";
        QTest::newRow("only blanks") << "   ";
        QTest::newRow("leading blank") << " Lead";
        QTest::newRow("trailing blank") << "Trail ";
        QTest::newRow("was not UTF-8") << QStringLiteral("Bad\uFFFD");
    }
    // Taken is a user folder with no account file, yet both it and tAKEN must be refused. Listings
    // of home_ and of root(), hidden entries included, must be unchanged afterwards, so a refused
    // name leaves no folder or file behind. Taken also gets no account file.
    void createAccountRefusesBadNames() {
        QFETCH(QString, name);
        // A folder of the user's that is no account: its name is taken all the same.
        QDir().mkpath(root() + QStringLiteral("/Taken"));
        writeFile(root() + QStringLiteral("/Taken/letter.doc"), "mine");
        const QStringList outside =
            QDir(home_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList accounts =
            QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        try {
            holdfolio::createAccount(root(), {name});
            QFAIL("created an account with a bad name");
        } catch (const StoreError& e) {
            QCOMPARE(e.text(), QLatin1StringView(kMsgCouldNotCreate));
        }
        QCOMPARE(QDir(home_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside);
        QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 accounts);
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/Taken/holdfolio.mdb")));
    }

    // What an interrupted creation (or an older delete) leaves does not block the name.
    void createReusesLeftoverFolders_data() {
        // Each leftover is written as 600 zero bytes.
        QTest::addColumn<QStringList>("left");
        QTest::newRow("empty folder") << QStringList{};
        QTest::newRow("file being built") << QStringList{
            QStringLiteral("holdfolio.mdb.new"), QStringLiteral("holdfolio.mdb.new-journal")};
        QTest::newRow("journal of a deleted file")
            << QStringList{QStringLiteral("holdfolio.mdb-journal")};
    }
    // The folder is named Left plus the data tag. Creating an account of that name must succeed
    // and leave holdfolio.mdb as the only entry, so the leftovers are gone, and the opening cash
    // of 7 must be recorded.
    void createReusesLeftoverFolders() {
        QFETCH(QStringList, left);
        const QString folder = root() + QStringLiteral("/Left ") + QTest::currentDataTag();
        QVERIFY(QDir().mkpath(folder));
        for (const QString& f : left)
            writeFile(folder + u'/' + f, QByteArray(600, '\0'));
        holdfolio::createAccount(root(), {QFileInfo(folder).fileName(), QStringLiteral("Trust"),
                                          QStringLiteral("FIFO "), 7});
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("holdfolio.mdb")});
        QCOMPARE(readAccountFacts(*connectAccount(folder)).cashBalance, 7.0);
    }

    // Each run draws 8192 fresh random bytes.
    void openRefusesFilesThatAreNoAccount_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random(8192, 0);
        for (char& c : random)
            c = char(QRandomGenerator::global()->bounded(256));
        QTest::newRow("random bytes") << random;
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("plain text") << QByteArray("Dear diary,\nbought shares today.\n");
    }
    // Each file must be refused with kind NotADatabase and non-empty text. The refusal must not
    // write: the bytes stay as they were, and no -journal file appears.
    void openRefusesFilesThatAreNoAccount() {
        QFETCH(QByteArray, bytes);
        const QString folder = root() + QStringLiteral("/Junk");
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/holdfolio.mdb");
        writeFile(file, bytes);
        try {
            connectAccount(folder);
            QFAIL("opened a file that is no account");
        } catch (const StoreError& e) {
            QCOMPARE(e.kind(), StoreError::Kind::NotADatabase);
            QVERIFY(!e.text().isEmpty());
        }
        QCOMPARE(readAll(file), bytes);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
    }

    // A key given at creation encrypts the file, so the schema text cannot be read in it. Opening
    // without the key or with a wrong one throws, and the right key opens it with its tables.
    void encryptedAccountNeedsItsKey() {
        const QString file = home_.filePath(QStringLiteral("locked.mdb"));
        {
            auto db = Database::open(file, Database::OpenMode::Create, QStringLiteral("s3cret"));
            schema::createSchema(*db);
        }
        QVERIFY(!readAll(file).contains("CREATE TABLE"));
        QVERIFY_THROWS_EXCEPTION(StoreError, Database::open(file, Database::OpenMode::Existing));
        QVERIFY_THROWS_EXCEPTION(StoreError, Database::open(file, Database::OpenMode::Existing,
                                                            QStringLiteral("wrong")));
        auto db = Database::open(file, Database::OpenMode::Existing, QStringLiteral("s3cret"));
        QVERIFY(db->hasTable(QStringLiteral("invest")));
    }

    // A second connection in this process gets InUse, and the command-line program exits with 3
    // and says "in use". The first connection keeps writing, and once it is reset a new connection
    // sees its row.
    void secondOpenIsRefusedFirstKeepsWorking() {
        const QString path =
            holdfolio::createAccount(root(), {QStringLiteral("Busy"), QStringLiteral("Personal"),
                                              QStringLiteral("FIFO "), 10});
        auto first = connectAccount(path);
        try {
            connectAccount(path);
            QFAIL("a second connection opened the account");
        } catch (const StoreError& e) {
            QCOMPARE(e.kind(), StoreError::Kind::InUse);
        }
        // Another program gets a clear error too.
        QProcess cli;
        cli.start(QStringLiteral(HOLDFOLIO_CLI_PATH),
                  {QStringLiteral("--home"), home_.path(), QStringLiteral("info"),
                   QStringLiteral("Busy")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 3);
        QVERIFY(cli.readAllStandardError().contains("in use"));
        insertRow(*first, schema::BFirm, {{QStringLiteral("FIRM"), QStringLiteral("Still here")}});
        QCOMPARE(countRows(*first, QStringLiteral("BFirm")), 1);
        first.reset();
        auto again = connectAccount(path);
        QCOMPARE(countRows(*again, QStringLiteral("BFirm")), 1);
    }

    // The first convertAccount returns true and brings invest and FIFO to the current columns, in
    // order. ROWID 2 is the first Acme row, since the info row is ROWID 1. It must get SYMBOL ACME
    // from the holdings row and keep its REC_TIME, and the sell keeps NETD -20. A second call
    // returns false.
    void conversionBringsOldLayoutUpToDate() {
        const QString folder = root() + QStringLiteral("/Old");
        buildOldLayout(folder);
        auto db = connectAccount(folder);
        QVERIFY(convertAccount(*db));
        QCOMPARE(columnsOf(*db, QStringLiteral("invest")), schemaColumns(schema::invest));
        QCOMPARE(columnsOf(*db, QStringLiteral("FIFO")), schemaColumns(schema::FIFO));
        Statement s = db->prepare(QStringLiteral("SELECT ROWID, SYMBOL, REC_TIME, NETD FROM invest "
                                                 "WHERE SECURITY='Acme Corp' ORDER BY ROWID"));
        QVERIFY(s.next());
        QCOMPARE(s.number(0), 2.0);
        QCOMPARE(s.text(1), QStringLiteral("ACME"));
        QCOMPARE(s.text(2), QStringLiteral("2020-01-02 10:11:12"));
        QVERIFY(s.next());
        QCOMPARE(s.text(2), QStringLiteral("2020-03-02 08:00:00"));
        QCOMPARE(s.number(3), -20.0);
        QCOMPARE(countRows(*db, QStringLiteral("invest")), 3);
        QVERIFY(!convertAccount(*db)); // a current file is left alone
    }

    // Columns and indexes that a user or a later version added survive the conversion, with
    // every value.
    void conversionKeepsUnknownColumnsAndIndexes() {
        // The old file gets an extra invest column with a blank in its name, an extra FIFO column,
        // values 'kept 1' to 'kept 3' built from ROWID, and an index on the extra column.
        // Conversion then runs through the command-line info command, which must exit 0.
        // Afterwards invest, apart from My Note, has the schema's columns in order, and the values
        // and the index are still there.
        const QString folder = root() + QStringLiteral("/OldPlus");
        buildOldLayout(folder);
        {
            auto db = Database::open(folder + QStringLiteral("/holdfolio.mdb"),
                                     Database::OpenMode::Existing);
            db->exec(QStringLiteral("ALTER TABLE invest ADD COLUMN \"My Note\" Char(40)"));
            db->exec(QStringLiteral("ALTER TABLE FIFO ADD COLUMN LOTID Numeric"));
            db->exec(QStringLiteral("UPDATE invest SET \"My Note\" = 'kept ' || ROWID"));
            db->exec(QStringLiteral("CREATE INDEX my_notes ON invest (\"My Note\")"));
        }
        QCOMPARE(runCli({QStringLiteral("--home"), home_.path(), QStringLiteral("info"),
                         QStringLiteral("OldPlus")})
                     .left(2),
                 QStringLiteral("0 "));
        auto db = connectAccount(folder);
        QStringList known = columnsOf(*db, QStringLiteral("invest"));
        known.removeAll(QStringLiteral("My Note"));
        QCOMPARE(known, schemaColumns(schema::invest));
        QVERIFY(columnsOf(*db, QStringLiteral("FIFO")).contains(QStringLiteral("LOTID")));
        Statement s = db->prepare(
            QStringLiteral("SELECT group_concat(\"My Note\", '|') FROM invest ORDER BY ROWID"));
        QVERIFY(s.next());
        QCOMPARE(s.text(0), QStringLiteral("kept 1|kept 2|kept 3"));
        Statement index = db->prepare(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'my_notes'"));
        QVERIFY(index.next());
        QCOMPARE(index.integer(0), 1);
    }

    // Every statement of the conversion in turn fails: the file stays in the old layout, whole.
    void conversionIsAllOrNothing() {
        // failAt rises from 1, with a new connection each round, until a round converts without
        // hitting the injected failure. Every failed round must leave the old layout: no SYMBOL,
        // no WASHGL and 3 invest rows. failAt < 50 stops the test if conversion never completes,
        // and failAt > 5 at the end requires that at least five statements were made to fail.
        const QString folder = root() + QStringLiteral("/OldFail");
        buildOldLayout(folder);
        const QString file = folder + QStringLiteral("/holdfolio.mdb");
        int failAt = 1;
        for (;; ++failAt) {
            auto db = connectAccount(folder);
            db->failAtStatement(failAt);
            bool converted = false;
            try {
                converted = convertAccount(*db);
            } catch (const InjectedFailure&) {
            }
            if (converted)
                break;
            QVERIFY(!db->hasColumn(QStringLiteral("invest"), QStringLiteral("SYMBOL")));
            QVERIFY(!db->hasColumn(QStringLiteral("FIFO"), QStringLiteral("WASHGL")));
            QCOMPARE(countRows(*db, QStringLiteral("invest")), 3);
            QVERIFY(failAt < 50);
        }
        QVERIFY(failAt > 5);
    }

    // recorded is the ver value in the [dbVersion] section of the ini file; an empty value means
    // no file is written. "1.1" counts as up to date because the versions compare as text: at the
    // third character, its '1' is greater than the '0' of "1.01".
    void convertAccountsCommandKeepsTheVersionRecord_data() {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<bool>("converts");
        QTest::newRow("no record") << QString() << true;
        QTest::newRow("older") << "0.99" << true;
        QTest::newRow("same") << "1.01" << false;
        QTest::newRow("text compare says higher") << "1.1" << false;
    }
    // The folder is Cmd plus the numeric code of the tag's first character, so "older" gives
    // Cmd111, and it is rebuilt in the old layout each time. When the record is older or missing,
    // the command answers kMsgConversionDone, invest gains SYMBOL, and a second run reports 1.01,
    // showing the record was updated. Otherwise the answer quotes the recorded version and the
    // file keeps its old layout.
    void convertAccountsCommandKeepsTheVersionRecord() {
        QFETCH(QString, recorded);
        QFETCH(bool, converts);
        const QString folder =
            root() + QStringLiteral("/Cmd") + QString::number(QTest::currentDataTag()[0]);
        QDir(folder).removeRecursively();
        buildOldLayout(folder);
        const QString ini = home_.filePath(QStringLiteral("holdfolio.Ini"));
        QFile::remove(ini);
        if (!recorded.isEmpty())
            writeFile(ini, "[dbVersion]\nver=" + recorded.toLatin1() + "\n");
        auto db = connectAccount(folder);
        const QString msg = convertAccountsCommand(ini, db.get());
        if (converts) {
            QCOMPARE(msg, QLatin1StringView(kMsgConversionDone));
            QVERIFY(db->hasColumn(QStringLiteral("invest"), QStringLiteral("SYMBOL")));
            QCOMPARE(convertAccountsCommand(ini, db.get()),
                     QStringLiteral("The current database version 1.01 is up to date"));
        } else {
            QCOMPARE(msg, QStringLiteral("The current database version ") + recorded +
                              QStringLiteral(" is up to date"));
            QVERIFY(!db->hasColumn(QStringLiteral("invest"), QStringLiteral("SYMBOL")));
        }
    }

    // 200 firm rows are added and then deleted before closing. closeAccountDatabase must return
    // true and overwrite the stale temp.mdb, and the account must reopen with its cash of 25 and 2
    // invest rows.
    void compactionKeepsThePreviousFile() {
        const QString path =
            holdfolio::createAccount(root(), {QStringLiteral("Compact"), QStringLiteral("Personal"),
                                              QStringLiteral("FIFO "), 25});
        const QString temp = path + QStringLiteral("/temp.mdb");
        writeFile(temp, "stale copy");
        auto db = connectAccount(path);
        for (int i = 0; i < 200; ++i)
            insertRow(*db, schema::BFirm, {{QStringLiteral("FIRM"), QString::number(i)}});
        db->exec(QStringLiteral("DELETE FROM BFirm"));
        QVERIFY(closeAccountDatabase(std::move(db)));
        QVERIFY(readAll(temp) != "stale copy");
        auto reopened = connectAccount(path);
        QCOMPARE(readAccountFacts(*reopened).cashBalance, 25.0);
        QCOMPARE(countRows(*reopened, QStringLiteral("invest")), 2);
    }

    // Files the store knows must go, from temp.mdb to the journal, WAL and .new files, and so must
    // Gone_holdfol.mdb in the home folder. The user's letter.doc keeps the folder in place. The
    // question names the full path.
    void deleteKeepsFoldersWithOtherFiles() {
        const QString path =
            holdfolio::createAccount(root(), {QStringLiteral("Gone"), QStringLiteral("Personal"),
                                              QStringLiteral("FIFO "), 0});
        for (const char* side :
             {"quotes.txt", "temp.mdb", "holdfolio.mdb-journal", "holdfolio.mdb-wal",
              "holdfolio.mdb-shm", "holdfolio.mdb.new", "holdfolio.mdb.new-journal"})
            writeFile(path + u'/' + QLatin1StringView(side), "x");
        writeFile(path + QStringLiteral("/letter.doc"), "mine");
        writeFile(home_.filePath(QStringLiteral("Gone_holdfol.mdb")), "x");
        QCOMPARE(deleteAccountQuestion(path), QStringLiteral("Delete Account ") + path + u'?');
        deleteAccount(path, home_.path());
        QCOMPARE(QDir(path).entryList(QDir::Files), QStringList{QStringLiteral("letter.doc")});
        QVERIFY(!QFileInfo::exists(home_.filePath(QStringLiteral("Gone_holdfol.mdb"))));
        QVERIFY(!listAccounts(root()).contains(QStringLiteral("Gone")));
        QFile::remove(path + QStringLiteral("/letter.doc"));
        // With no other files in it, the whole folder goes.
        const QString empty = holdfolio::createAccount(root(), {QStringLiteral("Gone2")});
        deleteAccount(empty, home_.path());
        QVERIFY(!QFileInfo::exists(empty));

        // A known file that cannot be removed is reported, after everything else went.
        const QString stuck = holdfolio::createAccount(root(), {QStringLiteral("Gone3")});
        // temp.mdb is made a non-empty folder so it cannot be removed as a file. The error must
        // name it, and the folder must already have stopped being an account.
        QVERIFY(QDir().mkpath(stuck + QStringLiteral("/temp.mdb/inside")));
        try {
            deleteAccount(stuck, home_.path());
            QFAIL("a file that stayed was not reported");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("could not be removed")) &&
                         e.text().contains(QStringLiteral("temp.mdb")),
                     qPrintable(e.text()));
        }
        QVERIFY(!isAccountFolder(stuck));
    }

    // A flipped bit that the engine would not notice by itself: the account is refused at open
    // with a message pointing at the backups, `check` names the damage, and no build answers
    // from it.
    void damagedFileIsRefused_data() {
        // "header" flips a bit in the index page's header, and "key" flips one inside a security
        // name stored in an index entry.
        QTest::addColumn<QString>("where");
        QTest::newRow("index page header") << "header";
        QTest::newRow("security name in an index key") << "key";
    }
    // Twelve Acme rows fill the invest_security index, and its root page and the page size locate
    // it in the file. After the flip, opening must be refused with text naming the damage and the
    // backups. The check command must exit 3 with "is damaged", and rebuilding holdings must also
    // exit 3.
    void damagedFileIsRefused() {
        QFETCH(QString, where);
        const QString name = QStringLiteral("Damaged ") + where;
        const QString path = holdfolio::createAccount(root(), {name});
        qint64 pageSize = 0;
        qint64 indexPage = 0;
        {
            auto db = connectAccount(path);
            for (int i = 0; i < 12; ++i)
                insertRow(*db, schema::invest,
                          {{QStringLiteral("SECURITY"), QStringLiteral("Acme %1").arg(i)},
                           {QStringLiteral("CATAGORY"), QStringLiteral("Buy")},
                           {QStringLiteral("SHARES_SQL"), 9},
                           {QStringLiteral("L_S"), QStringLiteral("L")}});
            Statement s = db->prepare(QStringLiteral(
                "SELECT rootpage FROM sqlite_master WHERE name = 'invest_security'"));
            QVERIFY(s.next());
            indexPage = s.integer(0);
            Statement size = db->prepare(QStringLiteral("PRAGMA page_size"));
            QVERIFY(size.next());
            pageSize = size.integer(0);
        }
        const QString file = path + QStringLiteral("/holdfolio.mdb");
        if (where == u"header") {
            flipBit(file, pageSize, indexPage, 5); // where the cells start
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.seek((indexPage - 1) * pageSize));
            // at is the offset of the key text from the start of the index page, the same base
            // flipBit takes.
            const qint64 at = f.read(pageSize).indexOf("Acme 7");
            QVERIFY(at > 0);
            f.close();
            flipBit(file, pageSize, indexPage, at + 3); // "Acme" becomes "Acoe"
        }
        try {
            connectAccount(path);
            QFAIL("a damaged file was opened");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("is damaged")) &&
                         e.text().contains(QStringLiteral("backup")),
                     qPrintable(e.text()));
        }
        const QStringList home{QStringLiteral("--home"), home_.path()};
        const QString check = runCli(home + QStringList{QStringLiteral("check"), name});
        QVERIFY2(check.startsWith(QStringLiteral("3 ")) &&
                     check.contains(QStringLiteral("is damaged")),
                 qPrintable(check));
        QVERIFY2(
            runCli(home + QStringList{QStringLiteral("rebuild"), name, QStringLiteral("holdings")})
                .startsWith(QStringLiteral("3 ")),
            "a build ran on a damaged file");
    }

    // An account open here whose file another program deletes or moves says so, once.
    void openAccountNoticesItsFileIsGone_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("deleted") << false;
        QTest::newRow("folder moved") << true;
    }
    // The session's connection must survive its own writes: 50 ms after an insert, no fileGone has
    // been emitted. Once the file is deleted or its folder renamed, fileGone and accountFileGone
    // must each arrive once, the message must name the account, and the session must no longer be
    // connected. Another 50 ms brings no repeat.
    void openAccountNoticesItsFileIsGone() {
        QFETCH(bool, moved);
        AccountSession session(home_.path());
        const QString path = holdfolio::createAccount(
            root(), {QStringLiteral("Vanishing ") + QTest::currentDataTag()});
        session.selectFolder(path);
        QVERIFY(session.isConnected());
        QSignalSpy gone(session.account(), &Account::fileGone);
        QSignalSpy told(&session, &AccountSession::accountFileGone);
        QVERIFY(!session.account()->fileIsGone());
        insertRow(session.account()->db(), schema::BFirm,
                  {{QStringLiteral("FIRM"), QStringLiteral("Writes are no removal")}});
        QTest::qWait(50);
        QCOMPARE(gone.count(), 0);
        if (moved)
            QVERIFY(QDir().rename(path, path + QStringLiteral(" moved")));
        else
            QVERIFY(QFile::remove(path + QStringLiteral("/holdfolio.mdb")));
        QTRY_COMPARE(gone.count(), 1);
        // The session closes what is left of it, so nothing more is written to a lost file.
        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(told.at(0).at(0).toString(),
                 accountFileGoneMessage(QStringLiteral("Vanishing ") + QTest::currentDataTag()));
        QVERIFY(!session.isConnected());
        QTest::qWait(50);
        QCOMPARE(gone.count(), 1);
        QCOMPARE(told.count(), 1);
    }

    // Delete removes the file while it holds the lock: an account open anywhere, this
    // program included, is refused and stays whole.
    void deleteIsRefusedWhileTheAccountIsOpen() {
        // An open account cannot be deleted: the attempt throws InUse, and the held connection
        // still reads the cash of 3. Once that connection is gone, the folder is still an account,
        // and deleting it removes the folder.
        const QString path =
            holdfolio::createAccount(root(), {QStringLiteral("Held"), QStringLiteral("Personal"),
                                              QStringLiteral("FIFO "), 3});
        {
            auto held = connectAccount(path);
            try {
                deleteAccount(path, home_.path());
                QFAIL("deleted an account that is open");
            } catch (const StoreError& e) {
                QCOMPARE(e.kind(), StoreError::Kind::InUse);
            }
            QCOMPARE(readAccountFacts(*held).cashBalance, 3.0);
        }
        QVERIFY(isAccountFolder(path));
        deleteAccount(path, home_.path());
        QVERIFY(!QFileInfo::exists(path));
    }

    void connectionTestNamesTheEngine() {
        const QString text = dataConnectionTest();
        QVERIFY2(text.startsWith(QStringLiteral("3.6 ")) &&
                     text.endsWith(QStringLiteral(" installed")),
                 qPrintable(text));
    }

    // A program killed while creating or converting leaves either a whole account or one that
    // refuses to open with a clear error; never a damaged file that opens.
    void killedMidWriteNeverLeavesAHalfAccount() {
        // A separate temporary home keeps folders from killed runs out of home_. Even rounds
        // create an account with cash 5, and odd rounds run info on an old-layout folder, which
        // converts it. Each run is killed after 5 to 119 ms.
        QTemporaryDir home;
        const QString rootDir = accountsRoot(home.path());
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("K%1").arg(i);
            QStringList args{QStringLiteral("--home"), home.path()};
            const bool convert = i % 2 == 1;
            if (convert) {
                buildOldLayout(rootDir + u'/' + name);
                args << QStringLiteral("info") << name;
            } else {
                args << QStringLiteral("create") << name << QStringLiteral("--cash")
                     << QStringLiteral("5");
            }
            QProcess cli;
            cli.start(QStringLiteral(HOLDFOLIO_CLI_PATH), args);
            QVERIFY(cli.waitForStarted());
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 120)));
            cli.kill(); // SIGKILL: no chance to clean up
            cli.waitForFinished();
            const QString folder = rootDir + u'/' + name;
            // If no account came to be, a create round must be able to use the name again.
            if (!isAccountFolder(folder)) {
                // The account never came to be; its name can be used again.
                if (!convert)
                    holdfolio::createAccount(rootDir, {name});
                continue;
            }
            // A whole account opens, converts if it is still old, and has the current columns: 3
            // rows for a converted folder, or 2 for a created one (the info row and the deposit of
            // 5). One that cannot open must say why.
            try {
                auto db = connectAccount(folder);
                convertAccount(*db);
                QCOMPARE(countRows(*db, QStringLiteral("invest")), convert ? 3 : 2);
                QCOMPARE(columnsOf(*db, QStringLiteral("invest")), schemaColumns(schema::invest));
            } catch (const StoreError& e) {
                QVERIFY(!e.text().isEmpty());
            }
        }
    }
};

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
