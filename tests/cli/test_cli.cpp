// holdfolio-cli as scripts run it: output, exit codes, and what a hostile caller or a racing
// second copy must not get through.
#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "common/Paths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace holdfolio;

namespace {

// The path comes from the HOLDFOLIO_CLI_PATH macro, so every run in these checks starts that one
// binary, whatever the current directory or PATH holds.
const QString kCli = QStringLiteral(HOLDFOLIO_CLI_PATH);

// One finished run: code is the exit code, or -1 when finish() saw the process crash or get
// killed, so no expected code can match such a run; out and err are the whole standard output and
// error, decoded as UTF-8.
struct Run {
    int code;
    QString out;
    QString err;
};

// systemEnvironment() is read at each call, so XDG_CONFIG_HOME set in initTestCase reaches every
// run. HOLDFOLIO_PASSWORD is dropped so a password set around the test run cannot open an
// encrypted account and change the exit code a check expects; passwordFromTheEnvironmentIsTrimmed
// puts it back on purpose.
QProcessEnvironment cleanEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("HOLDFOLIO_PASSWORD"));
    return env;
}

// Root may change any file, so checks of write-protected files run the program as a user who
// may only read them ("nobody"); other users are refused by the permissions alone.
QStringList unprivileged() {
    // A non-root test user is already kept out of protected files by their permissions, so no
    // wrapper is needed; an empty list tells callers to start the program directly.
    if (geteuid() != 0)
        return {};
    // setpriv sets the real and effective user and group IDs and drops supplementary groups before
    // running what follows; the closing "--" ends setpriv's own options so the program's arguments
    // are never read as setpriv's. Callers put this list in front of the command.
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
            QStringLiteral("--")};
}

// Writes rows of invest in one transaction, enough for a rebuild to take a while.
void addTrades(const QString& folder, int count) {
    // All inserts share one transaction and commit together at the end, so a few thousand rows go
    // in as a single write.
    auto db = connectAccount(folder);
    DbTransaction tx(*db);
    // Each insert below must give its ten values in the order of this column list.
    RowInserter rows(*db, schema::invest,
                     {QStringLiteral("SECURITY"), QStringLiteral("XDATE"), QStringLiteral("SHARES"),
                      QStringLiteral("SHARES_SQL"), QStringLiteral("PRICE"),
                      QStringLiteral("CATAGORY"), QStringLiteral("NET"), QStringLiteral("NETD"),
                      QStringLiteral("L_S"), QStringLiteral("REC_TIME")});
    for (int i = 0; i < count; ++i) {
        // Day i counts forward from 2001-01-01, so every row has its own date; i = 31 gives
        // 2001-02-01.
        const QString day = QDate(2001, 1, 1).addDays(i).toString(Qt::ISODate);
        // Securities cycle through forty names, so 3000 rows give 75 buys each; every row is 10
        // shares at 5 for a net of 50, recorded at noon of its trade day.
        rows.insert({QStringLiteral("Security %1").arg(i % 40), day + QStringLiteral(" 00:00:00"),
                     10.0, 10.0, 5.0, QStringLiteral("Buy"), 50.0, 50.0, QStringLiteral("L"),
                     day + QStringLiteral(" 12:00:00")});
    }
    tx.commit();
}

// The account's file re-encrypted with key, as a password gives it.
void encrypt(const QString& folder, const QString& key) {
    const QString file = folder + QStringLiteral("/holdfolio.mdb");
    const QString copy = folder + QStringLiteral("/encrypted.mdb");
    {
        // The handle lives only inside this block, so the database is closed before its file is
        // removed and replaced below.
        auto db = Database::open(file, Database::OpenMode::Any);
        // SQLCipher's ATTACH ... KEY creates an empty encrypted database at copy, under the name
        // enc and with key as its password; sqlcipher_export then copies the whole schema and data
        // of the main database into it, and next() is what runs that SELECT.
        Statement attach = db->prepare(QStringLiteral("ATTACH DATABASE ? AS enc KEY ?"));
        attach.bindAll({copy, key});
        attach.run();
        db->prepare(QStringLiteral("SELECT sqlcipher_export('enc')")).next();
        db->exec(QStringLiteral("DETACH DATABASE enc"));
    }
    // The plain file goes and the encrypted copy takes its name, so the next open of the account
    // needs the password.
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(copy, file));
}

// holdfolio-cli on a terminal of its own (a pseudo-terminal), as a person runs it.
class TerminalRun {
public:
    // argv and envp are NULL-terminated arrays of pointers into the byte arrays held in args and
    // vars; those vectors are filled completely first and outlive execvpe, so the pointers stay
    // valid. Arguments use the file-name encoding, environment entries the local 8-bit one.
    TerminalRun(const QStringList& command, const QProcessEnvironment& env) {
        std::vector<QByteArray> args;
        for (const QString& a : command)
            args.push_back(QFile::encodeName(a));
        std::vector<QByteArray> vars;
        for (const QString& v : env.toStringList())
            vars.push_back(v.toLocal8Bit());
        std::vector<char*> argv;
        argv.reserve(size_t(args.size()) + 1);
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        envp.reserve(vars.size() + 1);
        for (QByteArray& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        // forkpty makes a pseudo-terminal, forks, and gives the child the slave side as its
        // controlling terminal and as stdin, stdout and stderr; the parent keeps the master side
        // in master_ and the child's pid in pid_, which is -1 when the fork fails.
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            // execvpe searches PATH, which is needed when the first word is setpriv rather than a
            // full path; 127 is the exit code the shell uses for a command it could not run.
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // The parent opens its own handle on the slave side, with O_NOCTTY so it never becomes the
        // test's controlling terminal; echoOn() reads the terminal's settings through it.
        // started() needs both the child and this handle.
        if (pid_ > 0)
            slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    // A run that wait() never reaped is killed and reaped here, so a failed check cannot leave a
    // program sitting at the password prompt.
    ~TerminalRun() {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    bool started() const { return pid_ > 0 && slave_ >= 0; }
    pid_t pid() const { return pid_; }

    // Reads what the program writes until text shows; true when it showed.
    bool waitFor(const QByteArray& text) {
        QElapsedTimer clock;
        clock.start();
        while (!seen_.contains(text) && clock.elapsed() < 30000)
            readSome(200);
        return seen_.contains(text);
    }
    const QByteArray& seen() const { return seen_; }

    // Bytes written to the master side reach the program as keystrokes on its terminal; QCOMPARE
    // requires that every byte was written.
    void type(const QByteArray& keys) {
        QCOMPARE(::write(master_, keys.data(), keys.size()), keys.size());
    }
    // t starts zeroed, so when tcgetattr fails the ECHO bit reads as clear and this returns false.
    bool echoOn() const {
        termios t{};
        tcgetattr(slave_, &t);
        return (t.c_lflag & ECHO) != 0;
    }
    // The exit status as waitpid gives it, after all the program wrote has been read.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        finished_ = true;
        while (readSome(0)) {
        }
        return status;
    }

private:
    // Reads what is there within timeout milliseconds; false when there was nothing.
    bool readSome(int timeout) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeout) <= 0)
            return false;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            return false;
        seen_.append(buf, n);
        return true;
    }

    // -1 means the fork did not happen and, for the descriptors, that nothing is open, so the
    // destructor only kills and closes what was made.
    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    bool finished_ = false;
    QByteArray seen_;
};

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private:
    // Handed to every run through --home, so the accounts of the test live below it and not among
    // the user's own.
    QTemporaryDir home_;
    QTemporaryDir config_; // the settings the program reads
    // Stays true when the test is not root; initTestCase sets it false when the setpriv probe
    // fails, and checks that need another user then skip.
    bool canRunUnprivileged_ = true;

    QString root() const { return accountsRoot(home_.path()); }
    QString folderOf(const QString& name) const { return root() + u'/' + name; }

    // Every run gets --home first, so no command ever reaches the user's real accounts.
    QStringList withHome(const QStringList& args) const {
        return QStringList{QStringLiteral("--home"), home_.path()} + args;
    }

    // A run that has not ended after 60 s is killed; since it then did not exit normally, its code
    // reads as -1.
    Run finish(QProcess& p) {
        if (!p.waitForFinished(60000))
            p.kill();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The default argument is evaluated at each call, so it picks up the environment as it is at
    // that moment.
    Run cli(const QStringList& args, const QProcessEnvironment& env = cleanEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kCli, withHome(args));
        return finish(p);
    }

    // As cli(), by a user who may read but not change the files of the test.
    Run cliReadingOnly(const QStringList& args) {
        // With an empty wrapper the program starts directly; otherwise the wrapper's first word
        // becomes the program started and the rest, followed by the CLI and its arguments, become
        // its arguments.
        QStringList command = unprivileged();
        QProcess p;
        p.setProcessEnvironment(cleanEnvironment());
        if (command.isEmpty()) {
            p.start(kCli, withHome(args));
        } else {
            command << kCli << withHome(args);
            p.start(command.takeFirst(), command);
        }
        return finish(p);
    }

    // The account's folder, and its file unless fileWritable, write-protected for the duration
    // of a check.
    struct WriteProtected {
        QString folder;
        // The file keeps read rights for everyone and gains write rights only when fileWritable;
        // the folder drops its write rights but keeps read and search for everyone, so the
        // unprivileged user can still list and open it.
        WriteProtected(const QString& f, bool fileWritable) : folder(f) {
            QFile::Permissions file = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
            if (fileWritable)
                file |= QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
            QFile::setPermissions(folder + QStringLiteral("/holdfolio.mdb"), file);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        }
        // Restores owner-only rights (rwx on the folder, rw on the file) rather than what was
        // there before, which is enough for the test process to read and delete the account
        // afterwards.
        ~WriteProtected() {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(folder + QStringLiteral("/holdfolio.mdb"),
                                  QFile::ReadOwner | QFile::WriteOwner);
        }
    };

    // Requires exit code 0 and shows the program's stderr when it is not.
    void create(const QString& name, const QStringList& options = {}) {
        const Run r = cli(QStringList{QStringLiteral("create"), name} + options);
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

private slots:
    // XDG_CONFIG_HOME points at config_, so the settings the program reads, such as AutoBackups,
    // live in a temporary file the checks can change.
    void initTestCase() {
        QVERIFY(home_.isValid());
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        // The unprivileged runs must reach the accounts below.
        QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther |
                                                QFile::ReadGroup | QFile::ExeGroup);
        // The probe runs the true command under the wrapper; a missing setpriv or a refused change
        // of user makes it fail, and the checks needing another user then skip.
        if (const QStringList wrapper = unprivileged(); !wrapper.isEmpty()) {
            QProcess probe;
            probe.start(wrapper.first(), wrapper.mid(1) << QStringLiteral("true"));
            canRunUnprivileged_ = probe.waitForFinished(30000) &&
                                  probe.exitStatus() == QProcess::NormalExit &&
                                  probe.exitCode() == 0;
        }
    }

    // The cash "1,000.50" is grouped and the type is given in lower case; the printed line must
    // show the type as IRA and the balance as 1000.50, with the account folder in native
    // separators.
    void createThenDumpAndInfo() {
        const Run created =
            cli({QStringLiteral("create"), QStringLiteral("Demo"), QStringLiteral("--cash"),
                 QStringLiteral("1,000.50"), QStringLiteral("--type"), QStringLiteral("ira"),
                 QStringLiteral("--method"), QStringLiteral("Average Cost")});
        QCOMPARE(created.code, 0);
        QCOMPARE(created.out,
                 QStringLiteral("Created account Demo (IRA, Average Cost, cash balance "
                                "1000.50) in ") +
                     QDir::toNativeSeparators(folderOf(QStringLiteral("Demo"))) + u'\n');
        const Run dump =
            cli({QStringLiteral("dump"), QStringLiteral("Demo"), QStringLiteral("invest")});
        QCOMPARE(dump.code, 0);
        // The deposit row carries its creation time, so any date-time stamp is replaced by <now>
        // before the compare.
        QString text = dump.out;
        text.replace(
            QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")),
            QStringLiteral("<now>"));
        // A new account holds no positions: its value is 0 whatever its cash.
        QCOMPARE(
            text,
            QStringLiteral(
                "ROWID,SECURITY,XDATE,SHARES,SHARES_SQL,PRICE,COMMISSION,FEES,CATAGORY,DISCOUNT,"
                "NET,NETD,TAXSTATUS,XMEMO,C_O,CASHDIV,NEWSHARES,REC_TIME,L_S,ACC_TYPE,ACC_METHOD,"
                "CURR_VALUE,CASH_BAL,SELLGL,SELLBASIS,FIRM,NETCASH,ADJSHARES,M,DBVERSION,"
                "REC_TIME_TEMP,SYMBOL\n"
                "1,,,,,,,,Info,,,,,,,,,,,IRA ,Average Cost,0,1000.5,,,,,,,1.01,,\n"
                "2,Cash Trans,<now>,,,,,,Deposit,,1000.5,1000.5,,,,,,,,,,,,,,,,,,,,\n"));
        // info prints exactly five lines, with money to two decimals.
        const Run info = cli({QStringLiteral("info"), QStringLiteral("Demo")});
        QCOMPARE(info.code, 0);
        QCOMPARE(info.out, QStringLiteral("Type: IRA\nMethod: Average Cost\nCash Balance: 1000.50\n"
                                          "Current Value: 0.00\nVersion: 1.01\n"));
        QCOMPARE(cli({QStringLiteral("accounts")}).out, QStringLiteral("Demo\n"));
    }

    // Each row pairs arguments with a fragment that must appear somewhere in stdout.
    void helpAndVersion_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shows");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << "  check NAME ";
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << "  check NAME ";
        QTest::newRow("help") << QStringList{QStringLiteral("help")} << "  check NAME ";
        QTest::newRow("help create")
            << QStringList{QStringLiteral("help"), QStringLiteral("create")}
            << "--type    Personal, College, IRA, Retirement, Trust, Other (default Personal)";
        QTest::newRow("create --help")
            << QStringList{QStringLiteral("create"), QStringLiteral("--help")}
            << "usage: holdfolio-cli [--home DIR] create NAME [--type T]";
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                                   << "holdfolio-cli " HOLDFOLIO_VERSION_TEXT "\n";
    }
    // Every form must exit 0, write nothing to stderr, and end no line of its text with a blank.
    void helpAndVersion() {
        QFETCH(QStringList, args);
        QFETCH(QString, shows);
        const Run r = cli(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(shows), qPrintable(r.out));
        QCOMPARE(r.err, QString());
        for (const QString& line : r.out.split(u'\n'))
            QVERIFY2(!line.endsWith(u' '), qPrintable(line));
    }

    // From the rows: usage errors (no or unknown command, a bad option value, a missing --yes, an
    // unknown rebuild kind) exit 2, a refused name exits 1, and a missing account or table exits
    // 3.
    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << 2 << "usage:";
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << 2 << "unknown command";
        QTest::newRow("help for no command")
            << QStringList{QStringLiteral("help"), QStringLiteral("frobnicate")} << 2
            << "unknown command";
        QTest::newRow("bad type") << QStringList{QStringLiteral("create"), QStringLiteral("X"),
                                                 QStringLiteral("--type"), QStringLiteral("Hedge")}
                                  << 2 << "unknown account type";
        QTest::newRow("bad name") << QStringList{QStringLiteral("create"), QStringLiteral("../X")}
                                  << 1 << "Could not create account, change name and retry";
        QTest::newRow("no such account")
            << QStringList{QStringLiteral("info"), QStringLiteral("Nobody")} << 3
            << "No account named Nobody";
        QTest::newRow("no such table")
            << QStringList{QStringLiteral("dump"), QStringLiteral("Demo"), QStringLiteral("ledger")}
            << 3 << "no such table";
        QTest::newRow("no such build")
            << QStringList{QStringLiteral("rebuild"), QStringLiteral("Demo"), QStringLiteral("all")}
            << 2 << "usage: holdfolio-cli [--home DIR] rebuild NAME holdings|fifo|ror";
        QTest::newRow("delete unconfirmed")
            << QStringList{QStringLiteral("delete"), QStringLiteral("Demo")} << 2 << "--yes";
    }
    // Demo is made here when no earlier check made it, so rows that name it work whatever runs
    // before them.
    void exitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        if (!QFileInfo::exists(folderOf(QStringLiteral("Demo"))))
            create(QStringLiteral("Demo"));
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // Only a plain amount, well grouped, within range and not negative, is a starting balance;
    // everything else is refused rather than read as some other amount.
    void startingCash_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("balance"); // as info shows it; empty when refused
        QTest::addColumn<QString>("reason");
        QTest::newRow("whole") << "12"
                               << "12.00"
                               << "";
        QTest::newRow("grouped") << "1,234,567.5"
                                 << "1234567.50"
                                 << "";
        QTest::newRow("cents only") << ".25"
                                    << "0.25"
                                    << "";
        QTest::newRow("zero") << "0"
                              << "0.00"
                              << "";
        QTest::newRow("blanks around") << " 7.10 "
                                       << "7.10"
                                       << "";
        QTest::newRow("largest") << "9,999,999,999,999.99"
                                 << "9999999999999.99"
                                 << "";
        QTest::newRow("1-2") << "1-2"
                             << ""
                             << "not an amount";
        QTest::newRow("1+1") << "1+1"
                             << ""
                             << "not an amount";
        QTest::newRow("inner blank") << "1 2"
                                     << ""
                                     << "not an amount";
        QTest::newRow("bad grouping") << "12,34,5"
                                      << ""
                                      << "not an amount";
        QTest::newRow("open parenthesis") << "(5"
                                          << ""
                                          << "not an amount";
        QTest::newRow("parentheses") << "(5)"
                                     << ""
                                     << "not an amount";
        QTest::newRow("currency sign") << "$5"
                                       << ""
                                       << "not an amount";
        QTest::newRow("exponent") << "1e5"
                                  << ""
                                  << "not an amount";
        QTest::newRow("empty") << ""
                               << ""
                               << "not an amount";
        QTest::newRow("negative") << "-5"
                                  << ""
                                  << "cannot be negative";
        QTest::newRow("three decimals") << "1.005"
                                        << ""
                                        << "at most two decimal places";
        QTest::newRow("29 digits") << "99999999999999999999999999999"
                                   << ""
                                   << "too large an amount";
        // 309 nines are more than the largest finite double, about 1.8e308; this row expects the
        // same refusal as the 29-digit one.
        QTest::newRow("309 digits") << QString(309, u'9') << ""
                                    << "too large an amount";
    }
    void startingCash() {
        QFETCH(QString, typed);
        QFETCH(QString, balance);
        QFETCH(QString, reason);
        // The name comes from the hash of the typed text in hex, so each row gets its own account
        // and an accepted amount cannot collide with a later row's name.
        const QString name = QStringLiteral("Cash ") + QString::number(qHash(typed), 16);
        const Run r = cli({QStringLiteral("create"), name, QStringLiteral("--cash"), typed});
        // A refused amount must exit 2, give its reason on stderr and leave no account folder
        // behind.
        if (balance.isEmpty()) {
            QCOMPARE(r.code, 2);
            QVERIFY2(r.err.contains(reason), qPrintable(r.err));
            QVERIFY(!QFileInfo::exists(folderOf(name)));
            return;
        }
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // An accepted amount must come back through info as two decimals; " 7.10 " must read as
        // 7.10.
        const Run info = cli({QStringLiteral("info"), name});
        QVERIFY2(info.out.contains(QStringLiteral("Cash Balance: ") + balance + u'\n'),
                 qPrintable(info.out));
    }

    // Two creations of one name at once: exactly one succeeds and the account is wholly the
    // winner's; the other is refused with the usual message.
    void racingCreatesOfOneName() {
        // Fifty rounds, each with a new name, give the two creations many chances to overlap.
        constexpr int kRounds = 50;
        int firstWon = 0;
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < kRounds; ++round) {
            const QString name = QStringLiteral("Race %1").arg(round);
            // Both processes are started before either is awaited, so their creations run at the
            // same time; their type, method and cash all differ, so the account left shows which
            // one won and any mix of the two is caught.
            QProcess a;
            QProcess b;
            a.setProcessEnvironment(cleanEnvironment());
            b.setProcessEnvironment(cleanEnvironment());
            a.start(kCli, withHome({QStringLiteral("create"), name, QStringLiteral("--type"),
                                    QStringLiteral("Trust"), QStringLiteral("--method"),
                                    QStringLiteral("Average Cost"), QStringLiteral("--cash"),
                                    QStringLiteral("111")}));
            b.start(kCli, withHome({QStringLiteral("create"), name, QStringLiteral("--type"),
                                    QStringLiteral("College"), QStringLiteral("--method"),
                                    QStringLiteral("FIFO"), QStringLiteral("--cash"),
                                    QStringLiteral("222")}));
            const Run ra = finish(a);
            const Run rb = finish(b);
            // Exactly one of the two exit codes must be 0; the message shows both codes and both
            // stderr texts.
            QVERIFY2((ra.code == 0) != (rb.code == 0),
                     qPrintable(QStringLiteral("round %1: exit codes %2 and %3: %4 %5")
                                    .arg(round)
                                    .arg(ra.code)
                                    .arg(rb.code)
                                    .arg(ra.err, rb.err)));
            const Run& lost = ra.code == 0 ? rb : ra;
            QCOMPARE(lost.code, 1);
            QCOMPARE(lost.err, QStringLiteral("Could not create account, change name and retry\n"));
            // Only counted for the report below; which one wins is not checked.
            firstWon += ra.code == 0;
            // Every field info shows must belong to the winner alone.
            const Run info = cli({QStringLiteral("info"), name});
            const QString expected =
                ra.code == 0 ? QStringLiteral("Type: Trust\nMethod: Average Cost\nCash Balance: "
                                              "111.00\nCurrent Value: 0.00\nVersion: 1.01\n")
                             : QStringLiteral("Type: College\nMethod: FIFO\nCash Balance: "
                                              "222.00\nCurrent Value: 0.00\nVersion: 1.01\n");
            QCOMPARE(info.out, expected);
            // Hidden entries are listed too, so neither a journal nor a temporary file of the
            // loser may be left beside the account file.
            QCOMPARE(QDir(folderOf(name))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{QStringLiteral("holdfolio.mdb")});
        }
        // Reports how often the first-started process won and how long the rounds took.
        qInfo("%d rounds, one creation each; the first started won %d; %lld ms", kRounds, firstWon,
              clock.elapsed());
    }

    // Output that could not be written is a failure (exit 3 with the reason); a reader that
    // closed the pipe ends the program quietly.
    void outputThatCannotBeWritten_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("accounts") << QStringList{QStringLiteral("accounts")};
        QTest::newRow("info") << QStringList{QStringLiteral("info"), QStringLiteral("Full")};
        QTest::newRow("dump") << QStringList{QStringLiteral("dump"), QStringLiteral("Full"),
                                             QStringLiteral("invest")};
        QTest::newRow("rebuild") << QStringList{QStringLiteral("rebuild"), QStringLiteral("Full"),
                                                QStringLiteral("holdings")};
        QTest::newRow("help") << QStringList{QStringLiteral("help")};
    }
    void outputThatCannotBeWritten() {
        QFETCH(QStringList, args);
        // The Full account is made once, with 3000 trades, so dump and rebuild have plenty of rows
        // to work through.
        if (!QFileInfo::exists(folderOf(QStringLiteral("Full")))) {
            create(QStringLiteral("Full"), {QStringLiteral("--cash"), QStringLiteral("5")});
            addTrades(folderOf(QStringLiteral("Full")), 3000);
        }
        QProcess full;
        full.setProcessEnvironment(cleanEnvironment());
        // Every write to /dev/full fails with "no space left on device", so no output of the
        // program can be written.
        full.setStandardOutputFile(QStringLiteral("/dev/full"));
        full.start(kCli, withHome(args));
        const Run r = finish(full);
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QStringLiteral("the output could not be written")),
                 qPrintable(r.err));

        // The second half: a reader that takes three bytes and then closes the pipe.
        QProcess shell;
        shell.setProcessEnvironment(cleanEnvironment());
        QStringList quoted;
        // Each argument is wrapped in single quotes for sh, which holds only while none of them
        // contains a single quote.
        for (const QString& a : withHome(args))
            quoted << u'\'' + a + u'\'';
        // head -c 3 copies three bytes and exits, closing its end of the pipe while the program
        // may still be writing.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("'%1' %2 | head -c 3").arg(kCli, quoted.join(u' '))});
        const Run piped = finish(shell);
        // The exit code of sh -c here is head's, as the last command of the pipeline; it is the
        // empty stderr that shows the program ended quietly.
        QCOMPARE(piped.code, 0);
        QCOMPARE(piped.out.size(), 3);
        QCOMPARE(piped.err, QString());
    }

    // Names that cannot be told apart, shown or typed back are refused; the file system never
    // sees a name turned into something else.
    void invalidUtf8NameIsRefused() {
        QProcess shell;
        shell.setProcessEnvironment(cleanEnvironment());
        // printf turns each octal escape into one raw byte, and the double quotes around $(...)
        // keep the name a single argument; both creations run in one shell so stderr must hold the
        // refusal exactly twice.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("'%1' --home '%2' create \"$(printf 'Bad\\377')\"; "
                                    "'%1' --home '%2' create \"$(printf 'Bad\\376')\"")
                         .arg(kCli, home_.path())});
        const Run r = finish(shell);
        QCOMPARE(r.err,
                 QStringLiteral("Could not create account, change name and retry\n").repeated(2));
        // No account whose name contains Bad may have been made in any form.
        QVERIFY(!cli({QStringLiteral("accounts")}).out.contains(QStringLiteral("Bad")));
    }

    // A program killed in the middle of a rebuild leaves a journal beside the file; delete
    // takes it too, and the name can be used again.
    void killDuringRebuildThenDeleteAndCreate() {
        const QString name = QStringLiteral("Killed");
        // Eight rounds alternate between a holdings rebuild (even rounds) and a fifo one (odd
        // rounds).
        for (int round = 0; round < 8; ++round) {
            create(name);
            addTrades(folderOf(name), 1500);
            QProcess rebuild;
            rebuild.start(
                kCli, withHome({QStringLiteral("rebuild"), name,
                                round % 2 ? QStringLiteral("fifo") : QStringLiteral("holdings")}));
            QVERIFY(rebuild.waitForStarted());
            // A random wait of 20 to 399 ms lands the kill at different points of the rebuild from
            // round to round.
            QTest::qWait(int(QRandomGenerator::global()->bounded(20, 400)));
            // On Unix kill() sends SIGKILL, so the program cannot tidy up before it ends.
            rebuild.kill();
            rebuild.waitForFinished();
            // Delete must succeed and remove the whole folder, whatever the kill left in it, so
            // that create can reuse the name in the next round.
            const Run deleted = cli({QStringLiteral("delete"), name, QStringLiteral("--yes")});
            QVERIFY2(deleted.code == 0, qPrintable(deleted.err));
            QVERIFY(!QFileInfo::exists(folderOf(name)));
        }
        // The state such a kill leaves when it comes just after the journal was made: a journal
        // with no header yet, which the engine leaves alone.
        create(name);
        // The -journal suffix is the name SQLite gives its rollback journal; 512 zero bytes stand
        // for one that was created but not yet written.
        QFile stray(folderOf(name) + QStringLiteral("/holdfolio.mdb-journal"));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write(QByteArray(512, '\0'));
        stray.close();
        const Run deleted = cli({QStringLiteral("delete"), name, QStringLiteral("--yes")});
        QVERIFY2(deleted.code == 0, qPrintable(deleted.err));
        QVERIFY(!QFileInfo::exists(folderOf(name)));
        create(name);
    }

    // A write-protected account can be read; a change is refused naming the cause, and
    // nothing of it is lost.
    void writeProtectedAccount_data() {
        // The two rows protect either both file and folder or the folder alone; the refusal must
        // begin by naming which of the two is read-only.
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("file and folder") << false << "The account file";
        QTest::newRow("folder only") << true << "The account folder";
    }
    void writeProtectedAccount() {
        QFETCH(bool, fileWritable);
        QFETCH(QString, refusal);
        if (!canRunUnprivileged_)
            QSKIP("no way to run as a user who cannot write the files");
        // The data tag goes into the name, so each row works on an account of its own.
        const QString name = QStringLiteral("Protected ") + QTest::currentDataTag();
        create(name, {QStringLiteral("--cash"), QStringLiteral("10")});
        const QString file = folderOf(name) + QStringLiteral("/holdfolio.mdb");
        // The file's bytes are kept so the check after the guard can prove that no refused command
        // changed them.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        {
            // The permissions hold until this block closes, and are back before the file is read
            // again.
            const WriteProtected guard(folderOf(name), fileWritable);
            // Reading commands must still work: info, a dump of BFirm (an empty table, so only its
            // title line), and check, which prints ok.
            const Run info = cliReadingOnly({QStringLiteral("info"), name});
            QVERIFY2(info.code == 0, qPrintable(info.err));
            QVERIFY(info.out.contains(QStringLiteral("Cash Balance: 10.00\n")));
            const Run dump =
                cliReadingOnly({QStringLiteral("dump"), name, QStringLiteral("BFirm")});
            QVERIFY2(dump.code == 0, qPrintable(dump.err));
            QCOMPARE(dump.out, QStringLiteral("ROWID,FIRM,ACCOUNT,PHONE,CONTACT,XNOTES\n"));
            QCOMPARE(cliReadingOnly({QStringLiteral("check"), name}).out, QStringLiteral("ok\n"));

            // A rebuild writes, so it must be refused with exit 3.
            const Run rebuild =
                cliReadingOnly({QStringLiteral("rebuild"), name, QStringLiteral("holdings")});
            QCOMPARE(rebuild.code, 3);
            QVERIFY2(rebuild.err.startsWith(refusal) && rebuild.err.contains(u"is read-only"),
                     qPrintable(rebuild.err));

            // Delete must fail with exit 3 and leave the account in place.
            const Run deleted =
                cliReadingOnly({QStringLiteral("delete"), name, QStringLiteral("--yes")});
            QCOMPARE(deleted.code, 3);
            QVERIFY2(deleted.err.contains(QStringLiteral("Could not delete the account")),
                     qPrintable(deleted.err));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Only the account file may be in the folder, so the refused commands left neither a
        // journal nor a backup behind.
        QCOMPARE(QDir(folderOf(name)).entryList(QDir::Files),
                 QStringList{QStringLiteral("holdfolio.mdb")});
    }

    void passwordFromTheEnvironmentIsTrimmed() {
        const QString name = QStringLiteral("Env Locked");
        create(name, {QStringLiteral("--cash"), QStringLiteral("3")});
        // The account now needs the password "pw 1", so info without any password must fail with
        // exit 3.
        encrypt(folderOf(name), QStringLiteral("pw 1"));
        QCOMPARE(cli({QStringLiteral("info"), name}).code, 3);
        QProcessEnvironment env = cleanEnvironment();
        // The value has two leading blanks and a trailing tab; only trimming both ends gives the
        // password, and the blank inside it must stay.
        env.insert(QStringLiteral("HOLDFOLIO_PASSWORD"), QStringLiteral("  pw 1\t"));
        const Run r = cli({QStringLiteral("info"), name}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Cash Balance: 3.00\n")));
    }

    // At the terminal prompt: echo is off before the prompt shows, the password may be long,
    // Ctrl-C leaves the terminal as it was, and the process may not be dumped meanwhile.
    void passwordPromptOnATerminal_data() {
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("typed") << false;
        QTest::newRow("Ctrl-C") << true;
    }
    void passwordPromptOnATerminal() {
        QFETCH(bool, interrupt);
        // A non-dumpable process's /proc files are owned by root even when it runs as another
        // user; a run as root would pass that check whatever the program did, so without another
        // user the check is skipped.
        if (!canRunUnprivileged_)
            QSKIP("no way to run as a user whose process root does not own");
        const QString name = QStringLiteral("Tty Locked");
        // Five bytes plus 600, 605 in all.
        const QByteArray password = QByteArray("long ") + QByteArray(600, 'p');
        // Made and encrypted once; the second row reuses it.
        if (!QFileInfo::exists(folderOf(name))) {
            create(name, {QStringLiteral("--cash"), QStringLiteral("4")});
            encrypt(folderOf(name), QString::fromLatin1(password));
        }
        const QStringList command =
            unprivileged() +
            QStringList{kCli, QStringLiteral("--home"), home_.path(), QStringLiteral("info"), name};
        TerminalRun run(command, cleanEnvironment());
        QVERIFY(run.started());
        // On failure the message shows everything the terminal received so far.
        QVERIFY2(run.waitFor("Password for Tty Locked: "), run.seen().constData());
        // Echo must already be off when the prompt is visible, so no keystroke typed after it can
        // be shown.
        QVERIFY(!run.echoOn());
        // A process that may not be dumped has its /proc files owned by root.
        struct stat st {};
        // /proc/PID/status of a process running as the unprivileged user must be owned by root
        // (uid 0), which is how a process that may not be dumped shows.
        const QByteArray proc = "/proc/" + QByteArray::number(run.pid()) + "/status";
        QCOMPARE(::stat(proc.constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(0));
        if (interrupt) {
            // The terminal turns this byte into SIGINT for the program, which is in the
            // foreground.
            run.type("\x03");
            const int status = run.wait();
            // The status must show death by SIGINT rather than a normal exit, with echo on again
            // afterwards.
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), SIGINT);
            QVERIFY(run.echoOn());
            return;
        }
        // The newline ends the typed line, as Enter does.
        run.type(password + '\n');
        const int status = run.wait();
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, run.seen().constData());
        QVERIFY(run.seen().contains("Cash Balance: 4.00"));
        // A run of p's in the output would mean the typed password was shown back.
        QVERIFY(!run.seen().contains("ppppp"));
        QVERIFY(run.echoOn());
    }

    // card and firm: a rename reaches the transactions; refusals exit 1 with their message.
    void cardsAndFirms() {
        // Two trades and two firms go straight into the tables, so renames can be seen to reach
        // the transactions.
        create(QStringLiteral("Cards"));
        {
            auto db = connectAccount(folderOf(QStringLiteral("Cards")));
            db->exec(QStringLiteral("INSERT INTO invest (SECURITY, CATAGORY, FIRM) VALUES "
                                    "('Acme', 'Buy', 'Schwab'), ('Beta', 'Buy', 'Fidelity');"
                                    "INSERT INTO BFirm (FIRM) VALUES ('Schwab'), ('Fidelity')"));
        }
        const auto run = [this](const QString& command, const QStringList& args) {
            return cli(QStringList{command, QStringLiteral("Cards")} + args);
        };
        const QString card = QStringLiteral("card");
        const QString firm = QStringLiteral("firm");
        // The symbol and type are given in lower case; the list below must show the symbol as ACM.
        QCOMPARE(run(card, {"add", "Acme", "--symbol", "acm", "--type", "money market"}).code, 0);
        // A leading blank does not make a new name: the add is refused with exit 1, naming "Acme"
        // in quotes.
        const Run twice = run(card, {"add", " Acme", "--symbol", "X"});
        QCOMPARE(twice.code, 1);
        QVERIFY2(twice.err.contains(QStringLiteral("\"Acme\"")), qPrintable(twice.err));
        // Without symbol and type the card is refused with that one message.
        QCOMPARE(run(card, {"add", "Nameless"}).err, QStringLiteral("Incomplete Information!\n"));
        // An unknown type is a usage error, exit 2.
        QCOMPARE(run(card, {"add", "Odd", "--symbol", "O", "--type", "Fund"}).code, 2);
        QCOMPARE(run(card, {"edit", "Acme", "--name", "Acme Corp"}).code, 0);
        QVERIFY(run(card, {"list"})
                    .out.contains(QStringLiteral("1,Acme Corp,Money ,ACM,,,,(   )   -    ,")));
        // After the rename every trade of the card must carry the new name and none the old one.
        const QString trades =
            cli({QStringLiteral("dump"), QStringLiteral("Cards"), QStringLiteral("invest")}).out;
        QVERIFY(trades.contains(QStringLiteral(",Acme Corp,")));
        QVERIFY(!trades.contains(QStringLiteral(",Acme,")));
        // Delete needs --yes (exit 2 without it), succeeds once with a message saying something
        // will stay, and then finds no such card (exit 1).
        QCOMPARE(run(card, {"delete", "Acme Corp"}).code, 2);
        const Run deleted = run(card, {"delete", "Acme Corp", "--yes"});
        QCOMPARE(deleted.code, 0);
        QVERIFY(deleted.out.contains(QStringLiteral("stay")));
        QCOMPARE(run(card, {"delete", "Acme Corp", "--yes"}).code, 1);

        // Renaming a firm to a name already in the table merges the two; the list then holds a
        // single firm with the phone just set.
        const Run merged = run(firm, {"rename", "Schwab", "Fidelity"});
        QCOMPARE(merged.code, 0);
        QVERIFY(merged.out.contains(QStringLiteral("Merged")));
        QCOMPARE(run(firm, {"edit", "Fidelity", "--phone", "(212)555-1234"}).code, 0);
        QCOMPARE(run(firm, {"list"}).out, QStringLiteral("ROWID,FIRM,ACCOUNT,PHONE,CONTACT,XNOTES\n"
                                                         "1,Fidelity,,(212)555-1234,,\n"));
        // Renaming a firm that does not exist exits 1.
        QCOMPARE(run(firm, {"rename", "Nobody", "X"}).code, 1);
    }

    // A command that writes takes the automatic backup as the window does at an opening, before
    // its change; a command that reads takes none, nor does any command when the setting is 0.
    void writingCommandsTakeTheAutomaticBackup() {
        // Counts the rows of the info table, opening the file read-only so counting changes
        // nothing.
        const auto cards = [](const QString& file) {
            auto db = Database::open(file, Database::OpenMode::ReadOnly);
            Statement s = db->prepare(QStringLiteral("SELECT count(*) FROM info"));
            s.next();
            return int(s.number(0));
        };
        // A card add must succeed and write nothing to stderr, taking a backup included.
        const auto addCard = [this](const QString& account, const QString& card) {
            const Run r = cli({QStringLiteral("card"), account, QStringLiteral("add"), card,
                               QStringLiteral("--symbol"), card, QStringLiteral("--type"),
                               QStringLiteral("stock")});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QVERIFY(r.err.isEmpty());
        };
        const QString name = QStringLiteral("Backed Up");
        // After create and info, backups still lists nothing.
        create(name);
        QCOMPARE(cli({QStringLiteral("info"), name}).code, 0);
        QCOMPARE(cli({QStringLiteral("backups"), name}).out, QString());
        addCard(name, QStringLiteral("Acme"));
        const Run listed = cli({QStringLiteral("backups"), name});
        QCOMPARE(listed.code, 0);
        // The one card add leaves exactly one backup, in the account's backups folder, named with
        // an 8-digit date and a 6-digit time.
        const QStringList files = listed.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                        QRegularExpression::escape(folderOf(name)) +
                                        QStringLiteral("/backups/holdfolio-\\d{8}-\\d{6}\\.mdb")))
                     .match(files.first())
                     .hasMatch(),
                 qPrintable(files.first()));
        // The backup has one info row fewer than the live file, so it was taken before the card
        // was added.
        QCOMPARE(cards(files.first()),
                 cards(folderOf(name) + QStringLiteral("/holdfolio.mdb")) - 1);

        // The same INI file the program finds through XDG_CONFIG_HOME; a value of 0 turns
        // automatic backups off for the runs that follow.
        QSettings(config_.filePath(QStringLiteral("Holdfolio7 LLC/Holdfolio.ini")),
                  QSettings::IniFormat)
            .setValue(QStringLiteral("AutoBackups"), QStringLiteral("0"));
        const QString off = QStringLiteral("Not Backed Up");
        create(off);
        addCard(off, QStringLiteral("Acme"));
        QCOMPARE(cli({QStringLiteral("backups"), off}).out, QString());
        // With backups off not even the backups folder may be made.
        QVERIFY(!QFileInfo::exists(folderOf(off) + QStringLiteral("/backups")));
        // The setting is removed again so later checks see the default.
        QSettings(config_.filePath(QStringLiteral("Holdfolio7 LLC/Holdfolio.ini")),
                  QSettings::IniFormat)
            .remove(QStringLiteral("AutoBackups"));
    }

    void deleteRemovesTheAccount() {
        // Delete must take the account both out of the list and off the disk.
        create(QStringLiteral("Temp"));
        QCOMPARE(
            cli({QStringLiteral("delete"), QStringLiteral("Temp"), QStringLiteral("--yes")}).code,
            0);
        QVERIFY(!cli({QStringLiteral("accounts")}).out.contains(QStringLiteral("Temp")));
        QVERIFY(!QFileInfo::exists(folderOf(QStringLiteral("Temp"))));
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
