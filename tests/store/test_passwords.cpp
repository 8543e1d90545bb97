/*
 * Tests account passwords end to end. Setting a password must encrypt the entire account file, and
 * removing it must leave a plain SQLite file with every row. Wrong passwords, failed restores and
 * unwritable backup folders must leave the file byte for byte as it was. Each test makes its own
 * account through newAccount inside one temporary home and adds Buy rows of kSecurity. It then
 * compares raw file bytes, row counts and the passwordUsed flag that openWith returns. The last
 * test runs the command-line program again and again, kills it at random moments, and checks that
 * the account and any backup it left still open whole.
 */
#include "app/session/PasswordForms.h"
#include "app/store/AccountPassword.h"
#include "app/store/Accounts.h"
#include "app/store/Backup.h"
#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "common/Paths.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace holdfolio;

namespace {

// Security name written by addTrades. Its UTF-8 bytes in the raw file show the rows are stored in
// clear; their absence after a password is set shows they are not.
const QString kSecurity = QStringLiteral("Zebra Widgets Corporation");

// Gives the whole contents of a file, or an empty array when the file cannot be opened, so a
// missing file compares equal to an empty one.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a PasswordSource that ignores what it is asked and answers every prompt with the same
// captured password, so a test can open an account without user input.
PasswordSource given(const QString& password) {
    return [password](const QString&) -> std::optional<QString> { return password; };
}

// count(*) yields exactly one row, so a single next() is enough before column 0 is read as a
// number.
int investRows(Database& db) {
    Statement s = db.prepare(QStringLiteral("SELECT count(*) FROM invest"));
    s.next();
    return int(s.number(0));
}

// Opens the account with the given password and inserts count Buy rows of kSecurity one at a time.
// The Connection lives only until the function returns, so callers can reopen or rewrite the file
// right after.
void addTrades(const QString& accountPath, const QString& password, int count) {
    Connection c = connectAccount(accountPath, given(password));
    for (int i = 0; i < count; ++i)
        insertRow(*c.db, schema::invest,
                  {{QStringLiteral("SECURITY"), kSecurity}, {QStringLiteral("CATAGORY"), "Buy"}});
}

// Root passes every permission check by its capability to override them; this takes that
// capability off the calling thread (where the store does its file work) while it lives.
class PermissionsChecked {
public:
    // Reads the thread's current capability sets into saved_. If that fails, active_ stays false
    // and nothing is changed.
    PermissionsChecked() {
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Both data structs are copied because version 3 splits the 64 capability bits across two
        // 32-bit words. CAP_DAC_OVERRIDE is below 32, so only the first word's effective set loses
        // the bit. The permitted set keeps it, which lets the destructor raise it again.
        __user_cap_data_struct fewer[2] = {saved_[0], saved_[1]};
        fewer[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
        // active_ records whether capset succeeded, which decides whether the destructor has
        // anything to restore.
        active_ = syscall(SYS_capset, &header_, fewer) == 0;
    }
    // Puts the saved sets back only when the constructor actually changed them.
    ~PermissionsChecked() {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    // Copying is deleted so that exactly one object restores the saved sets, and only once.
    PermissionsChecked(const PermissionsChecked&) = delete;
    PermissionsChecked& operator=(const PermissionsChecked&) = delete;
    // Whether a folder without write permission now refuses this thread.
    bool active() const { return active_ || geteuid() != 0; }

private:
    // Version 3 header with pid 0, which capget and capset take to mean the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    // Capability sets as they were before the constructor ran; the destructor writes them back.
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// The account's rows and whether it needed a password; throws when it does not open.
std::pair<int, bool> openWith(const QString& accountPath, const QString& password) {
    // A StoreError thrown by connectAccount is not caught here; tests rely on it to assert that a
    // password is refused.
    Connection c = connectAccount(accountPath, given(password));
    return {investRows(*c.db), c.passwordUsed};
}

} // namespace

// All slots share home_. Each test gets distinct account folders through serial_, so accounts and
// copies left by earlier tests stay around without clashing.
class TestPasswords : public QObject {
    Q_OBJECT
private:
    // One temporary home for the whole run; the account folders, backups and restore sources of
    // every test accumulate here.
    QTemporaryDir home_;
    // Raised by each newAccount, giving names Acct1, Acct2 and so on. The restore test also reuses
    // its value to name source files.
    int serial_ = 0;

    // Creates a plain account and adds trades Buy rows with no password. The new account already
    // holds one invest row, so the default of 2 gives the 3 rows the tests expect, and
    // newAccount(3) gives 4.
    QString newAccount(int trades = 2) {
        NewAccount a;
        a.name = QStringLiteral("Acct%1").arg(++serial_);
        QString path = createAccount(accountsRoot(home_.path()), a);
        addTrades(path, {}, trades);
        return path;
    }

private slots:
    // typed is the password set on a plain account, and later is the text used to open it. The
    // last two rows expect blanks around a password to be dropped both when it is set and when it
    // is typed to open. Blanks inside, non-ASCII text, quotes and semicolons must round-trip
    // exactly.
    void passwordEncryptsTheWholeFile_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("later");
        QTest::newRow("blanks inside") << "my secret pw"
                                       << "my secret pw";
        QTest::newRow("non-ASCII") << "Grüße-Æø€ж"
                                   << "Grüße-Æø€ж";
        QTest::newRow("14 characters") << "abcdefghijklmn"
                                       << "abcdefghijklmn";
        QTest::newRow("quotes and semicolons") << "a'b\";DROP--"
                                               << "a'b\";DROP--";
        QTest::newRow("blanks around when set") << "  padded  "
                                                << "padded";
        QTest::newRow("blanks around when opened") << "plain"
                                                   << " plain\t";
    }
    // Before a password is set, the file starts with the SQLite header and holds kSecurity in
    // clear. Afterwards it must hold neither, nor the schema's CREATE TABLE text, so the whole
    // file is encrypted and not just the row values.
    void passwordEncryptsTheWholeFile() {
        QFETCH(QString, typed);
        QFETCH(QString, later);
        const QString path = newAccount();
        const QString file = accountDatabasePath(path);
        QVERIFY(bytesOf(file).startsWith("SQLite format 3"));
        QVERIFY(bytesOf(file).contains(kSecurity.toUtf8()));

        changeAccountPassword(path, {}, typed);
        const QByteArray encrypted = bytesOf(file);
        QVERIFY(!encrypted.startsWith("SQLite format 3"));
        QVERIFY(!encrypted.contains(kSecurity.toUtf8()));
        QVERIFY(!encrypted.contains("CREATE TABLE"));
        // A default-constructed PasswordSource offers no password, so opening must throw rather
        // than read the encrypted file.
        QVERIFY_THROWS_EXCEPTION(StoreError, connectAccount(path, PasswordSource()));
        QCOMPARE(openWith(path, later), std::make_pair(3, true));

        // Removing it makes a plain file again, with every row.
        changeAccountPassword(path, later, {});
        QVERIFY(bytesOf(file).startsWith("SQLite format 3"));
        // The plain file opens even when a password is offered, and passwordUsed is false because
        // none was needed.
        QCOMPARE(openWith(path, QStringLiteral("unused")), std::make_pair(3, false));
        // No .rekey file may stay behind once the password is removed.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("/holdfolio.mdb.rekey")));
    }

    // A failed password change returns kMsgWrongPassword instead of throwing. Neither it nor a
    // failed open may write to the file, and the right password must still open the account
    // afterwards.
    void wrongPasswordLeavesTheFileUntouched() {
        const QString path = newAccount();
        changeAccountPassword(path, {}, QStringLiteral("right"));
        const QByteArray before = bytesOf(accountDatabasePath(path));
        QCOMPARE(changePasswordOk(path, QStringLiteral("wrong"), QStringLiteral("x"), false),
                 QString::fromLatin1(kMsgWrongPassword));
        QCOMPARE(bytesOf(accountDatabasePath(path)), before);
        // Opening with it says so in words of its own, not the engine's.
        try {
            openWith(path, QStringLiteral("wrong"));
            QFAIL("opened with a wrong password");
        } catch (const StoreError& e) {
            QCOMPARE(e.text(), accountWrongPasswordMessage(QFileInfo(path).fileName()));
        }
        QCOMPARE(bytesOf(accountDatabasePath(path)), before);
        QCOMPARE(openWith(path, QStringLiteral("right")).second, true);
    }

    // Each row goes through addPasswordOk and then changePasswordOk. newText and confirmText are
    // what the add dialog got, and warning is what it must answer. changeTo and reset are passed
    // to the change, and passwordAfterChange says whether the account still needs a password at
    // the end.
    void passwordDialogRules_data() {
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("confirmText");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("changeTo");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("passwordAfterChange");
        // Either text alone would set "secret", yet they differ as typed.
        QTest::newRow("confirm with a trailing blank")
            << "secret"
            << "secret " << kMsgPasswordsDoNotMatch << "" << false << true;
        QTest::newRow("change to another") << "secret"
                                           << "secret"
                                           << ""
                                           << "other" << false << true;
        QTest::newRow("empty new password removes it") << "secret"
                                                       << "secret"
                                                       << ""
                                                       << "" << false << false;
        // Reset removes the password even though changeTo names a new one.
        QTest::newRow("Reset removes it") << "secret"
                                          << "secret"
                                          << ""
                                          << "other" << true << false;
    }
    // A non-empty warning means the add was refused, and the file must be unchanged. Otherwise the
    // change is given the old password as " secret ", so surrounding blanks must not matter there
    // either. Trace for "Reset removes it": changeTo is "other" and passwordAfterChange is false,
    // so now is "secret" and the open must return (3, false).
    void passwordDialogRules() {
        QFETCH(QString, newText);
        QFETCH(QString, confirmText);
        QFETCH(QString, warning);
        QFETCH(QString, changeTo);
        QFETCH(bool, reset);
        QFETCH(bool, passwordAfterChange);
        const QString path = newAccount();
        const QByteArray plain = bytesOf(accountDatabasePath(path));
        QCOMPARE(addPasswordOk(path, newText, confirmText), warning);
        if (!warning.isEmpty()) {
            QCOMPARE(bytesOf(accountDatabasePath(path)), plain);
            return;
        }
        QCOMPARE(changePasswordOk(path, QStringLiteral(" secret "), changeTo, reset), QString());
        const QString now = passwordAfterChange ? changeTo : QStringLiteral("secret");
        QCOMPARE(openWith(path, now), std::make_pair(3, passwordAfterChange));
        // When a password remains, the old one must no longer open the account.
        if (passwordAfterChange)
            QVERIFY_THROWS_EXCEPTION(StoreError, openWith(path, QStringLiteral("secret")));
    }

    void backupKeepsThePasswordAndRestoreBringsItBack() {
        const QString path = newAccount();
        changeAccountPassword(path, {}, QStringLiteral("pw"));
        const QString copy = home_.filePath(QStringLiteral("copy.mdb"));
        {
            // This Connection ends at the closing brace, before more trades are added and the
            // password is removed.
            Connection c = connectAccount(path, given(QStringLiteral("pw")));
            backupAccount(*c.db, copy);
        }
        // The copy must not contain kSecurity in clear, and no .part file may remain once
        // backupAccount has returned.
        QVERIFY(!bytesOf(copy).contains(kSecurity.toUtf8()));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".part")));
        // After these two steps the account holds 7 plain rows. current keeps those bytes to
        // compare with the file that the restore sets aside.
        addTrades(path, QStringLiteral("pw"), 4);
        changeAccountPassword(path, QStringLiteral("pw"), {});
        const QByteArray current = bytesOf(accountDatabasePath(path));

        restoreAccount(path, copy, given(QStringLiteral("pw")));
        // The restored account is back to 3 rows and needs "pw" again.
        QCOMPARE(openWith(path, QStringLiteral("pw")), std::make_pair(3, true));
        QCOMPARE(bytesOf(path + u'/' + QLatin1StringView(kBeforeRestoreFile)), current);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("/holdfolio.mdb.restoring")));
    }

    // content is either the bytes of the source file or, for "other" and "encrypted", the name of
    // a way to build it. says is text the error must contain.
    void restoreRefusesFilesThatAreNoAccount_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        QTest::newRow("zero-length") << QByteArray() << "is empty";
        QTest::newRow("text") << QByteArray("just some notes\n") << "is not a Holdfolio account";
        QTest::newRow("other database") << QByteArray("other") << "is not a Holdfolio account";
        QTest::newRow("wrong password") << QByteArray("encrypted") << "is not a Holdfolio account";
    }
    // Whatever the source, restore must throw and leave the account's file byte for byte. It must
    // set nothing aside as kBeforeRestoreFile, and the account must still open without a password
    // with its 3 rows.
    void restoreRefusesFilesThatAreNoAccount() {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString path = newAccount();
        // serial_ was just raised by newAccount, so each data row writes its own source file.
        const QString source = home_.filePath(QStringLiteral("source%1.mdb").arg(serial_));
        if (content == "other") {
            auto db = Database::open(source, Database::OpenMode::Create);
            db->exec(QStringLiteral("CREATE TABLE notes (t TEXT)"));
        } else if (content == "encrypted") {
            // Another account locked with "theirs" while restore is offered "mine": a real account
            // file that cannot be opened.
            const QString other = newAccount();
            changeAccountPassword(other, {}, QStringLiteral("theirs"));
            QFile::copy(accountDatabasePath(other), source);
        } else {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = bytesOf(accountDatabasePath(path));
        try {
            restoreAccount(path, source, given(QStringLiteral("mine")));
            QFAIL("restored");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
        }
        QCOMPARE(bytesOf(accountDatabasePath(path)), before);
        QVERIFY(!QFileInfo::exists(path + u'/' + QLatin1StringView(kBeforeRestoreFile)));
        QCOMPARE(openWith(path, {}).first, 3);
    }

    // With owner read and execute only, the folder cannot take new files. backupAccount must throw
    // with "Could not write", and the open connection must still read its 3 rows. Once write
    // permission is back, the folder must be empty, showing no temporary file was left.
    void backupToAFolderThatCannotBeWrittenLeavesNothing() {
        const QString path = newAccount();
        const QString locked = home_.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        {
            const PermissionsChecked checked;
            // QSKIP returns from the test function, and the destructor of checked still restores
            // the capability.
            if (!checked.active())
                QSKIP("root writes everywhere");
            Connection c = connectAccount(path, PasswordSource());
            try {
                backupAccount(*c.db, locked + QStringLiteral("/b.mdb"));
                QFAIL("wrote into a folder without write permission");
            } catch (const StoreError& e) {
                QVERIFY2(e.text().contains(QStringLiteral("Could not write")),
                         qPrintable(e.text()));
            }
            QCOMPARE(investRows(*c.db), 3);
        }
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir(locked).isEmpty());
        // The account opens again, and a backup then replaces a file of the name it is given.
        const QString target = locked + QStringLiteral("/b.mdb");
        // A file already sits at the target name. The backup must replace it and leave b.mdb as
        // the only file, openable with 3 rows.
        QFile older(target);
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write("an older file") > 0);
        older.close();
        Connection c = connectAccount(path, PasswordSource());
        backupAccount(*c.db, target);
        QCOMPARE(QDir(locked).entryList(QDir::Files), QStringList{QStringLiteral("b.mdb")});
        QCOMPARE(investRows(*Database::open(target, Database::OpenMode::ReadOnly)), 3);
    }

    // Five rounds run at start plus i seconds. Each makes one automatic backup with 3 passed as
    // its count and then changes the account; afterwards only the three newest backups are
    // expected to remain.
    void automaticBackupsRotate() {
        const QString path = newAccount(0);
        const QDateTime start(QDate(2026, 3, 1), QTime(9, 0, 0));
        QStringList written;
        // What a copy killed midway left behind goes at the next copy.
        const QString cutShort =
            path + QStringLiteral("/backups/holdfolio-20260101-000000.mdb.part");
        // Round 2 plants a stale .part file, which that round's backup must remove.
        for (int i = 0; i < 5; ++i) {
            Connection c = connectAccount(path, PasswordSource());
            if (i == 2) {
                QFile stale(cutShort);
                QVERIFY(stale.open(QIODevice::WriteOnly));
            }
            // Backup names carry the time, so round i yields a name ending in the seconds digit i,
            // as the pattern checked next requires.
            const QString file = makeAutomaticBackup(*c.db, path, 3, start.addSecs(i));
            QVERIFY(!QFileInfo::exists(cutShort));
            QVERIFY(
                file.endsWith(QStringLiteral("/backups/holdfolio-20260301-09000%1.mdb").arg(i)));
            // Prepending keeps written newest first, the order automaticBackups is compared in.
            written.prepend(file);
            // Unchanged since: no second copy.
            QCOMPARE(makeAutomaticBackup(*c.db, path, 3, start.addSecs(100 + i)), QString());
            // A new BFirm row makes the next round's backup differ from this one.
            insertRow(*c.db, schema::BFirm, {{QStringLiteral("FIRM"), QString::number(i)}});
            // Written later than the copy: the file's time moves on even on a coarse clock.
            const timespec later{time_t(start.addSecs(1000 + i).toSecsSinceEpoch()), 0};
            const timespec times[2] = {later, later};
            // With flags 0, utimensat follows the path and sets both access and modification times
            // to start plus 1000 + i seconds, later than the backup taken this round.
            QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(c.db->path()).constData(), times, 0), 0);
        }
        // Three of the five backups remain: the ones written in rounds 4, 3 and 2.
        QCOMPARE(automaticBackups(path), written.mid(0, 3));
        auto newest = Database::open(written.first(), Database::OpenMode::ReadOnly);
        // The newest backup opens on its own, and its BFirm table can be read.
        QCOMPARE(newest->prepare(QStringLiteral("SELECT count(*) FROM BFirm")).next(), true);
        Connection c = connectAccount(path, PasswordSource());
        // Called with a count of 0, at a time before the file's last write, it makes no backup and
        // removes none of the three.
        QCOMPARE(makeAutomaticBackup(*c.db, path, 0, start.addSecs(500)), QString());
        QCOMPARE(automaticBackups(path).size(), 3);
    }

    // holdfolio-cli killed at any moment of adding, changing or removing a password, of a
    // restore or of a backup: the account opens afterwards with the old password or the new one,
    // with all its rows, and a backup is either whole under its name or not there at all.
    void killedAnyMomentLeavesAWholeAccount() {
        // newAccount(3) gives 4 invest rows. smaller is a plain backup of those 4, and bigger is a
        // backup of 6 rows encrypted with "pw", so a restore moves the account between 4 and 6
        // rows.
        const QString path = newAccount(3);
        const QString name = QFileInfo(path).fileName();
        const QString smaller = home_.filePath(QStringLiteral("smaller.mdb"));
        {
            Connection c = connectAccount(path, PasswordSource());
            backupAccount(*c.db, smaller);
        }
        addTrades(path, {}, 2);
        changeAccountPassword(path, {}, QStringLiteral("pw"));
        const QString bigger = home_.filePath(QStringLiteral("bigger.mdb"));
        {
            Connection c = connectAccount(path, given(QStringLiteral("pw")));
            backupAccount(*c.db, bigger);
        }
        // Each step moves the password one further: none, "pw", "pw ü 2", none again.
        const QStringList passwords{QString(), QStringLiteral("pw"), QStringLiteral("pw ü 2")};
        // Finds which password opens an account by trying each in list order. Returns its index
        // and the row count, or (-1, 0) when none opens.
        const auto state = [&](const QString& account) {
            for (qsizetype i = 0; i < passwords.size(); ++i) {
                try {
                    Connection c = connectAccount(account, given(passwords.at(i)));
                    return std::make_pair(i, investRows(*c.db));
                } catch (const StoreError&) {
                }
            }
            return std::make_pair(qsizetype(-1), 0);
        };
        // Starts the command-line program for one round. For password commands the current
        // password index picks add, change or remove, and the new password is the next entry, so
        // index 2 runs remove with HOLDFOLIO_NEW_PASSWORD set to the first entry. Backups go to
        // killed-<round>.mdb. Standard input is the null device, so no prompt can wait for input.
        const auto command = [&](const QString& kind, qsizetype password, int round,
                                 const QStringList& more = {}) {
            QStringList args{QStringLiteral("--home"), home_.path(), kind, name};
            if (kind == u"password")
                args << QStringList{QStringLiteral("add"), QStringLiteral("change"),
                                    QStringLiteral("remove")}
                            .at(password);
            else if (kind == u"backup")
                args << home_.filePath(QStringLiteral("killed-%1.mdb").arg(round));
            args << more;
            auto cli = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOLDFOLIO_PASSWORD"), passwords.at(password));
            env.insert(QStringLiteral("HOLDFOLIO_NEW_PASSWORD"),
                       passwords.at((password + 1) % passwords.size()));
            cli->setProcessEnvironment(env);
            cli->setStandardInputFile(QProcess::nullDevice());
            cli->start(QStringLiteral(HOLDFOLIO_CLI_PATH), args);
            return cli;
        };
        // The kills fall over the whole of a run, the file work included: how long each kind
        // takes is measured here, on this machine, in this build, by a run left to finish.
        QHash<QString, int> runMs;
        // Runs one command to completion within 120 s and requires exit code 0. It keeps the
        // longest time seen per kind, at least 20 ms, so the random sleep range below is never
        // empty.
        const auto timeWhole = [&](const QString& kind, qsizetype password) {
            QElapsedTimer clock;
            clock.start();
            auto cli = command(kind, password, -1);
            QVERIFY(cli->waitForFinished(120000));
            QCOMPARE(cli->exitCode(), 0);
            runMs[kind] = std::max(runMs.value(kind), int(std::max<qint64>(clock.elapsed(), 20)));
        };
        // A change, with its two keys, takes longest of the password commands.
        timeWhole(QStringLiteral("backup"), 1);
        // The backup just ran with "pw", which the account has now. The change then moves it from
        // "pw" to the third password, leaving state (2, 6).
        timeWhole(QStringLiteral("password"), 1);
        QCOMPARE(state(path), std::make_pair(qsizetype(2), 6));
        // Restore has no measured run of its own and takes the backup's time.
        runMs[QStringLiteral("restore")] = runMs.value(QStringLiteral("backup"));

        auto* random = QRandomGenerator::global();
        // password appears twice, so password commands make up half of the rounds.
        const QStringList kinds{QStringLiteral("password"), QStringLiteral("backup"),
                                QStringLiteral("password"), QStringLiteral("restore")};
        // Every kind is killed once at least; more rounds while the loop is within its time.
        QElapsedTimer loop;
        loop.start();
        // Runs at least one round per entry of kinds, then more while fewer than 40 rounds have
        // run and under 3000 ms have passed.
        for (int round = 0; round < kinds.size() || (round < 40 && loop.elapsed() < 3000);
             ++round) {
            // Before each kill, the account must open with one of the three passwords and hold
            // either 4 or 6 rows, the sizes of the two backups.
            const auto [password, rows] = state(path);
            QVERIFY2(password >= 0, "the account does not open with any of its passwords");
            QVERIFY2(rows == 4 || rows == 6, qPrintable(QString::number(rows)));
            // A restore takes the file of the other size and is passed password index 1, "pw",
            // which the bigger backup needs.
            const QString& kind = kinds.at(round % kinds.size());
            // A restore brings in the file of the other size: the plain one or the one with "pw".
            const auto cli = kind == u"restore"
                                 ? command(kind, 1, round,
                                           {rows == 4 ? bigger : smaller, QStringLiteral("--yes")})
                                 : command(kind, password, round);
            QVERIFY(cli->waitForStarted());
            const int ms = runMs.value(kind);
            // The sleep lies in [ms/4, ms/4 + ms), for example 50 to 249 ms for ms = 200. The kill
            // can therefore land early, midway or past the measured end of the run.
            QThread::msleep(static_cast<ulong>(ms / 4) + static_cast<ulong>(random->bounded(ms)));
            cli->kill();
            cli->waitForFinished();
            // Only a backup leaves a new file to inspect.
            if (kind != u"backup")
                continue;
            const QString target = home_.filePath(QStringLiteral("killed-%1.mdb").arg(round));
            // A backup killed before it finished may leave no file under its name, and that is
            // allowed.
            if (!QFileInfo::exists(target))
                continue;
            // Under its name a backup is whole, with the account's password and rows.
            const QString copyFolder = home_.filePath(QStringLiteral("copy-%1").arg(round));
            QVERIFY(QDir().mkpath(copyFolder));
            // The backup becomes the database of a fresh folder so state() can open it as an
            // account. It must need the same password and hold the same rows as the account had at
            // the start of the round.
            QVERIFY(QFile::copy(target, accountDatabasePath(copyFolder)));
            QCOMPARE(state(copyFolder), std::make_pair(password, rows));
        }
        // After the last kill, the account must still open and hold the rows of one whole state.
        const auto [password, rows] = state(path);
        QVERIFY(password >= 0);
        QVERIFY(rows == 4 || rows == 6);
    }
};

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestPasswords)
#include "test_passwords.moc"
