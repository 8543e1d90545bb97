#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code;
    QString out;
    QString err;
};

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;

    Run cli(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("HOLDFOLIO_PASSWORD"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(HOLDFOLIO_CLI_PATH),
                QStringList{QStringLiteral("--home"), home_.path()} + args);
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void createThenDumpAndInfo() {
        QCOMPARE(cli({QStringLiteral("create"), QStringLiteral("Demo"), QStringLiteral("--cash"),
                      QStringLiteral("1,000.50"), QStringLiteral("--type"), QStringLiteral("ira"),
                      QStringLiteral("--method"), QStringLiteral("Average Cost")})
                     .code,
                 0);
        const Run dump =
            cli({QStringLiteral("dump"), QStringLiteral("Demo"), QStringLiteral("invest")});
        QCOMPARE(dump.code, 0);
        QString text = dump.out;
        text.replace(
            QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")),
            QStringLiteral("<now>"));
        QCOMPARE(
            text,
            QStringLiteral(
                "ROWID,SECURITY,XDATE,SHARES,SHARES_SQL,PRICE,COMMISSION,FEES,CATAGORY,DISCOUNT,"
                "NET,NETD,TAXSTATUS,XMEMO,C_O,CASHDIV,NEWSHARES,REC_TIME,L_S,ACC_TYPE,ACC_METHOD,"
                "CURR_VALUE,CASH_BAL,SELLGL,SELLBASIS,FIRM,NETCASH,ADJSHARES,M,DBVERSION,"
                "REC_TIME_TEMP,SYMBOL\n"
                "1,,,,,,,,Info,,,,,,,,,,,IRA ,Average Cost,1000.5,1000.5,,,,,,,1.01,,\n"
                "2,Cash Trans,<now>,,,,,,Deposit,,1000.5,1000.5,,,,,,,,,,,,,,,,,,,,\n"));
        const Run info = cli({QStringLiteral("info"), QStringLiteral("Demo")});
        QCOMPARE(info.code, 0);
        QCOMPARE(info.out,
                 QStringLiteral("Type: IRA \nMethod: Average Cost\nCash Balance: 1000.50\n"
                                "Current Value: 1000.50\nVersion: 1.01\n"));
        QCOMPARE(cli({QStringLiteral("accounts")}).out, QStringLiteral("Demo\n"));
    }

    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << 2 << "usage:";
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << 2 << "unknown command";
        QTest::newRow("bad type") << QStringList{QStringLiteral("create"), QStringLiteral("X"),
                                                 QStringLiteral("--type"), QStringLiteral("Hedge")}
                                  << 2 << "unknown account type";
        QTest::newRow("bad amount") << QStringList{QStringLiteral("create"), QStringLiteral("X"),
                                                   QStringLiteral("--cash"), QStringLiteral("lots")}
                                    << 2 << "not an amount";
        QTest::newRow("bad name") << QStringList{QStringLiteral("create"), QStringLiteral("../X")}
                                  << 1 << "Could not create account, change name and retry";
        QTest::newRow("no such account")
            << QStringList{QStringLiteral("info"), QStringLiteral("Nobody")} << 3
            << "No account named Nobody";
        QTest::newRow("no such table")
            << QStringList{QStringLiteral("dump"), QStringLiteral("Demo"), QStringLiteral("ledger")}
            << 3 << "no such table";
        QTest::newRow("delete unconfirmed")
            << QStringList{QStringLiteral("delete"), QStringLiteral("Demo")} << 2 << "--yes";
    }
    void exitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        if (!QFileInfo::exists(home_.filePath(QStringLiteral("Holdfolio Portfolio/Demo"))))
            cli({QStringLiteral("create"), QStringLiteral("Demo")});
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void deleteRemovesTheAccount() {
        QCOMPARE(cli({QStringLiteral("create"), QStringLiteral("Temp")}).code, 0);
        QCOMPARE(
            cli({QStringLiteral("delete"), QStringLiteral("Temp"), QStringLiteral("--yes")}).code,
            0);
        QVERIFY(!cli({QStringLiteral("accounts")}).out.contains(QStringLiteral("Temp")));
        QVERIFY(!QFileInfo::exists(home_.filePath(QStringLiteral("Holdfolio Portfolio/Temp"))));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
