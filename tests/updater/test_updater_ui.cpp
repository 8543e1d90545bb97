// The update wizard over a local server: the welcome step on the first activation, the download
// step on "Next  >" or a later activation, a refused archive shown as an error, Cancel during the
// transfer, Help -> About.
#include "ReleaseSigner.h"
#include "ZipMaker.h"
#include "tests/support/TestHttpServer.h"
#include "updater/Signature.h"
#include "updater/UpdateJob.h"
#include "updater/UpdateWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace holdfolio;
using namespace holdfolio::test;
using namespace std::chrono_literals;

namespace {

// The archive's path on the server; its signature is served at the same path plus ".sig".
const QString kArchivePath = QStringLiteral("/software/_updates/update7.zip");
// Each program is seeded as "old <name>" and packed into the archive as "new <name>...", so a
// file's prefix shows whether it was replaced.
const QStringList kPrograms = {QStringLiteral("holdfolio"), QStringLiteral("holdfolio-cli"),
                               QStringLiteral("holdupdate")};
// Name prefixes of the download step's checklist labels; the full run expects each "Done" label to
// be visible.
const QStringList kProgressLines = {
    QStringLiteral("lineConnect"), QStringLiteral("lineRetrieve"), QStringLiteral("lineDisconnect"),
    QStringLiteral("lineDecompress"), QStringLiteral("lineInstall")};

// Aborts the whole run with qFatal instead of returning null, so callers dereference the result
// directly.
template <typename T> T* child(const QWidget& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    if (c == nullptr) {
        qFatal("no child %s", qPrintable(name));
    }
    return c;
}

// A file that cannot be opened reads as an empty array, so later comparisons fail rather than
// crash.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first; true only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Pictures for a person to look at; written only when a folder is named.
void grab(QWidget& w, const char* name) {
    // With the variable unset or empty nothing is written, so ordinary runs leave no pictures
    // behind.
    const QString dir = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        w.grab().save(dir + u'/' + QLatin1StringView(name) + QStringLiteral(".png"));
    }
}

} // namespace

// init() gives each test a fresh work folder, server and archive, while the signing key is made
// once in initTestCase and shared.
class TestUpdaterUi : public QObject {
    Q_OBJECT

    QTemporaryDir keyFolder_;
    // Generated in keyFolder_, which is declared earlier and so destroyed after it.
    std::unique_ptr<ReleaseSigner> signer_;
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<TestHttpServer> server_;
    // The archive bytes as served. The byte count shown and the tampered copy are both derived
    // from them.
    QByteArray archive_;
    // Texts handed to the window's error display; an empty list means no error was shown.
    QStringList errors_;

    QString programs() const { return work_->filePath(QStringLiteral("programs")); }

    QString programBody(const QString& name) const {
        return QString::fromUtf8(readFile(programs() + u'/' + name));
    }

    // The job reads from the local server's root and trusts only this signer's public key, so an
    // archive it did not sign must be refused.
    UpdateSource source() const {
        UpdateSource s;
        s.serverUrl = server_->url(QString());
        s.patterns = defaultProgramPatterns();
        s.publicKey = publicKeyFromHex(signer_->publicKeyHex());
        s.dataFolder = work_->filePath(QStringLiteral("data"));
        s.programFolder = programs();
        return s;
    }

    // Zero pauses stop the wizard from waiting between steps, and errors are collected instead of
    // being shown in a way that could block the test.
    void prepare(UpdateWindow& w) {
        w.setPauses(0ms, 0ms);
        w.setErrorDisplay([this](const QString& text) { errors_ << text; });
    }

    // Shows the window; its first activation ticks the checklist.
    void runWelcome(UpdateWindow& w, QSignalSpy& steps) {
        w.show();
        // The welcome step starts on activation, not on showing, so the test waits for the window
        // to become active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Polls the event loop until exactly one step has finished; the counter has then moved
        // from "1" to "2".
        QTRY_COMPARE(steps.count(), 1);
        QCOMPARE(w.stepCounter(), QStringLiteral("2"));
    }

private slots:
    void initTestCase() {
        // An empty public key would make every signature check in the tests fail, so it is checked
        // here once.
        signer_ = std::make_unique<ReleaseSigner>(keyFolder_.path());
        QVERIFY(!signer_->publicKeyHex().isEmpty());
    }

    void init() {
        work_ = std::make_unique<QTemporaryDir>();
        server_ = std::make_unique<TestHttpServer>();
        // Fails the test early if the server cannot listen.
        QVERIFY(server_->listen());
        errors_.clear();
        for (const QString& name : kPrograms) {
            // Programs start as "old <name>", which later tests compare against exactly.
            QVERIFY(writeFile(programs() + u'/' + name, "old " + name.toUtf8()));
        }
        QList<ZipEntry> entries;
        // Bytes that do not compress, enough for the transfer to report progress on its way.
        QByteArray noise(300000, Qt::Uninitialized);
        // Fixed seed, so the archive bytes are the same on every run.
        quint32 x = 12345;
        for (char& c : noise) {
            // Unsigned arithmetic wraps modulo 2^32; the top byte of each step becomes the next
            // noise byte.
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        for (const QString& name : kPrograms) {
            // About 300 kB per program, so the archive is large enough for progress to be reported
            // more than once.
            entries.append({name, "new " + name.toUtf8() + noise});
        }
        // Not a program; the full run checks that it is not installed into the program folder.
        entries.append({QStringLiteral("readme.txt"), "read me"});
        const QString zip = work_->filePath(QStringLiteral("release.zip"));
        QVERIFY(makeZip(zip, entries));
        archive_ = readFile(zip);
        server_->serve(kArchivePath, archive_);
        // Signed over the file on disk, so the signature matches archive_ byte for byte.
        server_->serve(kArchivePath + QStringLiteral(".sig"), signer_->sign(zip));
    }

    // Dropping both lets the next init() start with a new folder and server.
    void cleanup() {
        server_.reset();
        work_.reset();
    }

    void wizardInstallsTheUpdate() {
        UpdateJob job(source());
        UpdateWindow w(job);
        prepare(w);
        QSignalSpy steps(&w, &UpdateWindow::stepFinished);
        QCOMPARE(w.objectName(), QStringLiteral("TFTPForm"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Holdfolio Live Update Center"));
        QCOMPARE(w.stepCounter(), QStringLiteral("1"));
        runWelcome(w, steps);

        // The three welcome checklist items after the first activation: ticked, no pending mark,
        // text in bold.
        for (int i = 1; i <= 3; ++i) {
            const QString item = QStringLiteral("item%1").arg(i);
            QVERIFY(child<QLabel>(w, item + QStringLiteral("Done"))->isVisible());
            QVERIFY(!child<QLabel>(w, item + QStringLiteral("Pending"))->isVisible());
            QVERIFY(child<QLabel>(w, item + QStringLiteral("Text"))->font().bold());
        }
        QCOMPARE(child<QLabel>(w, QStringLiteral("item3Text"))->text(),
                 QStringLiteral("Download time will be between 1 to 20 mintues depending on your "
                                "connection speed."));
        QVERIFY(child<QLabel>(w, QStringLiteral("lblReady"))->isVisible());
        QVERIFY(!child<QWidget>(w, QStringLiteral("pnlDownload"))->isVisible());
        auto* next = child<QPushButton>(w, QStringLiteral("btnNext"));
        auto* cancel = child<QPushButton>(w, QStringLiteral("btnCancel"));
        QCOMPARE(next->text(), QStringLiteral("Next  >"));
        QVERIFY(next->isEnabled());
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(child<QLabel>(w, QStringLiteral("lblBytes"))->text(), QStringLiteral("Bytes"));
        grab(w, "updater-welcome");

        bool grabbedWhileDownloading = false;
        // Connected before the click, since the transfer runs inside it; only the first progress
        // signal takes a picture.
        connect(&job, &UpdateJob::progress, &w, [&] {
            if (!grabbedWhileDownloading) {
                grabbedWhileDownloading = true;
                grab(w, "updater-downloading");
            }
        });
        // Pressing Space on the focused widget checks that Next has the focus and answers the
        // keyboard.
        QCOMPARE(QApplication::focusWidget(), next);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The second finished step covers the whole download and install.
        QTRY_COMPARE(steps.count(), 2);
        QVERIFY(grabbedWhileDownloading);

        QCOMPARE(errors_, QStringList());
        // After the download step the counter reads "4", not "3".
        QCOMPARE(w.stepCounter(), QStringLiteral("4"));
        QVERIFY(child<QLabel>(w, QStringLiteral("lineConnectText"))
                    ->text()
                    .startsWith(QStringLiteral("Connecting to 127.0.0.1")));
        for (const QString& line : kProgressLines) {
            QVERIFY2(child<QLabel>(w, line + QStringLiteral("Done"))->isVisible(),
                     qPrintable(line));
        }
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Congradulations, your update is completed!"));
        QVERIFY(!next->isVisible());
        QCOMPARE(cancel->text(), QStringLiteral("Close"));
        // The byte label shows exactly the served archive's size.
        QCOMPARE(child<QLabel>(w, QStringLiteral("lblBytes"))->text(),
                 QStringLiteral("%1 bytes").arg(archive_.size()));
        QCOMPARE(child<QProgressBar>(w, QStringLiteral("ProgressBar1"))->value(), 100);
        for (const QString& name : kPrograms) {
            QVERIFY(programBody(name).startsWith(QStringLiteral("new ")));
        }
        // Only the programs are installed; the archive's readme is not copied into the program
        // folder.
        QVERIFY(!QFile::exists(programs() + QStringLiteral("/readme.txt")));
        grab(w, "updater-done");

        // Further activations do nothing more.
        w.nextStep();
        // Calling nextStep after completion finishes no further step.
        QCOMPARE(steps.count(), 2);
        // After completion the focus moves to Cancel, now labelled Close, and pressing it hides
        // the window.
        QCOMPARE(QApplication::focusWidget(), cancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!w.isVisible());
    }

    void refusedArchiveIsShownAndNothingInstalled() {
        QByteArray tampered = archive_;
        // Flips one bit a third of the way in, while the .sig path keeps the original signature,
        // so verification must fail.
        tampered[tampered.size() / 3] ^= 0x20;
        server_->serve(kArchivePath, tampered);
        UpdateJob job(source());
        UpdateWindow w(job);
        prepare(w);
        QSignalSpy steps(&w, &UpdateWindow::stepFinished);
        runWelcome(w, steps);
        child<QPushButton>(w, QStringLiteral("btnNext"))->click();
        QTRY_COMPARE(steps.count(), 2);

        // Exactly one error, and the status bar shows the same text.
        QCOMPARE(errors_.size(), 1);
        QVERIFY(errors_.first().startsWith(
            QStringLiteral("The update archive is not signed by the maker of Holdfolio")));
        QCOMPARE(w.statusBar()->currentMessage(), errors_.first());
        // Next is disabled and Cancel keeps its label, so leaving is the only way on.
        QVERIFY(!child<QPushButton>(w, QStringLiteral("btnNext"))->isEnabled());
        QCOMPARE(child<QPushButton>(w, QStringLiteral("btnCancel"))->text(),
                 QStringLiteral("Cancel"));
        // The checklist stops before decompression: its pending mark shows, while install shows
        // neither mark.
        QVERIFY(child<QLabel>(w, QStringLiteral("lineDecompressPending"))->isVisible());
        QVERIFY(!child<QLabel>(w, QStringLiteral("lineInstallPending"))->isVisible());
        QVERIFY(!child<QLabel>(w, QStringLiteral("lineInstallDone"))->isVisible());
        for (const QString& name : kPrograms) {
            QCOMPARE(programBody(name), QStringLiteral("old ") + name);
        }
        // The refused download is not left on disk.
        QVERIFY(!QFile::exists(job.archivePath()));
        grab(w, "updater-refused");
    }

    // A later activation of the window, as when the about box closes, performs the next step.
    void aboutBoxAndActivation() {
        UpdateJob job(source());
        UpdateWindow w(job);
        prepare(w);
        QSignalSpy steps(&w, &UpdateWindow::stepFinished);
        runWelcome(w, steps);

        QString aboutText;
        // trigger() does not return until the about box closes, so the box is read and closed from
        // a zero timer that runs inside its own event loop.
        QTimer::singleShot(0, &w, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            aboutText = box->text();
            grab(*box, "updater-about");
            QTest::keyClick(box, Qt::Key_Enter);
        });
        QAction* about = w.findChild<QAction*>(QStringLiteral("About1"));
        QVERIFY(about != nullptr);
        QCOMPARE(about->text(), QStringLiteral("&About"));
        about->trigger();
        QCOMPARE(aboutText, QStringLiteral("Holdfolio Update Center\nVersion 2.1"));
        // Opening and closing the about box does not finish a step by itself.
        QCOMPARE(steps.count(), 1);

        // The offscreen platform has no window manager to hand the activation back.
        w.activateWindow();
        // The explicit activation runs the download step, as a returning activation would.
        QTRY_COMPARE(steps.count(), 2);
        QCOMPARE(w.stepCounter(), QStringLiteral("4"));
        QCOMPARE(errors_, QStringList());
        QVERIFY(programBody(QStringLiteral("holdfolio")).startsWith(QStringLiteral("new ")));
    }

    void cancelDuringTheTransfer() {
        TestHttpServer::Answer slow;
        slow.body = archive_;
        // A one-hour delay holds the transfer open, and the client timeout below matches it so the
        // job waits instead of timing out.
        slow.delayMs = 3600 * 1000;
        server_->setAnswer(kArchivePath, slow);
        UpdateJob job(source());
        job.client().setTimeout(3600s);
        UpdateWindow w(job);
        prepare(w);
        QSignalSpy steps(&w, &UpdateWindow::stepFinished);
        runWelcome(w, steps);
        // The transfer runs the event loop inside the click, so Cancel comes from a timer.
        bool busyAtCancel = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &w, [&] {
            // Once the server has recorded two requests, notes whether the window reports itself
            // busy and then presses Cancel.
            if (server_->requests().size() == 2) {
                poll.stop();
                busyAtCancel = w.isBusy();
                child<QPushButton>(w, QStringLiteral("btnCancel"))->click();
            }
        });
        // Polls every 10 ms.
        poll.start(10);
        // The click returns only when the transfer ends, so the polling timer above is what
        // presses Cancel.
        child<QPushButton>(w, QStringLiteral("btnNext"))->click();
        // Cancel still finishes the step: the window closes with no error, the programs stay old,
        // and no archive is left.
        QTRY_COMPARE(steps.count(), 2);
        QVERIFY(busyAtCancel);
        QVERIFY(!w.isVisible());
        QCOMPARE(errors_, QStringList());
        for (const QString& name : kPrograms) {
            QCOMPARE(programBody(name), QStringLiteral("old ") + name);
        }
        QVERIFY(!QFile::exists(job.archivePath()));
    }
};

QTEST_MAIN(TestUpdaterUi)
#include "test_updater_ui.moc"
