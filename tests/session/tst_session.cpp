// The account session behind the Accounts dialog and the main window, without any window.
#include "app/session/AccountSession.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;

namespace {

// Creates an account folder under root through createAccount and returns the path it reports,
// which the tests pass to selectFolder as the account's folder. cash becomes the starting balance
// and is 0 when left out.
QString make(const QString& root, const QString& name, double cash = 0) {
    NewAccount a;
    a.name = name;
    a.startingBalance = cash;
    return createAccount(root, a);
}

// Overwrites the cash balance and current value kept in the invest row whose CATAGORY is 'Info'. A
// test uses it to choose exact figures after creation and then checks the texts the session shows
// for them. The connection is local to this call.
void setInfoCash(const QString& folder, double cash, double value) {
    auto db = connectAccount(folder);
    auto s = db->prepare(
        QStringLiteral("UPDATE invest SET CASH_BAL = ?, CURR_VALUE = ? WHERE CATAGORY = 'Info'"));
    s.bindAll({cash, value});
    s.run();
}

// The engine has no DROP COLUMN: the table is copied without them.
void withoutColumns(Database& db, const QString& table, const QStringList& drop) {
    // keep collects the name of every column not in drop, in the table's own order. The match
    // ignores case, so a lower-case entry in drop would still remove an upper-case column.
    QStringList keep;
    auto info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.next())
        if (!drop.contains(info.text(1), Qt::CaseInsensitive))
            keep << info.text(1);
    // One exec runs all three statements: copy the kept columns into a new table, drop the
    // original, then give the copy the original name. For invest without SYMBOL and REC_TIME_TEMP,
    // the SELECT lists every other column.
    db.exec(QStringLiteral("CREATE TABLE old_copy AS SELECT %1 FROM %2; DROP TABLE %2; "
                           "ALTER TABLE old_copy RENAME TO %2")
                .arg(keep.join(u", "), table));
}

} // namespace

// Every test runs against a fresh AccountSession rooted in its own temporary home, built in init
// and torn down in cleanup, so no selection, connection or account folder is shared between tests.
class SessionTest : public QObject {
    Q_OBJECT

private slots:
    // init runs before each test function. ensureRoot must succeed before any test can create
    // accounts under root().
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        session_ = std::make_unique<AccountSession>(home_->path());
        QVERIFY(session_->ensureRoot());
    }
    // The session is destroyed before its temporary home, so whatever it holds inside that folder
    // is released before the folder is removed.
    void cleanup() {
        session_.reset();
        home_.reset();
    }

    // Each row gives the raw cash and value written into the account and the texts the session
    // must show. A negative cash balance appears in parentheses without a dollar sign. The hidden
    // cash form never has a dollar sign and shows a negative amount with a minus sign.
    void selectingShowsFactsInTheirFormats_data() {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("cashShown");
        QTest::addColumn<QString>("cashHidden");
        QTest::addColumn<QString>("valueShown");
        QTest::newRow("positive") << 1234.5 << 98765.432 << "$1,234.50"
                                  << "1,234.50"
                                  << "$98,765.43";
        QTest::newRow("negative cash") << -1000.0 << 0.0 << "(1,000.00)"
                                       << "-1,000.00"
                                       << "$0.00";
        // Half a cent rounds away from zero in both directions: 0.005 shows as $0.01 and -0.005 as
        // (0.01).
        QTest::newRow("half cent rounds away") << 0.005 << -0.005 << "$0.01"
                                               << "0.01"
                                               << "(0.01)";
    }
    void selectingShowsFactsInTheirFormats() {
        QFETCH(double, cash);
        QFETCH(double, value);
        const QString folder = make(session_->root(), QStringLiteral("Demo"));
        setInfoCash(folder, cash, value);

        // The spy is attached just before selecting, so the count sees exactly the
        // connectionChanged signals this selection causes.
        QSignalSpy connections(session_.get(), &AccountSession::connectionChanged);
        // An empty message means the selection raised no warning and no information.
        QVERIFY(session_->selectFolder(folder).isEmpty());
        QCOMPARE(session_->state(), AccountSession::State::Selected);
        QVERIFY(session_->isConnected());
        QCOMPARE(connections.count(), 1);
        QCOMPARE(session_->accountName(), QStringLiteral("Demo"));
        QCOMPARE(session_->facts().type, QStringLiteral("Personal"));
        // The expected method text ends in a blank. The comparison is exact, so the text must come
        // back just as the account stored it.
        QCOMPARE(session_->facts().method, QStringLiteral("FIFO "));
        QTEST(session_->facts().cashBalance.text, "cashShown");
        QTEST(session_->facts().cashHidden, "cashHidden");
        QTEST(session_->facts().currentValue.text, "valueShown");
        // cashTotal keeps the unrounded number, so it equals the value written even in the half
        // cent row, where the shown text was rounded.
        QCOMPARE(session_->cashTotal().toDouble(), cash);
        QVERIFY(!session_->facts().fileDate.isEmpty());
        QVERIFY(session_->openEnabled());
        QVERIFY(session_->deleteEnabled());
        // Selecting only connects. The account commands stay off until the account is opened.
        QVERIFY(!session_->accountCommandsEnabled());
    }

    // A folder without a database, or the root itself, connects nothing and closes what was
    // connected before.
    void selectingAFolderWithoutDatabaseConnectsNothing_data() {
        // which names a subfolder of root. The empty row selects root itself.
        QTest::addColumn<QString>("which");
        QTest::newRow("plain folder") << "Empty";
        QTest::newRow("accounts root") << "";
    }
    void selectingAFolderWithoutDatabaseConnectsNothing() {
        QFETCH(QString, which);
        // A connected account is set up first, so the test also proves that selecting a folder
        // without a database closes the earlier connection.
        const QString account = make(session_->root(), QStringLiteral("Demo"), 50);
        QVERIFY(QDir(session_->root()).mkdir(QStringLiteral("Empty")));
        session_->selectFolder(account);
        QVERIFY(session_->isConnected());

        const QString folder = which.isEmpty() ? session_->root() : session_->root() + u'/' + which;
        QVERIFY(session_->selectFolder(folder).isEmpty());
        QVERIFY(!session_->isConnected());
        QVERIFY(!session_->openEnabled());
        QCOMPARE(session_->facts().cashBalance.text, QString());
        QCOMPARE(session_->state(), AccountSession::State::NoAccount);
        // With nothing connected, openSelected does not open and returns a warning whose text is
        // kMsgNoAccountSelected.
        const auto open = session_->openSelected();
        QVERIFY(!open.opened);
        QCOMPARE(open.message.kind, SessionMessage::Kind::Warning);
        QCOMPARE(open.message.text, QLatin1StringView(kMsgNoAccountSelected));
    }

    void openingFollowsTheStartChoice_data() {
        QTest::addColumn<bool>("update");
        QTest::newRow("Activity") << false;
        QTest::newRow("Update") << true;
    }
    void openingFollowsTheStartChoice() {
        QFETCH(bool, update);
        // setStartOnUpdate emits startFormChanged once, with the chosen value as its only
        // argument.
        QSignalSpy saved(session_.get(), &AccountSession::startFormChanged);
        session_->setStartOnUpdate(update);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toBool(), update);

        // Before any account is opened, dialogShown leaves the caption as the application title
        // alone.
        session_->dialogShown();
        QCOMPARE(session_->mainCaption(), QLatin1StringView(kApplicationTitle));
        session_->selectFolder(make(session_->root(), QStringLiteral("My Stocks")));
        const auto open = session_->openSelected();
        QVERIFY(open.opened);
        // showUpdate echoes the start choice, which tells the caller which page to show first.
        QCOMPARE(open.showUpdate, update);
        QVERIFY(open.message.isEmpty());
        QVERIFY(session_->accountCommandsEnabled());
        // Once the account is open, Open is off and the account commands are on. The caption now
        // names the account.
        QVERIFY(!session_->openEnabled());
        QCOMPARE(session_->mainCaption(), QStringLiteral("Holdfolio My Stocks"));

        // Showing the dialog again disables the commands and keeps the connection, but the
        // tree shows no selection: Open and Delete wait for one.
        session_->dialogShown();
        QVERIFY(!session_->accountCommandsEnabled());
        QVERIFY(session_->isConnected());
        QVERIFY(!session_->openEnabled());
        QVERIFY(!session_->deleteEnabled());
        QVERIFY(!session_->deleteQuestion());
        QCOMPARE(session_->openSelected().message.text, QLatin1StringView(kMsgNoAccountSelected));
    }

    // Each row is a name create must refuse: empty, the folder names . and .., a name with a
    // separator, one that climbs out of root, one already taken by Demo, and a 36-character name.
    void creatingRefusesBadNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("separator") << "a/b";
        QTest::newRow("escape") << "../Outside";
        QTest::newRow("exists") << "Demo";
        QTest::newRow("36 characters") << QString(36, u'x');
    }
    void creatingRefusesBadNames() {
        QFETCH(QString, name);
        make(session_->root(), QStringLiteral("Demo"));
        // The home folder's listing is taken before the attempt, so a name such as ../Outside can
        // be shown to create nothing beside root.
        const QStringList before =
            QDir(home_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const SessionMessage m = session_->create(
            name, QStringLiteral("IRA "), QStringLiteral("Average Cost"), QStringLiteral("10.00"));
        QCOMPARE(m.kind, SessionMessage::Kind::Warning);
        QCOMPARE(m.text, QLatin1StringView(kMsgCouldNotCreate));
        QCOMPARE(listAccounts(session_->root()), QStringList{QStringLiteral("Demo")});
        QCOMPARE(QDir(home_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // A refused create selects nothing, so no cash balance is shown.
        QCOMPARE(session_->facts().cashBalance.text, QString());
    }

    // The new account is selected, so Open opens it (it used to warn that none was selected).
    void creatingSelectsTheNewAccount() {
        // The balance is typed as text with a thousands separator and is shown back as $1,500.25.
        const SessionMessage m =
            session_->create(QStringLiteral("College Fund"), QStringLiteral("College"),
                             QStringLiteral("Average Cost"), QStringLiteral("1,500.25"));
        QVERIFY(m.isEmpty());
        QCOMPARE(listAccounts(session_->root()), QStringList{QStringLiteral("College Fund")});
        QCOMPARE(session_->facts().type, QStringLiteral("College"));
        QCOMPARE(session_->facts().method, QStringLiteral("Average Cost"));
        QCOMPARE(session_->facts().cashBalance.text, QStringLiteral("$1,500.25"));
        QVERIFY(!session_->facts().fileDate.isEmpty());
        // The new account's folder is named after the account and sits directly under root.
        QCOMPARE(session_->accountPath(), session_->root() + QStringLiteral("/College Fund"));
        QVERIFY(session_->isConnected());
        QVERIFY(session_->deleteEnabled());
        const auto open = session_->openSelected();
        QVERIFY(open.opened);
        QCOMPARE(session_->mainCaption(), QStringLiteral("Holdfolio College Fund"));
    }

    // Another program removing the open account's file closes it here, so no work is lost on a
    // file that no longer exists, and the window is told why.
    void anOpenAccountWhoseFileIsRemovedIsClosed() {
        session_->create(QStringLiteral("Gone"), QStringLiteral("Personal"), QStringLiteral("FIFO"),
                         QStringLiteral("0"));
        QVERIFY(session_->openSelected().opened);
        QSignalSpy gone(session_.get(), &AccountSession::accountFileGone);
        // The file is removed outside the session, which must notice on its own.
        QVERIFY(QFile::remove(session_->root() + QStringLiteral("/Gone/holdfolio.mdb")));
        // The signal arrives later through the event loop, so the test waits for it, up to five
        // seconds, rather than checking at once.
        QVERIFY(gone.wait(5000));
        QCOMPARE(gone.count(), 1);
        // The signal's argument is a message that names the account.
        QVERIFY(gone.at(0).at(0).toString().contains(u"Gone"));
        QVERIFY(!session_->isConnected());
        QCOMPARE(session_->state(), AccountSession::State::NoAccount);
        QVERIFY(!session_->deleteEnabled());
    }

    void deletingAsksAndOnlyYesDeletes() {
        const QString folder = make(session_->root(), QStringLiteral("Old"), 10);
        session_->selectFolder(folder);

        // deleteQuestion returns the question to put to the user, or nothing when no account
        // folder may be deleted.
        const std::optional<QString> question = session_->deleteQuestion();
        QVERIFY(question);
        // The question shows the folder with the platform's own separators.
        QCOMPARE(*question, QStringLiteral("Delete Account ") + QDir::toNativeSeparators(folder) +
                                QStringLiteral("?"));

        // No changes nothing: the account stays selected and connected, so Open still opens it.
        QVERIFY(session_->deleteSelected(false).isEmpty());
        QVERIFY(QFileInfo::exists(folder));
        QVERIFY(session_->isConnected());
        QVERIFY(session_->openEnabled());
        QVERIFY(session_->deleteEnabled());

        // Answering yes removes the whole folder and leaves no account path selected.
        QVERIFY(session_->deleteSelected(true).isEmpty());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!session_->deleteEnabled());
        QVERIFY(session_->accountPath().isEmpty());
    }

    // Only an account folder directly under the root may be deleted: with no selection shown,
    // or with the root selected, nothing is asked and nothing outside is touched.
    void deletingWithoutAnAccountSelectedOnlyWarns() {
        // An empty file in home, beside root, is a witness: it must still exist after the refused
        // deletes.
        QFile keep(home_->filePath(QStringLiteral("quotes.txt")));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        session_->create(QStringLiteral("New"), QStringLiteral("Personal"), QStringLiteral("FIFO "),
                         QStringLiteral("0.00"));
        // clearSelection leaves the new account with nothing selected, as the tree would show it.
        session_->clearSelection();
        QVERIFY(!session_->deleteQuestion());
        QCOMPARE(session_->deleteSelected(true).text, QLatin1StringView(kMsgNoAccountSelected));
        // Selecting root itself is refused the same way as having no selection.
        session_->selectFolder(session_->root());
        QVERIFY(!session_->deleteQuestion());
        QCOMPARE(session_->deleteSelected(true).text, QLatin1StringView(kMsgNoAccountSelected));
        // Neither refused attempt removed the new account's database.
        QVERIFY(QFileInfo::exists(session_->root() + QStringLiteral("/New/holdfolio.mdb")));
        QVERIFY(keep.exists());
    }

    void anAccountHeldElsewhereIsReportedInUse() {
        const QString folder = make(session_->root(), QStringLiteral("Busy"));
        // other holds a connection to the account for the whole test, so the session's own attempt
        // finds the account held.
        auto other = connectAccount(folder);
        try {
            session_->selectFolder(folder);
            // Reaching this point means selectFolder returned normally, which fails the test.
            QFAIL("an account in use was opened");
        } catch (const StoreError& e) {
            QCOMPARE(e.kind(), StoreError::Kind::InUse);
            // accountInUseMessage builds the message from the account's folder name.
            QCOMPARE(e.text(), accountInUseMessage(QStringLiteral("Busy")));
        }
        QVERIFY(!session_->isConnected());
        QVERIFY(!session_->openEnabled());
        // The holder keeps working.
        QCOMPARE(readAccountFacts(*other).type, QStringLiteral("Personal"));
    }

    void aFileThatDoesNotOpenWithoutKeyIsReportedOrPrompted_data() {
        // Rows with empty content build a real encrypted copy of the account. Any other content
        // replaces the file outright. prompt says whether a password prompt is installed, and
        // opens says whether the selection must succeed.
        QTest::addColumn<QByteArray>("content"); // empty: an encrypted account
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<bool>("opens");
        QTest::newRow("encrypted, no prompt yet") << QByteArray() << false << false;
        QTest::newRow("encrypted, right password") << QByteArray() << true << true;
        QTest::newRow("random bytes, no prompt") << QByteArray(4096, '\x5a') << false << false;
        QTest::newRow("text file, prompt") << QByteArray("not a database\n") << true << false;
    }
    void aFileThatDoesNotOpenWithoutKeyIsReportedOrPrompted() {
        QFETCH(QByteArray, content);
        QFETCH(bool, prompt);
        QFETCH(bool, opens);
        // A successful open must show the starting balance of 5 as $5.00.
        const QString folder = make(session_->root(), QStringLiteral("Locked"), 5);
        const QString file = folder + QStringLiteral("/holdfolio.mdb");
        if (content.isEmpty()) {
            {
                // Any mode may create files, which ATTACH of the new copy needs.
                auto db = Database::open(file, Database::OpenMode::Any);
                // The plain database exports itself into a new file attached with the key 'pw 1',
                // which gives the same account encrypted under that password.
                db->exec(QStringLiteral("ATTACH DATABASE '%1' AS enc KEY 'pw 1'")
                             .arg(folder + QStringLiteral("/enc.mdb")));
                db->prepare(QStringLiteral("SELECT sqlcipher_export('enc')")).next();
                db->exec(QStringLiteral("DETACH DATABASE enc"));
            }
            // The inner scope has closed the connection, so the plain file can be replaced by the
            // encrypted copy under the name the session opens.
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::rename(folder + QStringLiteral("/enc.mdb"), file));
        } else {
            // Otherwise the file is overwritten with the row's bytes, which the session cannot
            // read as a database.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        // The bytes are kept so the test can prove a failed open leaves the file exactly as it
        // was.
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        int asked = 0;
        if (prompt)
            session_->setPasswordPrompt([&](const QString& name) -> std::optional<QString> {
                ++asked;
                // On failure QCOMPARE returns from the function it sits in, which cannot compile
                // inside a lambda that returns an optional, so the check runs in a void lambda of
                // its own.
                [&] { QCOMPARE(name, QStringLiteral("Locked")); }();
                // The blanks around the password are trimmed before use, so this text still opens
                // the file encrypted with 'pw 1'.
                return QStringLiteral("  pw 1 "); // typed with blanks around: trimmed
            });
        try {
            session_->selectFolder(folder);
            // Selection returned, so this row must be one that is expected to open.
            QVERIFY(opens);
            QVERIFY(session_->passwordUsed());
            QCOMPARE(session_->facts().cashBalance.text, QStringLiteral("$5.00"));
            QVERIFY(session_->openEnabled());
        } catch (const StoreError& e) {
            QVERIFY2(!opens, qPrintable(e.text()));
            // An encrypted file without a password and a file that is not a database both end with
            // the NotADatabase kind.
            QCOMPARE(e.kind(), StoreError::Kind::NotADatabase);
            // Only rows without a prompt check the locked message text.
            if (!prompt)
                QCOMPARE(e.text(), accountLockedMessage(QStringLiteral("Locked")));
            QVERIFY(!session_->openEnabled());
            QVERIFY(!session_->isConnected());
            QFile after(file);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), bytes);
        }
        // When a prompt is installed it is asked exactly once, even for the text file that never
        // opens. Otherwise it is never asked.
        QCOMPARE(asked, prompt ? 1 : 0);
    }

    void anOlderAccountIsConvertedOnceOnSelection() {
        const QString folder = make(session_->root(), QStringLiteral("Old"));
        {
            auto db = connectAccount(folder);
            // Dropping the index and, below, these columns leaves the account without what the
            // conversion adds. After selection the test looks for SYMBOL again.
            db->exec(QStringLiteral("DROP INDEX IF EXISTS invest_security"));
            withoutColumns(*db, QStringLiteral("invest"),
                           {QStringLiteral("SYMBOL"), QStringLiteral("REC_TIME_TEMP")});
            withoutColumns(*db, QStringLiteral("FIFO"),
                           {QStringLiteral("WASHBASIS"), QStringLiteral("WASHGL"),
                            QStringLiteral("WASHPERCENT")});
        }
        // Pages take up each new connection's signals as it is announced.
        int changes = 0;
        // Each connectionChanged may bring a new Account, so the counter is connected to each one
        // as it appears, the way pages pick up a new connection.
        connect(session_.get(), &AccountSession::connectionChanged, this, [&] {
            if (Account* account = session_->account())
                connect(account, &Account::transactionsChanged, this, [&] { ++changes; });
        });
        // The first selection converts the account and reports it with an Information message.
        const SessionMessage first = session_->selectFolder(folder);
        QCOMPARE(first.kind, SessionMessage::Kind::Information);
        QCOMPARE(first.text, QLatin1StringView(kMsgConversionDone));
        QVERIFY(session_->account()->db().hasColumn(QStringLiteral("invest"),
                                                    QStringLiteral("SYMBOL")));
        // The conversion changes the transactions once. A second selection finds nothing to
        // convert, reports nothing and adds no change.
        QCOMPARE(changes, 1);
        QVERIFY(session_->selectFolder(folder).isEmpty());
        QCOMPARE(changes, 1);
    }

    void convertAccountsCommandIsGuardedByTheVersionRecord() {
        session_->selectFolder(make(session_->root(), QStringLiteral("Demo")));
        // A current account: the first run records the version and says nothing.
        QVERIFY(session_->convertAccountsCommand().isEmpty());
        // The version record is an ini file in the home folder, beside root.
        QVERIFY(QFileInfo::exists(home_->filePath(QStringLiteral("holdfolio.Ini"))));
        // With the record in place, the command only reports that the version is current.
        const SessionMessage again = session_->convertAccountsCommand();
        QCOMPARE(again.kind, SessionMessage::Kind::Information);
        QCOMPARE(again.text, QStringLiteral("The current database version 1.01 is up to date"));
    }

    void dataConnectionTestNamesTheEngine() {
        // Only the start and the end of the message are fixed: the engine's version first, then "
        // installed".
        const SessionMessage m = session_->dataConnectionTest();
        QCOMPARE(m.kind, SessionMessage::Kind::Information);
        QVERIFY2(m.text.startsWith(u"3.6 ") && m.text.endsWith(u" installed"), qPrintable(m.text));
    }

    void closingCompactsAndKeepsThePreviousFile() {
        const QString folder = make(session_->root(), QStringLiteral("Demo"), 100);
        session_->selectFolder(folder);
        // The account is selected and opened, so the session holds it before the close.
        QVERIFY(session_->openSelected().opened);
        QSignalSpy states(session_.get(), &AccountSession::stateChanged);
        // closeWithCompaction returns true on success and emits stateChanged exactly once.
        QVERIFY(session_->closeWithCompaction());
        QCOMPARE(states.count(), 1);
        QVERIFY(!session_->isConnected());
        QVERIFY(!session_->accountCommandsEnabled());
        // The previous file is kept as temp.mdb in the account folder.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/temp.mdb")));
        // The compacted file is whole and not held any more.
        QCOMPARE(readAccountFacts(*connectAccount(folder)).cashBalance, 100.0);
        QVERIFY(session_->closeWithCompaction()); // nothing connected: nothing to do
    }

    void moneyIsRedWhenNegative_data() {
        // Each row gives a cash figure, the text it must show and whether it is drawn red. Value
        // is always 0 and must show as $0.00.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("positive") << 2935.5 << "$2,935.50" << false;
        QTest::newRow("negative") << -1234.5 << "(1,234.50)" << true;
        QTest::newRow("zero") << 0.0 << "$0.00" << false;
        // -0.004 rounds to zero cents, so it shows as $0.00 and is not red: the colour follows the
        // shown figure, not the sign of the raw one.
        QTest::newRow("below half a cent below zero") << -0.004 << "$0.00" << false;
    }
    void moneyIsRedWhenNegative() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(bool, red);
        // shownTotals takes the cash and value pair and formats each of them.
        const ShownTotals t = shownTotals({value, 0});
        QCOMPARE(t.cash.text, text);
        QCOMPARE(t.cash.red, red);
        QCOMPARE(t.value.text, QStringLiteral("$0.00"));
    }

    void positionSummaryTexts_data() {
        using State = valuation::PositionSummary::State;
        QTest::addColumn<valuation::PositionSummary>("summary");
        // avg | shares | cost | value | gain | percent | side
        QTest::addColumn<QString>("figures");
        QTest::addColumn<FigureColour>("colour");
        QTest::addColumn<bool>("bold");
        // open builds an open position of the given side from six figures, taken in the column
        // order listed above.
        const auto open = [](const QString& side, QList<double> f) {
            valuation::PositionSummary p;
            p.state = State::Open;
            p.side = side;
            p.averagePrice = f[0];
            p.totalShares = f[1];
            p.totalCost = f[2];
            p.currentValue = f[3];
            p.gain = f[4];
            p.percent = f[5];
            return p;
        };
        // closed builds a closed long position with an optional sale gain and percent. An absent
        // gain stands for a close that was not a sale.
        const auto closed = [](std::optional<double> gain, std::optional<double> percent) {
            valuation::PositionSummary p;
            p.state = State::Closed;
            p.side = QStringLiteral("L");
            p.saleGain = gain;
            p.salePercent = percent;
            return p;
        };
        // Worked example: average 10.22985 shows with four decimals as 10.2299, cost 1022.985 as
        // $1,022.99, gain 177.015 as $177.02, and percent 17.30377 as 17.30% followed by the side.
        QTest::newRow("open long, average shown 10.2299")
            << open("L", {10.22985, 100, 1022.985, 1200, 177.015, 17.30377})
            << "10.2299|100|$1,022.99|$1,200|$177.02|17.30% L|L" << FigureColour::Black << false;
        // The short position's loss of 30 shows as -$30, and -100/3 percent shows as -33.33% S.
        QTest::newRow("open short")
            << open("S", {9, 10, 90, 120, -30, -100.0 / 3}) << "9|10|$90|$120|-$30|-33.33% S|S"
            << FigureColour::Black << false;
        QTest::newRow("open without a current price")
            << open("L", {10, 100, 1000, 0, 0, 0}) << "10|100|$1,000|$0|$0.00|0.00% L|L"
            << FigureColour::Black << false;
        // Shares show up to five decimals with thousands separators, and the average price rounds
        // to four decimals.
        QTest::newRow("many shares")
            << open("L", {0.12345, 1234567.123456, 152407, 0, 0, 0})
            << "0.1235|1,234,567.12346|$152,407|$0|$0.00|0.00% L|L" << FigureColour::Black << false;
        // A closed position shows CLOSED in the shares column and N/A in the open-only columns,
        // and its shares are drawn bold: green for a gain, red for a loss.
        QTest::newRow("closed, a profitable sale")
            << closed(60.804, 14.8594) << "N/A|CLOSED|N/A|N/A|$60.80|14.86% N/A|N/A"
            << FigureColour::Green << true;
        QTest::newRow("closed, a losing cover")
            << closed(-25.0, -25.0) << "N/A|CLOSED|N/A|N/A|-$25.00|-25.00% N/A|N/A"
            << FigureColour::Red << true;
        // Without a percent only the gain is shown. Without a gain both are N/A, still drawn green
        // and bold.
        QTest::newRow("closed, a sale without basis")
            << closed(10.0, {}) << "N/A|CLOSED|N/A|N/A|$10.00|N/A|N/A" << FigureColour::Green
            << true;
        QTest::newRow("closed, not a sale")
            << closed({}, {}) << "N/A|CLOSED|N/A|N/A|N/A|N/A|N/A" << FigureColour::Green << true;
        // A default summary, which has no side, shows N/A everywhere in plain black.
        QTest::newRow("row without a side")
            << valuation::PositionSummary{} << "N/A|N/A|N/A|N/A|N/A|N/A|N/A" << FigureColour::Black
            << false;
    }
    void positionSummaryTexts() {
        QFETCH(valuation::PositionSummary, summary);
        QFETCH(QString, figures);
        QFETCH(FigureColour, colour);
        QFETCH(bool, bold);
        const ShownPosition p = shownPosition(summary);
        QCOMPARE(QStringList({p.avgPrice, p.totalShares, p.totalCost, p.currentValue, p.gainLoss,
                              p.percent, p.side})
                     .join(u'|'),
                 figures);
        QCOMPARE(p.totalSharesColour, colour);
        QCOMPARE(p.totalSharesBold, bold);
        // Sell and cover are offered only for an open position.
        QCOMPARE(p.sellCoverEnabled, summary.open());
    }

private:
    // init rebuilds both for every test.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<AccountSession> session_;
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
