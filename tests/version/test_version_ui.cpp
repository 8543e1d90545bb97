// The version window over a local server: when it appears at start-up, what it shows for each
// answer, the update button and its hand-over, the show-at-start check box.
#include "app/settings/VersionCheck.h"
#include "app/ui/MessageBox.h"
#include "app/ui/VersionDialog.h"
#include "tests/support/TestHttpServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace holdfolio;
using holdfolio::test::TestHttpServer;

namespace {

// Both paths hang under the site URL stored in init. Only the tests that need a version answer
// serve the version path.
const QString kVersionPath = QStringLiteral("/software/version7/holdfolio7.ver");
const QString kStatusPath = QStringLiteral("/software/version7/VER-STAT.TXT");
// Tab depth gives the tree levels. "Holdfolio 7" and "Update server" become the two top-level
// items, "Release notes" and "Known problems" their children, and the deeper lines grandchildren,
// so "Faster reports" is item 0, child 0, child 1.
const QByteArray kStatusText = "Holdfolio 7\n\tRelease notes\n\t\tQuotes from more sources\n"
                               "\t\tFaster reports\n\tKnown problems\n\t\tNone\nUpdate server\n"
                               "\tOnline\n";

// qFatal stops the whole run when the name is absent, so callers dereference the result without a
// null check.
template <typename T> T* child(const QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1StringView(name));
    if (c == nullptr) {
        qFatal("no child %s", name);
    }
    return c;
}

// An unopenable file yields "<missing>" rather than empty bytes, so a test expecting an empty
// STATUS.INI fails if the file is absent.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Pictures for a person to look at; written only when a folder is named.
void grab(QWidget& w, const char* name) {
    // With HOLDFOLIO_GRAB_DIR unset or empty, nothing is written. mkpath also creates missing
    // parent folders.
    const QString dir = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        w.grab().save(dir + u'/' + QLatin1StringView(name) + QStringLiteral(".png"));
    }
}

} // namespace

// Each test gets a fresh local server, temporary folder, INI store and message responder from
// init, and all of them are torn down in cleanup.
class TestVersionUi : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> server_;
    // Holds both Holdfolio.ini and STATUS.INI, so resetting it in cleanup deletes them.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> store_;
    // Default-constructed and handed unchanged to every dialog the tests build.
    HttpClient proxyFrom_;
    // Text of each message box shown during a test, in order.
    QStringList messages_;

    // The tests read this file after a check to see what the window wrote there.
    QString statusIni() const { return dir_->filePath(QStringLiteral("STATUS.INI")); }

private slots:
    // The server must be listening before its root URL is stored as Version/SiteUrl. The status
    // path is served for every test, while the version path is left to each test. The responder
    // answers Ok to every box, so no box blocks the test.
    void init() {
        server_ = std::make_unique<TestHttpServer>();
        QVERIFY(server_->listen());
        dir_ = std::make_unique<QTemporaryDir>();
        store_ = std::make_unique<QSettings>(dir_->filePath(QStringLiteral("Holdfolio.ini")),
                                             QSettings::IniFormat);
        store_->setValue(QStringLiteral("Version/SiteUrl"), server_->url(QString()));
        server_->serve(kStatusPath, kStatusText);
        messages_.clear();
        setMessageResponder([this](const MessageRequest& request) {
            messages_ << request.text;
            return MessageResult::Ok;
        });
    }
    // The responder goes first so no later box reaches this object. The store is reset before the
    // folder so that QSettings syncs its file before the folder is removed.
    void cleanup() {
        setMessageResponder({});
        store_.reset();
        dir_.reset();
        server_.reset();
    }

    // With the switch on, start-up goes on at once and the window appears with the answer.
    void startUpShowsTheAnswerWhenItComes() {
        // Served with a trailing CRLF, this still counts as the latest version, and STATUS.INI
        // later holds these exact bytes.
        server_->serve(kVersionPath, HOLDFOLIO_VERSION_TEXT "\r\n");
        VersionDialog dlg(*store_, dir_->path(), proxyFrom_);
        QSignalSpy status(&dlg, &VersionDialog::applicationStatusChanged);
        QSignalSpy closed(&dlg, &VersionDialog::closed);
        // ShowVersion is unset here, and the check box is expected checked below. checkAtStart
        // returns before the answer, so the window is still hidden until QTRY_VERIFY spins the
        // event loop.
        dlg.checkAtStart();
        QVERIFY(!dlg.isVisible());
        QTRY_VERIFY(dlg.isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&dlg));

        QCOMPARE(dlg.objectName(), QStringLiteral("TfrmVersion"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Holdfolio Version & Status Information"));
        QVERIFY(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        auto* line = child<QLabel>(dlg, "txtStatus");
        QCOMPARE(line->text(), QStringLiteral("Holdfolio Latest Version!"));
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!child<QPushButton>(dlg, "butUpdate")->isEnabled());
        QVERIFY(child<QPushButton>(dlg, "pnlUpdate")->isHidden());
        QVERIFY(child<QPushButton>(dlg, "butClose")->isEnabled());
        // With no update offered, Update stays disabled and focus goes to Close.
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(dlg, "butClose"));
        QVERIFY(child<QCheckBox>(dlg, "chkStartup")->isChecked());
        QCOMPARE(child<QStatusBar>(dlg, "StatusBar1")->currentMessage(),
                 QStringLiteral("Updating Status Information..."));
        auto* tree = child<QTreeWidget>(dlg, "treeStatus");
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Holdfolio 7"));
        QCOMPARE(tree->topLevelItem(0)->child(0)->child(1)->text(0),
                 QStringLiteral("Faster reports"));
        // "Known problems" is the second child and is expected expanded.
        QVERIFY(tree->topLevelItem(0)->child(1)->isExpanded());
        QCOMPARE(status.last().first().toString(), QStringLiteral("Holdfolio Latest Version!"));
        QCOMPARE(readFile(statusIni()), QByteArray(HOLDFOLIO_VERSION_TEXT "\r\n"));
        grab(dlg, "version-latest");

        // Escape sent to the focused Close button hides the window and emits closed exactly once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(closed.count(), 1);
    }

    // The switch is off, an older STATUS.INI exists, and the server is closed so the connection
    // fails.
    void startUpSilentWithoutNetwork() {
        store_->setValue(QStringLiteral("Version/ShowVersion"), QStringLiteral("0"));
        QFile old(statusIni());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("1.0.0.5");
        old.close();
        server_->close();
        VersionDialog dlg(*store_, dir_->path(), proxyFrom_);
        QSignalSpy status(&dlg, &VersionDialog::applicationStatusChanged);
        QSignalSpy finished(&dlg.versionCheck(), &VersionCheck::finished);
        dlg.checkAtStart();
        QVERIFY(finished.wait(20000));
        QCoreApplication::processEvents();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(readFile(statusIni()), QByteArray());
        QCOMPARE(status.last().first().toString(),
                 QStringLiteral("Version status was not verifyed, Unable to connect!"));
        QVERIFY(!dlg.versionCheck().updateAvailable());
    }

    void newerReleaseOffersTheUpdate() {
        store_->setValue(QStringLiteral("Version/ShowVersion"), QStringLiteral("0"));
        // "999.0" is newer than the build, so the window shows even though ShowVersion is "0", and
        // the check box reflects that stored "0".
        server_->serve(kVersionPath, "999.0");
        VersionDialog dlg(*store_, dir_->path(), proxyFrom_);
        QSignalSpy flag(&dlg, &VersionDialog::updateAvailableChanged);
        QSignalSpy handOver(&dlg, &VersionDialog::handOverRequested);
        QSignalSpy closed(&dlg, &VersionDialog::closed);
        dlg.checkAtStart();
        QTRY_VERIFY(dlg.isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&dlg));

        auto* line = child<QLabel>(dlg, "txtStatus");
        QCOMPARE(line->text(), QStringLiteral("A New version exists, Please Update Now..."));
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(Qt::red));
        auto* update = child<QPushButton>(dlg, "butUpdate");
        QVERIFY(update->isEnabled());
        QCOMPARE(QApplication::focusWidget(), update);
        QCOMPARE(flag.count(), 1);
        QVERIFY(flag.first().first().toBool());
        QVERIFY(!child<QCheckBox>(dlg, "chkStartup")->isChecked());
        // The blinking panel shows after its first second.
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(dlg, "pnlUpdate")->isVisible(), 5000);
        grab(dlg, "version-newer");

        // Space presses the focused Update button. The hand-over box is answered Ok,
        // handOverRequested fires once, closed never fires, and both timers stop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(messages_, QStringList{QLatin1StringView(kHandOverText)});
        QCOMPARE(handOver.count(), 1);
        QCOMPARE(closed.count(), 0);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!child<QTimer>(dlg, "Timer1")->isActive());
        QVERIFY(!child<QTimer>(dlg, "Timer2")->isActive());
    }

    // The menu command shows the window modally while it checks; a failed check keeps the tree
    // of the one before, and the check box writes the switch at each click.
    void menuCheckKeepsTreeAndWritesSwitch() {
        // "0.9" is older than the build. With the switch unset, the window shows, and Escape
        // closes it once finished has arrived.
        server_->serve(kVersionPath, "0.9");
        VersionDialog dlg(*store_, dir_->path(), proxyFrom_);
        QSignalSpy finished(&dlg.versionCheck(), &VersionCheck::finished);
        dlg.checkAtStart();
        QVERIFY(finished.wait(20000));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());

        // Both files now answer 404, so the next check fails.
        server_->serve(kVersionPath, "gone", 404);
        server_->serve(kStatusPath, "gone", 404);
        bool closeWhileChecking = true;
        QString statusLine;
        QString firstNode;
        int topLevel = 0;
        QStringList written;
        // checkNow shows the window modally and returns only once Escape closes it. These timers
        // therefore run inside its loop, and the by-reference captures stay valid.
        QTimer::singleShot(0, &dlg, [&] {
            closeWhileChecking = child<QPushButton>(dlg, "butClose")->isEnabled();
        });
        connect(&dlg.versionCheck(), &VersionCheck::finished, &dlg, [&] {
            // After the window has taken the result.
            QTimer::singleShot(0, &dlg, [&] {
                statusLine = child<QLabel>(dlg, "txtStatus")->text();
                auto* tree = child<QTreeWidget>(dlg, "treeStatus");
                firstNode = tree->topLevelItem(0)->text(0);
                topLevel = tree->topLevelItemCount();
                grab(dlg, "version-failed");
                auto* box = child<QCheckBox>(dlg, "chkStartup");
                // The box starts checked, so the first click writes "0" and the second writes "1".
                // A separate QSettings rereads the file each time, proving the value reached disk
                // at each click. The point 6 px in from the left aims at the indicator.
                for (int i = 0; i < 2; ++i) {
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                    QSettings reread(store_->fileName(), QSettings::IniFormat);
                    written << reread.value(QStringLiteral("Version/ShowVersion")).toString();
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
        });
        dlg.checkNow();
        // Close was disabled while the check ran.
        QVERIFY(!closeWhileChecking);
        QCOMPARE(statusLine, QStringLiteral("Version status was not checked, Unable to connect to "
                                            "web\n127.0.0.1 answered 404 Not Found"));
        // The failure line replaces the first top-level item, while the count stays at 2.
        QCOMPARE(firstNode, QStringLiteral("Unable to verify version information!"));
        QCOMPARE(topLevel, 2);
        QCOMPARE(written, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TestVersionUi)
#include "test_version_ui.moc"
