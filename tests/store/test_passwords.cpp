#include "app/session/PasswordForms.h"
#include "app/store/AccountPassword.h"
#include "app/store/Accounts.h"
#include "app/store/Backup.h"
#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "common/Paths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace holdfolio;

namespace {

const QString kSecurity = QStringLiteral("Zebra Widgets Corporation");

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PasswordSource given(const QString& password) {
    return [password](const QString&) -> std::optional<QString> { return password; };
}

int investRows(Database& db) {
    Statement s = db.prepare(QStringLiteral("SELECT count(*) FROM invest"));
    s.next();
    return int(s.number(0));
}

void addTrades(const QString& accountPath, const QString& password, int count) {
    Connection c = connectAccount(accountPath, given(password));
    for (int i = 0; i < count; ++i)
        insertRow(*c.db, schema::invest,
                  {{QStringLiteral("SECURITY"), kSecurity}, {QStringLiteral("CATAGORY"), "Buy"}});
}

// The account's rows and whether it needed a password; throws when it does not open.
std::pair<int, bool> openWith(const QString& accountPath, const QString& password) {
    Connection c = connectAccount(accountPath, given(password));
    return {investRows(*c.db), c.passwordUsed};
}

} // namespace

class TestPasswords : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    int serial_ = 0;

    QString newAccount(int trades = 2) {
        NewAccount a;
        a.name = QStringLiteral("Acct%1").arg(++serial_);
        QString path = createAccount(accountsRoot(home_.path()), a);
        addTrades(path, {}, trades);
        return path;
    }

private slots:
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
        QVERIFY_THROWS_EXCEPTION(StoreError, connectAccount(path, PasswordSource()));
        QCOMPARE(openWith(path, later), std::make_pair(3, true));

        // Removing it makes a plain file again, with every row.
        changeAccountPassword(path, later, {});
        QVERIFY(bytesOf(file).startsWith("SQLite format 3"));
        QCOMPARE(openWith(path, QStringLiteral("unused")), std::make_pair(3, false));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("/holdfolio.mdb.rekey")));
    }

    void wrongPasswordLeavesTheFileUntouched() {
        const QString path = newAccount();
        changeAccountPassword(path, {}, QStringLiteral("right"));
        const QByteArray before = bytesOf(accountDatabasePath(path));
        QCOMPARE(changePasswordOk(path, QStringLiteral("wrong"), QStringLiteral("x"), false),
                 QString::fromLatin1(kMsgWrongPassword));
        QCOMPARE(bytesOf(accountDatabasePath(path)), before);
        QVERIFY_THROWS_EXCEPTION(StoreError, openWith(path, QStringLiteral("wrong")));
        QCOMPARE(openWith(path, QStringLiteral("right")).second, true);
    }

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
        QTest::newRow("Reset removes it") << "secret"
                                          << "secret"
                                          << ""
                                          << "other" << true << false;
    }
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
        if (passwordAfterChange)
            QVERIFY_THROWS_EXCEPTION(StoreError, openWith(path, QStringLiteral("secret")));
    }

    void backupKeepsThePasswordAndRestoreBringsItBack() {
        const QString path = newAccount();
        changeAccountPassword(path, {}, QStringLiteral("pw"));
        const QString copy = home_.filePath(QStringLiteral("copy.mdb"));
        {
            Connection c = connectAccount(path, given(QStringLiteral("pw")));
            backupAccount(*c.db, copy);
        }
        QVERIFY(!bytesOf(copy).contains(kSecurity.toUtf8()));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".part")));
        addTrades(path, QStringLiteral("pw"), 4);
        changeAccountPassword(path, QStringLiteral("pw"), {});
        const QByteArray current = bytesOf(accountDatabasePath(path));

        restoreAccount(path, copy, given(QStringLiteral("pw")));
        QCOMPARE(openWith(path, QStringLiteral("pw")), std::make_pair(3, true));
        QCOMPARE(bytesOf(path + u'/' + QLatin1StringView(kBeforeRestoreFile)), current);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("/holdfolio.mdb.restoring")));
    }

    void restoreRefusesFilesThatAreNoAccount_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        QTest::newRow("zero-length") << QByteArray() << "is empty";
        QTest::newRow("text") << QByteArray("just some notes\n") << "is not a Holdfolio account";
        QTest::newRow("other database") << QByteArray("other") << "is not a Holdfolio account";
        QTest::newRow("wrong password") << QByteArray("encrypted") << "is not a Holdfolio account";
    }
    void restoreRefusesFilesThatAreNoAccount() {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString path = newAccount();
        const QString source = home_.filePath(QStringLiteral("source%1.mdb").arg(serial_));
        if (content == "other") {
            auto db = Database::open(source, Database::OpenMode::Create);
            db->exec(QStringLiteral("CREATE TABLE notes (t TEXT)"));
        } else if (content == "encrypted") {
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

    void backupToAFolderThatCannotBeWrittenLeavesNothing() {
        if (geteuid() == 0)
            QSKIP("root writes everywhere");
        const QString path = newAccount();
        const QString locked = home_.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        Connection c = connectAccount(path, PasswordSource());
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 backupAccount(*c.db, locked + QStringLiteral("/b.mdb")));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir(locked).isEmpty());
        QCOMPARE(investRows(*c.db), 3);
    }

    void automaticBackupsRotate() {
        const QString path = newAccount(0);
        const QDateTime start(QDate(2026, 3, 1), QTime(9, 0, 0));
        QStringList written;
        for (int i = 0; i < 5; ++i) {
            Connection c = connectAccount(path, PasswordSource());
            const QString file = makeAutomaticBackup(*c.db, path, 3, start.addSecs(i));
            QVERIFY(
                file.endsWith(QStringLiteral("/backups/holdfolio-20260301-09000%1.mdb").arg(i)));
            written.prepend(file);
            // Unchanged since: no second copy.
            QCOMPARE(makeAutomaticBackup(*c.db, path, 3, start.addSecs(100 + i)), QString());
            insertRow(*c.db, schema::BFirm, {{QStringLiteral("FIRM"), QString::number(i)}});
            // Written later than the copy: the file's time moves on even on a coarse clock.
            const timespec later{time_t(start.addSecs(1000 + i).toSecsSinceEpoch()), 0};
            const timespec times[2] = {later, later};
            QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(c.db->path()).constData(), times, 0), 0);
        }
        QCOMPARE(automaticBackups(path), written.mid(0, 3));
        auto newest = Database::open(written.first(), Database::OpenMode::ReadOnly);
        QCOMPARE(newest->prepare(QStringLiteral("SELECT count(*) FROM BFirm")).next(), true);
        Connection c = connectAccount(path, PasswordSource());
        QCOMPARE(makeAutomaticBackup(*c.db, path, 0, start.addSecs(500)), QString());
        QCOMPARE(automaticBackups(path).size(), 3);
    }

    // holdfolio-cli killed at any moment of adding or removing a password, or of a restore:
    // the account opens afterwards with the old password or the new one, with all its rows.
    void killedAnyMomentLeavesAWholeAccount() {
        const QString path = newAccount(3);
        const QString name = QFileInfo(path).fileName();
        const QString smaller = home_.filePath(QStringLiteral("smaller.mdb"));
        {
            Connection c = connectAccount(path, PasswordSource());
            backupAccount(*c.db, smaller);
        }
        addTrades(path, {}, 2);
        const QString bigger = home_.filePath(QStringLiteral("bigger.mdb"));
        {
            Connection c = connectAccount(path, PasswordSource());
            backupAccount(*c.db, bigger);
        }
        // The kills fall over the later part of a whole run, where the file work is: how long
        // one takes is measured here, on this machine, in this build.
        QElapsedTimer clock;
        clock.start();
        QProcess whole;
        whole.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        whole.start(QStringLiteral(HOLDFOLIO_CLI_PATH),
                    {QStringLiteral("--home"), home_.path(), QStringLiteral("backup"), name,
                     home_.filePath(QStringLiteral("timing.mdb"))});
        QVERIFY(whole.waitForFinished(120000));
        const int runMs = int(std::max<qint64>(clock.elapsed(), 20));
        auto* random = QRandomGenerator::global();
        for (int round = 0; round < 20; ++round) {
            const auto [rows, hasPassword] = openWith(path, QStringLiteral("pw"));
            QVERIFY2(rows == 4 || rows == 6, qPrintable(QString::number(rows)));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOLDFOLIO_PASSWORD"), QStringLiteral("pw"));
            env.insert(QStringLiteral("HOLDFOLIO_NEW_PASSWORD"), QStringLiteral("pw"));
            QStringList args{QStringLiteral("--home"), home_.path()};
            if (round % 3 == 2)
                args << QStringLiteral("restore") << name << (rows == 4 ? bigger : smaller)
                     << QStringLiteral("--yes");
            else
                args << QStringLiteral("password") << name
                     << (hasPassword ? QStringLiteral("remove") : QStringLiteral("add"));
            QProcess cli;
            cli.setProcessEnvironment(env);
            cli.setStandardInputFile(QProcess::nullDevice());
            cli.start(QStringLiteral(HOLDFOLIO_CLI_PATH), args);
            QVERIFY(cli.waitForStarted());
            QThread::msleep(runMs / 2 + random->bounded(runMs * 2 / 3));
            cli.kill();
            cli.waitForFinished();
        }
        const auto [rows, hasPassword] = openWith(path, QStringLiteral("pw"));
        Q_UNUSED(hasPassword);
        QVERIFY(rows == 4 || rows == 6);
    }
};

QTEST_GUILESS_MAIN(TestPasswords)
#include "test_passwords.moc"
