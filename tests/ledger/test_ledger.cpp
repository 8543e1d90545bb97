// Security cards and brokerage firms on a small account file: the rename cascades, their
// all-or-nothing behaviour, duplicate names, deleting, and the texts as the columns keep them.
#include "app/ledger/BrokerageFirms.h"
#include "app/ledger/SecurityCards.h"
#include "app/store/Database.h"
#include "app/store/Schema.h"
#include "tests/ledger/TableSnapshot.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;

namespace {

using testing::snapshot;

// Runs the query and gathers its first column of every row as text, writing SQL NULL as "<null>"
// so that an empty text and a missing value compare as different.
QStringList column(Database& db, const QString& sql) {
    QStringList out;
    Statement s = db.prepare(sql);
    while (s.next())
        out << (s.isNull(0) ? QStringLiteral("<null>") : s.text(0));
    return out;
}

// The card every test starts from: only the name and the symbol vary. The type is "Stock", the
// industry is "Software", one field is "NYSE " with its trailing blank, and the last field is left
// empty.
SecurityCard card(const QString& name, const QString& symbol) {
    return {name,
            QStringLiteral("Stock"),
            symbol,
            QStringLiteral("Software"),
            QStringLiteral("NYSE "),
            QString()};
}

} // namespace

// Each test function gets a new account file from init(), which cleanup() closes. The tests watch
// the change flags the database reports through its observer.
class LedgerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Reset in cleanup() so the file of one test is closed before init() opens the next.
    std::unique_ptr<Database> db_;
    // Collects, by OR, every DataChanges flag the observer reports during the test itself. init()
    // empties it before it installs the observer.
    DataChanges noted_;

    // Stores a Buy of 10 shares with NETD 100 for the given security and firm. Both names are
    // bound values, not spliced into the SQL.
    void trade(const QString& security, const QString& firm) {
        Statement s = db_->prepare(QStringLiteral(
            "INSERT INTO invest (SECURITY, CATAGORY, SHARES, NETD, FIRM) VALUES (?, 'Buy', 10, "
            "100, ?)"));
        s.bindAll({security, firm});
        s.run();
    }
    // A holdings row with SYMBOL 'OLD' and XTYPE 'Stock'. The rename tests can then see which of
    // these columns the card change rewrites and which it leaves alone.
    void holding(const QString& security) {
        Statement s = db_->prepare(QStringLiteral(
            "INSERT INTO UpdateV (SECURITY, SYMBOL, XTYPE, TOTSHARES) VALUES (?, 'OLD', 'Stock', "
            "10)"));
        s.bind(1, security);
        s.run();
    }
    // Stores a brokerage firm row with only FIRM and ACCOUNT set. The other columns stay NULL.
    void firm(const QString& name, const QString& account) {
        Statement s =
            db_->prepare(QStringLiteral("INSERT INTO BFirm (FIRM, ACCOUNT) VALUES (?, ?)"));
        s.bindAll({name, account});
        s.run();
    }

private slots:
    // Opens a new file named after the test function and its data tag, so each data row gets its
    // own file. The setup is two cards (Acme, Beta Fund), three trades and two firms. Acme is
    // traded at Schwab and at Fidelity, and Beta Fund at Schwab. Each card has one holdings row.
    void init() {
        QVERIFY(dir_.isValid());
        const QString path =
            dir_.filePath(QStringLiteral("%1.mdb").arg(QTest::currentTestFunction()) +
                          QString::fromLatin1(QTest::currentDataTag()));
        // Removes any file of that name first, so that Create mode always starts from an empty
        // file.
        QFile::remove(path);
        db_ = Database::open(path, Database::OpenMode::Create);
        schema::createSchema(*db_);
        // insertCard returns an empty optional when the card is stored. Otherwise it returns the
        // refusal text, so the QVERIFY(!...) here means the card was saved.
        QVERIFY(!insertCard(*db_, card(QStringLiteral("Acme"), QStringLiteral("ACM"))));
        QVERIFY(!insertCard(*db_, card(QStringLiteral("Beta Fund"), QStringLiteral("BET"))));
        trade(QStringLiteral("Acme"), QStringLiteral("Schwab"));
        trade(QStringLiteral("Acme"), QStringLiteral("Fidelity"));
        trade(QStringLiteral("Beta Fund"), QStringLiteral("Schwab"));
        holding(QStringLiteral("Acme"));
        holding(QStringLiteral("Beta Fund"));
        firm(QStringLiteral("Schwab"), QStringLiteral("S-1"));
        firm(QStringLiteral("Fidelity"), QStringLiteral("F-1"));
        // The setup rows above were written before the observer is installed, so they are not
        // counted. This reset clears the flags left over from the previous test.
        noted_ = {};
        db_->setChangeObserver([this](DataChanges what) { noted_ |= what; });
    }
    void cleanup() { db_.reset(); }

    // The old name is given with blanks around it (" Acme ") and still finds the card, so lookups
    // trim it. Several things follow from the rename: both Acme trades get the new name, and the
    // typed symbol "acmh" is stored as "ACMH". "Mutual Fund" is stored in a shorter form that
    // typeEntryFor maps back to the list entry. The holdings row takes the new name, symbol and
    // cut type, while the Beta Fund row keeps 'OLD'.
    void renameCarriesIntoTransactionsAndHoldings() {
        SecurityCard edited = card(QStringLiteral("Acme Holdings"), QStringLiteral("acmh"));
        edited.type = QStringLiteral("Mutual Fund");
        QCOMPARE(updateSecurityInfo(*db_, QStringLiteral(" Acme "), edited), std::nullopt);
        QCOMPARE(column(*db_, QStringLiteral("SELECT SECURITY FROM invest ORDER BY ROWID")),
                 QStringList({"Acme Holdings", "Acme Holdings", "Beta Fund"}));
        const auto loaded = loadCard(*db_, QStringLiteral("Acme Holdings"));
        QVERIFY(loaded);
        QCOMPARE(loaded->symbol, QStringLiteral("ACMH"));
        QCOMPARE(typeEntryFor(loaded->type), QStringLiteral("Mutual Fund"));
        QVERIFY(!loadCard(*db_, QStringLiteral("Acme")));
        QCOMPARE(column(*db_, QStringLiteral("SELECT SECURITY || '/' || SYMBOL || '/' || XTYPE "
                                             "FROM UpdateV ORDER BY ROWID")),
                 QStringList({"Acme Holdings/ACMH/Mutual", "Beta Fund/OLD/Stock"}));
        // Exactly the Cards and Transactions flags: the rename reports no others.
        QCOMPARE(noted_, DataChange::Cards | DataChange::Transactions);
    }

    // Whatever statement fails, the transactions, the card and the holdings stay as they were.
    void renameFailureLeavesEverythingAsBefore() {
        // Fault injection. failAtStatement(n) makes the n-th statement throw InjectedFailure. n
        // grows by one on each pass until the rename runs through, so each statement of the rename
        // is made to fail once. After each failure, the three tables must match their snapshots,
        // and no change may have been reported.
        const QStringList tables = {"invest", "info", "UpdateV"};
        QList<QStringList> before;
        for (const QString& t : tables)
            before << snapshot(*db_, t);
        int failures = 0;
        for (int n = 1;; ++n) {
            db_->failAtStatement(n);
            try {
                updateSecurityInfo(*db_, QStringLiteral("Acme"),
                                   card(QStringLiteral("Renamed"), QStringLiteral("RN")));
            } catch (const InjectedFailure&) {
                ++failures;
                for (qsizetype i = 0; i < tables.size(); ++i)
                    QCOMPARE(snapshot(*db_, tables.at(i)), before.at(i));
                QCOMPARE(noted_, DataChanges());
                continue;
            }
            // No exception on this pass: n is past the last statement, and the rename has been
            // stored.
            break;
        }
        // Zero switches injection off, so the queries below and the cleanup run normally.
        db_->failAtStatement(0);
        QVERIFY(failures >= 5); // checks, the three updates, the commit
        // The last, successful pass carried both Acme trades over to the new name.
        QCOMPARE(transactionCount(*db_, QStringLiteral("Renamed")), 2);
    }

    // An empty oldName makes the test create a new card instead of renaming one. The padded "
    // Beta Fund " must still clash, since names are trimmed before the check.
    void duplicateNamesAreRefused_data() {
        QTest::addColumn<QString>("oldName"); // empty: a new card
        QTest::addColumn<QString>("name");
        QTest::newRow("new card") << QString() << QStringLiteral("Beta Fund");
        QTest::newRow("new card, blanks around") << QString() << QStringLiteral("  Beta Fund ");
        QTest::newRow("rename onto another")
            << QStringLiteral("Acme") << QStringLiteral("Beta Fund");
    }
    // Every way of reaching an existing name must be refused. The text must quote the clashing
    // name "Beta Fund", and the trades and cards must stay exactly as before.
    void duplicateNamesAreRefused() {
        QFETCH(QString, oldName);
        QFETCH(QString, name);
        const QStringList before =
            snapshot(*db_, QStringLiteral("invest")) + snapshot(*db_, QStringLiteral("info"));
        const auto refusal =
            oldName.isEmpty() ? insertCard(*db_, card(name, QStringLiteral("X")))
                              : updateSecurityInfo(*db_, oldName, card(name, QStringLiteral("X")));
        QVERIFY(refusal);
        QVERIFY2(refusal->contains(QStringLiteral("\"Beta Fund\"")), qPrintable(*refusal));
        QCOMPARE(snapshot(*db_, QStringLiteral("invest")) + snapshot(*db_, QStringLiteral("info")),
                 before);
    }

    // Passing true as insertCard's third argument makes a missing symbol its own refusal,
    // kMsgNeedSymbol. A missing name, and an update with an empty symbol, both give
    // kMsgIncomplete. Renaming a card onto its own name is not taken as a duplicate. Updating a
    // card that does not exist ("Nobody") returns a refusal.
    void missingFieldsAreRefused() {
        QCOMPARE(insertCard(*db_, card(QStringLiteral("New"), QString()), true),
                 QString::fromLatin1(kMsgNeedSymbol));
        QCOMPARE(insertCard(*db_, card(QString(), QStringLiteral("N"))),
                 QString::fromLatin1(kMsgIncomplete));
        QCOMPARE(updateSecurityInfo(*db_, QStringLiteral("Acme"),
                                    card(QStringLiteral("Acme"), QString())),
                 QString::fromLatin1(kMsgIncomplete));
        // Saving a card under its own name only stores the edited fields.
        QCOMPARE(updateSecurityInfo(*db_, QStringLiteral("Acme"),
                                    card(QStringLiteral("Acme"), QStringLiteral("new"))),
                 std::nullopt);
        QCOMPARE(loadCard(*db_, QStringLiteral("Acme"))->symbol, QStringLiteral("NEW"));
        QVERIFY(updateSecurityInfo(*db_, QStringLiteral("Nobody"),
                                   card(QStringLiteral("Nobody"), QStringLiteral("NB"))));
    }

    // The question only warns about the holdings when the card has trades: for the unused card it
    // is the bare "Delete ... ?" line. Deleting removes the card and keeps its two trades. A
    // second delete of the same name returns false.
    void deleteKeepsTheTransactions() {
        const QString question = deleteCardQuestion(*db_, QStringLiteral("Acme"));
        QVERIFY(question.startsWith(QStringLiteral("Delete \"Acme\" ?")));
        QVERIFY(question.contains(QStringLiteral("drops out of the holdings")));
        QVERIFY(!insertCard(*db_, card(QStringLiteral("Unused"), QStringLiteral("U"))));
        QCOMPARE(deleteCardQuestion(*db_, QStringLiteral("Unused")),
                 QStringLiteral("Delete \"Unused\" ?"));
        QVERIFY(deleteCard(*db_, QStringLiteral("Acme")));
        QVERIFY(!loadCard(*db_, QStringLiteral("Acme")));
        QCOMPARE(transactionCount(*db_, QStringLiteral("Acme")), 2);
        QVERIFY(!deleteCard(*db_, QStringLiteral("Acme")));
    }

    // Names are bound values: quotes, wildcards and brackets are stored and found as typed.
    void namesAreStoredAsTyped_data() {
        // A name is stored as typed except in two cases. Text from an apostrophe on is dropped, so
        // "O'Neil Corp" is stored as "O". A name longer than 35 characters is cut to 35.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("double quote") << "Say \"Hi\" Inc"
                                      << "Say \"Hi\" Inc";
        QTest::newRow("percent") << "100% Fund"
                                 << "100% Fund";
        QTest::newRow("underscore") << "A_me"
                                    << "A_me";
        QTest::newRow("brackets") << "[Acme]"
                                  << "[Acme]";
        QTest::newRow("apostrophe") << "O'Neil Corp"
                                    << "O";
        QTest::newRow("too long") << QString(40, u'x') << QString(35, u'x');
    }
    // The card is loaded by its stored form, and its symbol "s" comes back capitalized. The count
    // of 3 is the two setup cards plus this one, so no wildcard or bracket in the name matched or
    // replaced another card.
    void namesAreStoredAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(insertCard(*db_, card(typed, QStringLiteral("s"))), std::nullopt);
        const auto loaded = loadCard(*db_, stored);
        QVERIFY(loaded);
        QCOMPARE(loaded->security, stored);
        QCOMPARE(loaded->symbol, QStringLiteral("S"));
        // "A_me" must not be taken for "Acme", nor "100% Fund" for anything else.
        QCOMPARE(column(*db_, QStringLiteral("SELECT count(*) FROM info")), QStringList({"3"}));
    }

    // Each field is cut to its column. "Money Market" is stored as "Money ". The twelve symbol
    // letters are capitalized and cut to ten. The 45-character industry is cut to 40. An empty
    // phone is stored as the blank mask "(   )   -    ". typeEntryFor maps the cut type back to
    // its list entry, and returns a type that is already whole, such as "Option", as it is.
    void fieldsAreCutToTheirColumns() {
        SecurityCard c = card(QStringLiteral("Money Fund"), QStringLiteral("abcdefghijkl"));
        c.type = QStringLiteral("Money Market");
        c.industry = QString(45, u'i');
        c.phone = QString();
        QCOMPARE(insertCard(*db_, c), std::nullopt);
        QCOMPARE(column(*db_, QStringLiteral("SELECT XTYPE || '|' || SYMBOL || '|' || PHONE || "
                                             "'|' || length(INDUSTRY) FROM info WHERE SECURITY "
                                             "= 'Money Fund'")),
                 QStringList({"Money |ABCDEFGHIJ|(   )   -    |40"}));
        QCOMPARE(typeEntryFor(QStringLiteral("Money ")), QStringLiteral("Money Market"));
        QCOMPARE(typeEntryFor(QStringLiteral("Option")), QStringLiteral("Option"));
    }

    // Pins the fixed lists: their sizes and their end entries exactly as spelled, trailing blanks
    // included.
    void listsKeepTheirEntries() {
        QCOMPARE(industryNames().size(), 33);
        QCOMPARE(industryNames().first(), QStringLiteral("Air Transportion"));
        QCOMPARE(exchangeNames().size(), 51);
        QCOMPARE(exchangeNames().first(), QStringLiteral("AMERICAN  "));
        QCOMPARE(exchangeNames().last(), QStringLiteral("XETRA"));
        QCOMPARE(securityTypes().size(), 7);
    }

    // The question names both the old and the new firm. Only the invest rows that held Schwab (the
    // first and the third) take the new name, and Fidelity's row is untouched. The empty phone
    // loads back as the mask without its trailing blanks. An edit with a blank firm name is
    // refused with kMsgFirmBlank.
    void firmRenameCarriesIntoTransactions() {
        const FirmRecord edited{QStringLiteral("Charles Schwab"), QStringLiteral("S-2"), QString(),
                                QStringLiteral("Ann"), QStringLiteral("notes")};
        QCOMPARE(
            updateFirmQuestion(*db_, QStringLiteral("Schwab"), edited),
            QStringLiteral("Update Brokerage Firm Information from Schwab To Charles Schwab ?"));
        QCOMPARE(updateFirm(*db_, QStringLiteral("Schwab"), edited), std::nullopt);
        QCOMPARE(column(*db_, QStringLiteral("SELECT FIRM FROM invest ORDER BY ROWID")),
                 QStringList({"Charles Schwab", "Fidelity", "Charles Schwab"}));
        const auto loaded = loadFirm(*db_, QStringLiteral("Charles Schwab"));
        QVERIFY(loaded);
        QCOMPARE(loaded->account, QStringLiteral("S-2"));
        QCOMPARE(loaded->phone, QStringLiteral("(   )   -"));
        QCOMPARE(noted_, DataChange::Firms | DataChange::Transactions);
        QCOMPARE(updateFirm(*db_, QStringLiteral("Fidelity"), FirmRecord{}),
                 QString::fromLatin1(kMsgFirmBlank));
    }

    // Renaming a firm onto another existing firm merges the two. The question says one record is
    // kept. Afterwards every trade names Fidelity, and a single firm row remains, holding the
    // edited account.
    void firmRenameOntoAnotherMerges() {
        const FirmRecord edited{QStringLiteral("Fidelity"), QStringLiteral("merged"), {}, {}, {}};
        QVERIFY(updateFirmQuestion(*db_, QStringLiteral("Schwab"), edited)
                    .contains(QStringLiteral("one record is kept")));
        QCOMPARE(updateFirm(*db_, QStringLiteral("Schwab"), edited), std::nullopt);
        QCOMPARE(column(*db_, QStringLiteral("SELECT DISTINCT FIRM FROM invest")),
                 QStringList({"Fidelity"}));
        QCOMPARE(column(*db_, QStringLiteral("SELECT FIRM || '/' || ACCOUNT FROM BFirm")),
                 QStringList({"Fidelity/merged"}));
    }

    // Uses the same fault injection as the card rename, here over the merge. After each injected
    // failure, the trades and the firm rows must be unchanged.
    void firmRenameFailureLeavesEverythingAsBefore() {
        const QStringList before =
            snapshot(*db_, QStringLiteral("invest")) + snapshot(*db_, QStringLiteral("BFirm"));
        const FirmRecord edited{QStringLiteral("Fidelity"), QStringLiteral("merged"), {}, {}, {}};
        int failures = 0;
        for (int n = 1;; ++n) {
            db_->failAtStatement(n);
            try {
                updateFirm(*db_, QStringLiteral("Schwab"), edited);
            } catch (const InjectedFailure&) {
                ++failures;
                QCOMPARE(snapshot(*db_, QStringLiteral("invest")) +
                             snapshot(*db_, QStringLiteral("BFirm")),
                         before);
                continue;
            }
            break;
        }
        db_->failAtStatement(0);
        QVERIFY(failures >= 4); // the three changes and the commit
        // The pass that ran through completed the merge, so only one firm row is left.
        QCOMPARE(column(*db_, QStringLiteral("SELECT count(*) FROM BFirm")), QStringList({"1"}));
    }

    // saveFirmCard only updates the details of a firm that already exists. For an unknown name it
    // returns false, adds no row and leaves the count at two.
    void firmCardSavesDetailsWithoutRenaming() {
        FirmRecord r{QStringLiteral("Fidelity"), QStringLiteral("F-9"),
                     QStringLiteral("(212)555-1234"), QStringLiteral("Bob"),
                     QStringLiteral("note")};
        QVERIFY(saveFirmCard(*db_, r));
        QCOMPARE(loadFirm(*db_, QStringLiteral("Fidelity"))->phone,
                 QStringLiteral("(212)555-1234"));
        r.firm = QStringLiteral("Vanguard");
        QVERIFY(!saveFirmCard(*db_, r));
        QVERIFY(!loadFirm(*db_, QStringLiteral("Vanguard")));
        QCOMPARE(column(*db_, QStringLiteral("SELECT count(*) FROM BFirm")), QStringList({"2"}));
    }
};

// No widgets are used, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(LedgerTest)
#include "test_ledger.moc"
