// holdfolio-cli quotes against a local server speaking each source's format: the rows stored,
// the list printed, and a source's refusal ending the command with its text.
#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "common/Paths.h"
#include "tests/support/TestHttpServer.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace holdfolio;
using holdfolio::test::TestHttpServer;

namespace {

// The program under test is found through the HOLDFOLIO_CLI_PATH compile definition, so the build
// must define it.
const QString kCli = QStringLiteral(HOLDFOLIO_CLI_PATH);

// Outcome of one run; code stays -1 when the program did not start, crashed or was killed after
// the time limit.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class TestCliQuotes : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    // Passed to the program as XDG_CONFIG_HOME, so the INI written in initTestCase sits in the
    // config folder the program is given.
    QTemporaryDir config_;
    // Listens in this process, which is why cli waits on an event loop rather than with a blocking
    // wait.
    TestHttpServer server_;

    // The program runs while this thread serves its requests.
    Run cli(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        env.insert(QStringLiteral("HOLDFOLIO_ALPHAVANTAGE_KEY"), QStringLiteral("demo"));
        // Removing these keeps a password or HTTP proxy from the caller's environment out of the
        // run, so requests to the local server go straight to it.
        env.remove(QStringLiteral("HOLDFOLIO_PASSWORD"));
        env.remove(QStringLiteral("http_proxy"));
        env.remove(QStringLiteral("HTTP_PROXY"));
        p.setProcessEnvironment(env);
        // --home always comes first, so every command works on the temporary home holding the
        // account made in initTestCase.
        p.start(kCli, QStringList{QStringLiteral("--home"), home_.path()} + args);
        if (!p.waitForStarted())
            return {};
        QEventLoop loop;
        connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // If the program has already ended, exec would only return when the 60 s timer fires.
        if (p.state() != QProcess::NotRunning)
            loop.exec();
        // Still running after the timer means it hung; killing it makes the exit status a crash,
        // which turns into code -1 below.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid() && config_.isValid());
        QVERIFY(server_.listen());
        // Every source URL below points at the local server, so no run reaches the network.
        QSettings ini(config_.filePath(QStringLiteral("Holdfolio7 LLC/Holdfolio.ini")),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("Quotes/StooqUrl"), server_.url(QStringLiteral("/q/l/")));
        ini.setValue(QStringLiteral("Quotes/AlphaVantageUrl"),
                     server_.url(QStringLiteral("/query")));
        // The classic source gets only the server's base URL; its data row expects a request to
        // /d/quotes.txt.
        ini.setValue(QStringLiteral("Quotes/ClassicHost"), server_.url(QString()));
        ini.sync();
        // Fails here, not in a later test, if the settings file could not be written.
        QCOMPARE(ini.status(), QSettings::NoError);

        // One holding of 10 ACME at a cost of 50, and one Hot Watch row.
        const QString folder =
            createAccount(accountsRoot(home_.path()), {QStringLiteral("Quotes")});
        // CURR_PRICE starts at 5.0 so a stored 12.5 shows that the run updated the row.
        auto db = connectAccount(folder);
        insertRow(
            *db, schema::info,
            {{"SECURITY", "Acme"}, {"SYMBOL", "ACME"}, {"XTYPE", "Stock"}, {"CURR_PRICE", 5.0}});
        insertRow(*db, schema::invest,
                  {{"SECURITY", "Acme"},
                   {"XDATE", "2026-01-02 00:00:00"},
                   {"SHARES", 10.0},
                   {"SHARES_SQL", 10.0},
                   {"NEWSHARES", 0.0},
                   {"PRICE", 5.0},
                   {"CATAGORY", "Buy"},
                   {"NET", 50.0},
                   {"NETD", 50.0},
                   {"L_S", "L"},
                   {"REC_TIME", "2026-01-02 10:00:00"}});
        // The Hot Watch row is the only one the --hot run prices, so it has no holding value to
        // check.
        insertRow(*db, schema::HotWatch, {{"SYMBOL", "ACME"}, {"XTYPE", "Stock"}});
    }

    // Each row gives the source name, the path that source must request, the body served there and
    // whether --hot is passed.
    void eachSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hot");
        QTest::newRow("classic")
            << "classic"
            << "/d/quotes.txt"
            << QByteArray("\"ACME\",\"4:00pm - <b>12.5</b>\",\"+0.50 - +4.17%\",1234,\"Acme "
                          "Corp\",\"NYSE\",12.4,12.6,12.0,12.7,8.0,14.0,12.1,12.0,\"12/11/2026\","
                          "\"4:00pm\",N/A\r\n")
            << false;
        QTest::newRow("stooq") << "stooq"
                               << "/q/l/"
                               << QByteArray("Symbol,Date,Time,Open,High,Low,Close,Volume,Name\r\n"
                                             "ACME.US,2026-12-11,22:00:09,12.1,12.7,12.0,12.5,"
                                             "1234,ACME CORP\r\n")
                               << false;
        QTest::newRow("alphavantage hot")
            << "alphavantage"
            << "/query"
            << QByteArray(R"({"Global Quote": {"01. symbol": "ACME", "05. price": "12.5000",
                "06. volume": "1234", "07. latest trading day": "2026-12-11"}})")
            << true;
    }

    void eachSource() {
        QFETCH(QString, source);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, hot);
        // Clearing first makes the request count below cover this run only.
        server_.clearRequests();
        server_.serve(path, body);
        QStringList args{QStringLiteral("quotes"), QStringLiteral("Quotes"),
                         QStringLiteral("--source"), source};
        if (hot)
            args << QStringLiteral("--hot");
        const Run r = cli(args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(server_.requests().at(0).path, path);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // Header plus one row, since the account holds one security.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("ROWID,SECURITY,SYMBOL,XTYPE,CURR_PRICE,")));
        // 12.5 is the price in each body; the stored CURR_PRICE of 5.0 must have been replaced.
        QVERIFY2(lines.at(1).contains(QStringLiteral(",ACME,Stock,12.5,")),
                 qPrintable(lines.at(1)));
        if (!hot) // the holding's value at the new price
            QVERIFY2(lines.at(1).contains(QStringLiteral(",125,")), qPrintable(lines.at(1)));
    }

    // A plain-text body stands in for a source's refusal; the run must end with code 3, that text
    // alone on stderr and nothing on stdout.
    void refusalEndsWithItsText() {
        server_.serve(QStringLiteral("/q/l/"), "Exceeded the daily hits limit");
        const Run r = cli({QStringLiteral("quotes"), QStringLiteral("Quotes")});
        QCOMPARE(r.code, 3);
        QCOMPARE(r.err, QStringLiteral("Exceeded the daily hits limit\n"));
        QVERIFY(r.out.isEmpty());
        // An unknown source name ends the command with code 2.
        QCOMPARE(cli({QStringLiteral("quotes"), QStringLiteral("Quotes"),
                      QStringLiteral("--source"), QStringLiteral("yahoo")})
                     .code,
                 2);
    }
};

// The GUI-less main gives a core application, whose event loop cli and the server both rely on.
QTEST_GUILESS_MAIN(TestCliQuotes)
#include "test_cli_quotes.moc"
