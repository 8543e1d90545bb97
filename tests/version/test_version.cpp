// The version check without windows: version texts compared as numbers, the status tree, the
// visit against a local server (answers, error answers, no server), the background check, the
// hand-over to holdupdate, and `holdfolio-cli version`.
#include "app/settings/VersionCheck.h"
#include "cli/VersionCommand.h"
#include "common/VersionCompare.h"
#include "tests/support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace holdfolio;
using holdfolio::test::TestHttpServer;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// VersionState serves as a QTest data column and is fetched with QFETCH, so it must be a
// registered metatype for the data table to hold and return its values.
Q_DECLARE_METATYPE(holdfolio::VersionState)

namespace {

// Paths the tests register on the local server. checkVersion asks for them under the site URL, as
// the absolute target checked in requestsGoThroughTheProxy shows.
const QString kVersionPath = QStringLiteral("/software/version7/holdfolio7.ver");
const QString kStatusPath = QStringLiteral("/software/version7/VER-STAT.TXT");

// A file that cannot be opened reads as "<missing>", while an existing empty file reads as an
// empty QByteArray. The failure rows rely on this to tell an emptied STATUS.INI from an absent
// one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Builds a StatusNode in field order, text then children; the default empty list makes a leaf, so
// nested calls spell out a whole tree.
StatusNode node(const QString& text, const QList<StatusNode>& children = {}) {
    return StatusNode{text, children};
}

// The tree as one line, for readable failures: "A(B,C(D)),E".
QString outline(const QList<StatusNode>& nodes) {
    // A node with children is printed as its text followed by its children in parentheses, and
    // siblings are joined by commas. Example: A holding B, which holds C, followed by D gives
    // "A(B(C)),D". An empty list gives "".
    QStringList parts;
    for (const StatusNode& n : nodes) {
        parts << (n.children.isEmpty() ? n.text : n.text + u'(' + outline(n.children) + u')');
    }
    return parts.join(u',');
}

// When open fails, QVERIFY records the failure and returns from this helper only, so the calling
// test goes on with the file unwritten.
void writeExecutable(const QString& path, const QByteArray& script, bool executable = true) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    // Owner-only rights. With executable false the script cannot be run until someone adds
    // ExeOwner, which handOverClosesFirst does from its close callback.
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) {
        p |= QFile::ExeOwner;
    }
    f.setPermissions(p);
}

} // namespace

// init and cleanup run around each test function and each data row, so every row gets a fresh
// server, request log and data folder.
class TestVersion : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> server_;
    // Passed as dataFolder. The tests read STATUS.INI and VER-STAT.INI from here to see what the
    // check wrote.
    std::unique_ptr<QTemporaryDir> data_;

    VersionCheckSetup setup(const QString& own = QStringLiteral("1.0.0.0")) const {
        VersionCheckSetup s;
        s.siteUrl = server_->url(QString());
        s.dataFolder = data_->path();
        s.ownVersion = own;
        return s;
    }

private slots:
    void initTestCase() {
        // The CLI reads the user's settings file; the tests keep theirs in a folder of their own.
        static QTemporaryDir settingsHome;
        QVERIFY(settingsHome.isValid());
        // From here on, QSettings objects opened in user-scope INI format resolve under
        // settingsHome. Being static, that folder stays alive until the process ends, past every
        // test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome.path());
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
    }

    // A server that fails to listen stops the test at once, before any setup() call could use a
    // dead URL.
    void init() {
        server_ = std::make_unique<TestHttpServer>();
        QVERIFY(server_->listen());
        data_ = std::make_unique<QTemporaryDir>();
        QVERIFY(data_->isValid());
    }

    void cleanup() {
        server_.reset();
        data_.reset();
    }

    // The order tells where "other" stands relative to "own". Parts compare as integers, and
    // missing trailing parts count as 0. Surrounding blanks and line breaks are ignored. Any part
    // that is empty, signed, suffixed or too large for the number type makes the whole result
    // Unknown.
    void versionsCompareAsNumbers_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("other");
        QTest::addColumn<VersionOrder>("order");
        QTest::newRow("newer") << u"1.0.0.0"_s << u"1.0.0.1"_s << VersionOrder::Newer;
        QTest::newRow("blanks and line break")
            << u"1.0.0.0"_s << u" 1.0.0.1\r\n"_s << VersionOrder::Newer;
        QTest::newRow("same") << u"1.0.0.0"_s << u"1.0.0.0"_s << VersionOrder::Same;
        QTest::newRow("older, shorter") << u"1.0.0.0"_s << u"0.9"_s << VersionOrder::Older;
        QTest::newRow("10 after 9") << u"1.0.0.9"_s << u"1.0.0.10"_s << VersionOrder::Newer;
        QTest::newRow("9 before 10") << u"1.0.0.10"_s << u"1.0.0.9"_s << VersionOrder::Older;
        QTest::newRow("missing parts are 0") << u"1.0"_s << u"1.0.0.0"_s << VersionOrder::Same;
        QTest::newRow("extra part") << u"1.0"_s << u"1.0.0.1"_s << VersionOrder::Newer;
        // "02" reads as 2, so 1.02 and 1.2 are the same version.
        QTest::newRow("leading zeros") << u"1.02"_s << u"1.2"_s << VersionOrder::Same;
        QTest::newRow("empty") << u"1.0"_s << u""_s << VersionOrder::Unknown;
        QTest::newRow("error page")
            << u"1.0"_s << u"<html>Not Found</html>"_s << VersionOrder::Unknown;
        QTest::newRow("suffix") << u"1.0"_s << u"1.0.1-beta"_s << VersionOrder::Unknown;
        QTest::newRow("empty part") << u"1.0"_s << u"1..1"_s << VersionOrder::Unknown;
        QTest::newRow("trailing dot") << u"1.0"_s << u"2."_s << VersionOrder::Unknown;
        QTest::newRow("sign") << u"1.0"_s << u"+2"_s << VersionOrder::Unknown;
        // Twenty nines exceed even an unsigned 64-bit integer, so the part cannot be read and the
        // result is Unknown rather than Newer.
        QTest::newRow("huge part")
            << u"1.0"_s << u"1.99999999999999999999"_s << VersionOrder::Unknown;
        QTest::newRow("own unreadable") << u"x"_s << u"1.0"_s << VersionOrder::Unknown;
    }
    void versionsCompareAsNumbers() {
        QFETCH(QString, own);
        QFETCH(QString, other);
        QFETCH(VersionOrder, order);
        QCOMPARE(compareVersions(own, other), order);
    }

    // A line's depth is its count of leading tabs. Blank and whitespace-only lines are skipped,
    // and the text after the tabs is kept as it stands. A line more than one level deeper than the
    // one before hangs under the last node of the previous level: "A\n\t\t\tB" makes B a child of
    // A. An indented first line becomes a top-level node.
    void statusTreeFromTabs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tree");
        QTest::newRow("nested") << "News\n\tRelease 1.0.0.1\n\t\tFaster quotes\n\t\tFixes\n"
                                   u"\tRelease 1.0.0.0\nServer\n\tUp"_s
                                << "News(Release 1.0.0.1(Faster quotes,Fixes),Release 1.0.0.0),"
                                   u"Server(Up)"_s;
        QTest::newRow("CR LF, blank lines") << u"A\r\n\r\n\tB\r\n   \r\nC\r\n"_s << u"A(B),C"_s;
        QTest::newRow("back up two levels") << u"A\n\tB\n\t\tC\nD"_s << u"A(B(C)),D"_s;
        QTest::newRow("too deep hangs under the last") << u"A\n\t\t\tB\n\tC"_s << u"A(B,C)"_s;
        QTest::newRow("indented first line") << u"\tA\nB"_s << u"A,B"_s;
        QTest::newRow("text as it comes") << u"A  b\t c"_s << u"A  b\t c"_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }
    void statusTreeFromTabs() {
        QFETCH(QString, text);
        QFETCH(QString, tree);
        QCOMPARE(outline(parseStatusTree(text)), tree);
    }

    // Compares the StatusNode lists themselves rather than outline strings, so text and nesting
    // are checked without relying on outline's notation.
    void statusTreeKeepsOrderAndDepth() {
        const QList<StatusNode> expected = {node("A", {node("B", {node("C")}), node("D")}),
                                            node("E")};
        QCOMPARE(parseStatusTree(QStringLiteral("A\n\tB\n\t\tC\n\tD\nE")), expected);
    }

    // The version file's answers, through the whole visit: state, texts, local copy.
    void checkAgainstServer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("own");
        QTest::addColumn<VersionState>("state");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QByteArray>("statusIni");
        QTest::newRow("newer") << 200 << QByteArray(" 1.0.0.1\r\n") << u"1.0.0.0"_s
                               << VersionState::Newer
                               << u"A New version exists, Please Update Now..."_s
                               << QByteArray(" 1.0.0.1\r\n");
        QTest::newRow("newer by number")
            << 200 << QByteArray("1.0.0.10") << u"1.0.0.9"_s << VersionState::Newer
            << u"A New version exists, Please Update Now..."_s << QByteArray("1.0.0.10");
        QTest::newRow("equal") << 200 << QByteArray("1.0.0.0\n") << u"1.0.0.0"_s
                               << VersionState::Latest << u"Holdfolio Latest Version!"_s
                               << QByteArray("1.0.0.0\r\n");
        QTest::newRow("older") << 200 << QByteArray("0.9") << u"1.0.0.0"_s << VersionState::Latest
                               << u"Holdfolio Latest Version!"_s << QByteArray("0.9");
        QTest::newRow("unparsable")
            << 200 << QByteArray("<html>Moved</html>") << u"1.0.0.0"_s << VersionState::Unknown
            << "Version status unknown, \"<html>Moved</html>\" is not a "
               u"version number"_s
            << QByteArray("<html>Moved</html>");
        // The body is trimmed before it is quoted, so "\n" shows up as "" in the status line.
        QTest::newRow("empty") << 200 << QByteArray("\n") << u"1.0.0.0"_s << VersionState::Unknown
                               << u"Version status unknown, \"\" is not a version number"_s
                               << QByteArray("\r\n");
        // The body looks like a version newer than own, yet the state is Failed. The HTTP status
        // is judged before the body is read as a version.
        QTest::newRow("missing: 404 page with a version-like body")
            << 404 << QByteArray("9.9.9.9") << u"1.0.0.0"_s << VersionState::Failed
            << "Version status was not checked, Unable to connect to web\n127.0.0.1 answered "
               u"404 Not Found"_s
            << QByteArray();
        QTest::newRow("server error")
            << 500 << QByteArray("oops") << u"1.0.0.0"_s << VersionState::Failed
            << "Version status was not checked, Unable to connect to web\n127.0.0.1 answered "
               u"500 Internal Server Error"_s
            << QByteArray();
    }
    void checkAgainstServer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, own);
        QFETCH(VersionState, state);
        QFETCH(QString, statusLine);
        QFETCH(QByteArray, statusIni);
        // The 404 row builds an Answer by hand and passes it to setAnswer; every other row goes
        // through serve with its status.
        if (status != 404) {
            server_->serve(kVersionPath, body, status);
        } else {
            TestHttpServer::Answer missing;
            missing.status = 404;
            missing.body = body;
            server_->setAnswer(kVersionPath, missing);
        }
        // The status text is served in every row, so each state must still yield the same tree and
        // VER-STAT.INI.
        server_->serve(kStatusPath, "News\n\tItem\n");

        HttpClient client;
        QStringList progress;
        const VersionCheckResult r =
            checkVersion(client, setup(own), [&](const QString& text) { progress << text; });
        QCOMPARE(r.state, state);
        QCOMPARE(r.statusLine, statusLine);
        // The line shows red in every state except Latest, and an update is offered only for
        // Newer.
        QCOMPARE(r.statusLineRed, state != VersionState::Latest);
        QCOMPARE(r.updateAvailable(), state == VersionState::Newer);
        QCOMPARE(readFile(data_->filePath(QStringLiteral("STATUS.INI"))), statusIni);
        QCOMPARE(progress,
                 (QStringList{QStringLiteral("Status: Reading Status Information from Net.."),
                              QStringLiteral("Status: Building STATUS INI File..")}));
        // The extra texts differ by state. Latest and Failed set a fixed application status, Newer
        // leaves it empty, and Failed and Unknown share the same first node.
        switch (state) {
        case VersionState::Latest:
            QCOMPARE(r.applicationStatus, QStringLiteral("Holdfolio Latest Version!"));
            QVERIFY(r.firstNode.isEmpty());
            break;
        case VersionState::Failed:
            QCOMPARE(r.applicationStatus,
                     QStringLiteral("Version status was not verifyed, Unable to connect!"));
            QCOMPARE(r.firstNode, QStringLiteral("Unable to verify version information!"));
            QVERIFY(r.latestVersion.isEmpty());
            break;
        case VersionState::Newer:
            QVERIFY(r.applicationStatus.isEmpty());
            break;
        case VersionState::Unknown:
            QCOMPARE(r.firstNode, QStringLiteral("Unable to verify version information!"));
            break;
        }
        // The status text is fetched whatever the version file gave.
        QVERIFY(r.statusTree.has_value());
        QCOMPARE(outline(*r.statusTree), QStringLiteral("News(Item)"));
        // VER-STAT.INI is saved with CRLF line ends: "News\n\tItem\n" is written as
        // "News\r\n\tItem\r\n".
        QCOMPARE(readFile(data_->filePath(QStringLiteral("VER-STAT.INI"))),
                 QByteArray("News\r\n\tItem\r\n"));
    }

    // "refused" closes the server before the check, so nothing listens on the port. "hang-up"
    // keeps it listening but gives both paths an Answer with closeAtOnce set.
    void noServerFailsAndKeepsTree_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("refused") << true;
        QTest::newRow("hang-up") << false;
    }
    void noServerFailsAndKeepsTree() {
        QFETCH(bool, closed);
        // STATUS.INI starts out holding an old version. The check must leave it empty, not keep
        // the stale number.
        QFile old(data_->filePath(QStringLiteral("STATUS.INI")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("1.0.0.5");
        old.close();
        TestHttpServer::Answer hangUp;
        hangUp.closeAtOnce = true;
        server_->setAnswer(kVersionPath, hangUp);
        server_->setAnswer(kStatusPath, hangUp);
        // The setup is taken while the server still listens, so it carries the server's URL. The
        // close in the "refused" row then leaves that address with nothing behind it.
        const VersionCheckSetup s = setup();
        if (closed) {
            server_->close();
        }
        HttpClient client;
        const VersionCheckResult r = checkVersion(client, s);
        QCOMPARE(r.state, VersionState::Failed);
        QVERIFY(r.statusLine.startsWith(
            QStringLiteral("Version status was not checked, Unable to connect to web\n")));
        QVERIFY(!r.errorText.isEmpty());
        QVERIFY(r.statusLine.endsWith(r.errorText));
        QVERIFY(!r.statusTree.has_value());
        QCOMPARE(readFile(data_->filePath(QStringLiteral("STATUS.INI"))), QByteArray());
    }

    // A failed status text leaves the version result alone: the state is still Latest, but there
    // is no tree and no VER-STAT.INI is written.
    void statusTextErrorKeepsTree() {
        server_->serve(kVersionPath, "1.0.0.0");
        server_->serve(kStatusPath, "gone", 404);
        HttpClient client;
        const VersionCheckResult r = checkVersion(client, setup());
        QCOMPARE(r.state, VersionState::Latest);
        QVERIFY(!r.statusTree.has_value());
        QVERIFY(!QFile::exists(data_->filePath(QStringLiteral("VER-STAT.INI"))));
    }

    // The site's host is never contacted. The local server acts as the proxy, so it receives the
    // absolute URL as the request target. The status text is not served here, and the state is
    // still Newer.
    void requestsGoThroughTheProxy() {
        server_->serve(kVersionPath, "1.0.0.1");
        VersionCheckSetup s = setup();
        s.siteUrl = QStringLiteral("http://maker.example");
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = server_->port();
        HttpClient client;
        QCOMPARE(checkVersion(client, s).state, VersionState::Newer);
        QCOMPARE(server_->requests().first().target,
                 QByteArray("http://maker.example/software/version7/holdfolio7.ver"));
    }

    // An empty store yields the default site kMakerSite and showing at start. The stored site is
    // trimmed of blanks and of its trailing slash before the version path is appended. The switch
    // is stored as the strings "0" and "1".
    void siteAndSwitchSettings() {
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        QCOMPARE(versionSiteUrl(store), QString::fromLatin1(kMakerSite));
        QVERIFY(showVersionAtStart(store));
        store.setValue(QStringLiteral("Version/SiteUrl"), QStringLiteral(" http://h:81/base/ "));
        QCOMPARE(versionSiteUrl(store), QStringLiteral("http://h:81/base"));
        QCOMPARE(versionFileUrl(versionSiteUrl(store)),
                 QStringLiteral("http://h:81/base/software/version7/holdfolio7.ver"));
        setShowVersionAtStart(store, false);
        QCOMPARE(store.value(QStringLiteral("Version/ShowVersion")).toString(),
                 QStringLiteral("0"));
        QVERIFY(!showVersionAtStart(store));
        setShowVersionAtStart(store, true);
        QCOMPARE(store.value(QStringLiteral("Version/ShowVersion")).toString(),
                 QStringLiteral("1"));
    }

    // The background check: start returns at once, the answer comes through the event loop,
    // a second start waits its turn, and the flag is announced once.
    void backgroundCheck() {
        TestHttpServer::Answer slow;
        slow.body = "1.0.0.1";
        // The 200 ms delay keeps the check running long enough for isRunning and the refused
        // second start to be checked before any answer arrives.
        slow.delayMs = 200;
        server_->setAnswer(kVersionPath, slow);
        server_->serve(kStatusPath, "A\n\tB");
        VersionCheck check;
        QSignalSpy finished(&check, &VersionCheck::finished);
        QSignalSpy flag(&check, &VersionCheck::updateAvailableChanged);
        QSignalSpy status(&check, &VersionCheck::applicationStatus);
        QVERIFY(check.start(setup()));
        QVERIFY(check.isRunning());
        // A second start while one is running returns false, and that start's setup is dropped.
        QVERIFY(!check.start(setup()));
        QCOMPARE(finished.count(), 0);
        // The result arrives only through the event loop that wait runs, which is why nothing has
        // finished right after start.
        QVERIFY(finished.wait(20000));
        QVERIFY(!check.isRunning());
        QVERIFY(check.updateAvailable());
        QCOMPARE(flag.count(), 1);
        QCOMPARE(flag.first().first().toBool(), true);
        QCOMPARE(check.lastResult()->state, VersionState::Newer);
        QCOMPARE(outline(*check.lastResult()->statusTree), QStringLiteral("A(B)"));
        // Two applicationStatus emissions are counted over the first check.
        QCOMPARE(status.count(), 2);

        // A later check that finds nothing newer leaves the flag set, announced only once.
        server_->serve(kVersionPath, "1.0.0.0");
        // Once the first check has finished, start is accepted again.
        QVERIFY(check.start(setup()));
        QVERIFY(finished.wait(20000));
        QCOMPARE(check.lastResult()->state, VersionState::Latest);
        QVERIFY(check.updateAvailable());
        QCOMPARE(flag.count(), 1);
    }

    // A cancel reaches the transfer at once: the answer would come only after the test's time
    // limit.
    void cancelEndsTheCheck() {
        TestHttpServer::Answer never;
        never.body = "1.0.0.1";
        // Both the delay and the timeout are an hour, so only cancel can end the check within the
        // 20-second wait.
        never.delayMs = 3600 * 1000;
        server_->setAnswer(kVersionPath, never);
        server_->setAnswer(kStatusPath, never);
        VersionCheckSetup s = setup();
        s.timeout = 3600s;
        VersionCheck check;
        QSignalSpy finished(&check, &VersionCheck::finished);
        QVERIFY(check.start(s));
        // Waits until the version request has reached the server, so the cancel meets a transfer
        // in progress.
        QTRY_COMPARE(server_->requests().size(), 1);
        check.cancel();
        QVERIFY(finished.wait(20000));
        QCOMPARE(check.lastResult()->state, VersionState::Failed);
        QCOMPARE(check.lastResult()->errorText, QStringLiteral("Transfer cancelled"));
        // Still one request: after the cancel, the status text is not fetched.
        QCOMPARE(server_->requests().size(), 1);

        // Going away while a check runs ends it too.
        auto second = std::make_unique<VersionCheck>();
        QVERIFY(second->start(s));
        // The second request shows the transfer is in progress before the object is destroyed. The
        // test passes if reset returns.
        QTRY_COMPARE(server_->requests().size(), 2);
        second.reset();
    }

    void startUpdaterRunsHoldupdateInItsFolder() {
        QTemporaryDir programs;
        const QString marker = programs.filePath(QStringLiteral("ran"));
        // The script records its working folder and argument count, then renames the file, so the
        // marker only appears once its content is complete.
        writeExecutable(programs.filePath(QStringLiteral("holdupdate")),
                        "#!/bin/sh\necho \"$(pwd) $#\" > ran.tmp && mv ran.tmp ran\n");
        QVERIFY(startUpdater(programs.path()));
        QTRY_VERIFY(QFile::exists(marker));
        // The expected content is the programs folder followed by " 0": holdupdate runs in its own
        // folder with no arguments.
        QCOMPARE(readFile(marker).trimmed(), (programs.path() + QStringLiteral(" 0")).toUtf8());

        QTemporaryDir empty;
        // A folder without holdupdate makes startUpdater return false.
        QVERIFY(!startUpdater(empty.path()));
    }

    // The main program closes before holdupdate starts: here closing is what makes it runnable.
    void handOverClosesFirst() {
        QTemporaryDir programs;
        const QString updater = programs.filePath(QStringLiteral("holdupdate"));
        // The script is written without the execute right. Only the close callback grants it, so
        // the "ran" file proves the close happened before the start.
        writeExecutable(updater, "#!/bin/sh\ntouch ran\n", false);
        int closes = 0;
        QVERIFY(handOverToUpdater(
            [&] {
                ++closes;
                QFile::setPermissions(updater, QFile::ReadOwner | QFile::ExeOwner);
            },
            programs.path()));
        // The close callback runs exactly once per hand-over.
        QCOMPARE(closes, 1);
        QTRY_VERIFY(QFile::exists(programs.filePath(QStringLiteral("ran"))));
    }

    // The exit codes are 0 when the command succeeds, 3 when the check fails or the version is
    // unreadable, and 2 on a bad option, which prints only the usage text. The "newer" row relies
    // on the built version comparing below 999.0.
    void cliVersion_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString own = QStringLiteral("Version: " HOLDFOLIO_VERSION_TEXT "\n");
        QTest::newRow("own only") << QStringList{} << 200 << QByteArray() << 0 << own << u""_s;
        QTest::newRow("newer") << QStringList{"--check"} << 200 << QByteArray("999.0\n") << 0
                               << own + "Latest Version: 999.0\nUpdate Available: Yes\n"
                               << u""_s;
        QTest::newRow("same") << QStringList{"--check"} << 200 << QByteArray(HOLDFOLIO_VERSION_TEXT)
                              << 0
                              << own + "Latest Version: " HOLDFOLIO_VERSION_TEXT
                                       "\nUpdate Available: No\n"
                              << u""_s;
        QTest::newRow("unparsable")
            << QStringList{"--check"} << 200 << QByteArray("soon") << 3 << own
            << u"Version status unknown, \"soon\" is not a version number\n"_s;
        QTest::newRow("missing") << QStringList{"--check"} << 404 << QByteArray() << 3 << own
                                 << "Version status was not checked, Unable to connect to web\n"
                                    u"127.0.0.1 answered 404 Not Found\n"_s;
        QTest::newRow("bad option") << QStringList{"--chek"} << 200 << QByteArray() << 2 << u""_s
                                    << u"usage: holdfolio-cli version [--check]\n"_s;
    }
    void cliVersion() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The version file is served in every row. Rows without --check simply leave it
        // unrequested.
        server_->serve(kVersionPath, body, status);
        {
            // The scope ends before the command runs, and the QSettings destructor writes the site
            // URL to the file the CLI reads. initTestCase redirected that file into the test
            // folder.
            QSettings store(settingsFilePath(), QSettings::IniFormat);
            store.setValue(QStringLiteral("Version/SiteUrl"), server_->url(QString()));
        }
        QString outText;
        QString errText;
        QTextStream outStream(&outText);
        QTextStream errStream(&errText);
        const cli::Context ctx{data_->path(), outStream, errStream};
        QCOMPARE(cli::runVersionCommand(ctx, args), code);
        // QTextStream buffers its output, so both streams are flushed before their strings are
        // compared.
        outStream.flush();
        errStream.flush();
        QCOMPARE(outText, out);
        QCOMPARE(errText, err);
    }
};

// Runs the tests on a QCoreApplication with no GUI. Its event loop drives the signal spies, the
// QTRY macros and the background check.
QTEST_GUILESS_MAIN(TestVersion)
#include "test_version.moc"
