// The updater's core against a local server: a signed release installs; tampered, foreign,
// truncated and unsafe archives are refused with the old program intact; a failure or a kill at
// any step of the install leaves every program file whole and the set old or new.
#include "ReleaseSigner.h"
#include "ZipMaker.h"
#include "common/Paths.h"
#include "tests/support/TestHttpServer.h"
#include "updater/Installer.h"
#include "updater/Signature.h"
#include "updater/UpdateError.h"
#include "updater/UpdateJob.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace holdfolio;
using namespace holdfolio::test;

namespace {

// Server path of the archive; the signature is served beside it with ".sig" appended.
const QString kArchivePath = QStringLiteral("/software/_updates/update7.zip");
const QString kSignaturePath = kArchivePath + QStringLiteral(".sig");
// The old program's files; with kAdded they give the four letters of programState, in this order.
const QStringList kPrograms = {QStringLiteral("holdfolio"), QStringLiteral("holdfolio-cli"),
                               QStringLiteral("holdupdate")};
// A program file the new release adds.
const QString kAdded = QStringLiteral("tool.exe");
// Install steps run in a few dozen; a loop over them that gets this far has lost its way.
constexpr int kStepLimit = 100;

// Old and new bodies differ in prefix and length, so anything other than an exact old or new copy
// reads as '?'.
QByteArray oldBody(const QString& name) {
    return "old " + name.toUtf8() + '\n' + QByteArray(1000, 'o');
}

QByteArray newBody(const QString& name) {
    return "new " + name.toUtf8() + '\n' + QByteArray(3000, 'n');
}

// Gives an empty array for a missing or unreadable file, so callers that care check existence
// separately.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first, so nested paths such as help/index.html work in an empty folder;
// true only when every byte was written.
bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Returns the text of an UpdateError or HttpError thrown by call, or nullopt when call returns;
// other exceptions pass through.
std::optional<QString> errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const UpdateError& e) {
        return e.text();
    } catch (const HttpError& e) {
        return e.text();
    }
    return std::nullopt;
}

// killed is true for a crash exit (a child ending by SIGKILL reports one) and for a child stopped
// after the timeout.
struct ChildRun {
    bool killed;
    int exitCode;
};

ChildRun runChild(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(INSTALL_CHILD_PATH), args);
    // A child still running after 60 seconds is killed and reported as killed with exit code -1,
    // so the loops treat it as a kill, not a finish.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {true, -1};
    }
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode()};
}

} // namespace

// Keys are made once per run in initTestCase; each test function gets a fresh work folder and
// server from init.
class TestUpdater : public QObject {
    Q_OBJECT

    QTemporaryDir keyFolder_;
    // Second key pair, whose signatures the updater must refuse.
    QTemporaryDir strangerFolder_;
    std::unique_ptr<ReleaseSigner> signer_;
    std::unique_ptr<ReleaseSigner> stranger_;
    // The signer's public key decoded from hex; source() hands it to every UpdateJob.
    QByteArray publicKey_;
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<TestHttpServer> server_;
    QByteArray served_; // the archive as last served

    QString programs() const { return work_->filePath(QStringLiteral("programs")); }
    QString data() const { return work_->filePath(QStringLiteral("data")); }
    // The installer's work folder inside the program folder; tests check its journal, old and new
    // entries.
    QString workFolder() const { return programs() + QStringLiteral("/.holdupdate"); }

    // Rebuilds the program folder from nothing: three old program files plus help/index.html and
    // notes.txt, which no release touches and which must survive.
    void makeOldProgram() {
        QDir(programs()).removeRecursively();
        for (const QString& name : kPrograms) {
            QVERIFY(writeFile(programs() + u'/' + name, oldBody(name)));
        }
        QVERIFY(writeFile(programs() + QStringLiteral("/help/index.html"), "help"));
        QVERIFY(writeFile(programs() + QStringLiteral("/notes.txt"), "notes"));
    }

    // One letter a program file: o old, n new, - missing, ? anything else; the added file last.
    QString programState() const {
        QString state;
        for (const QString& name : kPrograms + QStringList{kAdded}) {
            const QString path = programs() + u'/' + name;
            const QByteArray body = readFile(path);
            // Existence is checked first because readFile gives the same empty result for a
            // missing file; e.g. three old files and no tool.exe give "ooo-".
            state += !QFile::exists(path)    ? u'-'
                     : body == oldBody(name) ? u'o'
                     : body == newBody(name) ? u'n'
                                             : u'?';
        }
        return state;
    }

    // Every name holds a whole file, old or new; the added file is whole or absent.
    static bool whole(const QString& state) {
        // A mix such as "onn-" counts as whole, since a kill may land mid-swap; "o?n-" or "oo-n"
        // does not. Only the final outcome is held to "ooo-" or "nnnn".
        return state.size() == 4 &&
               QStringView(state).left(3).count(u'o') + QStringView(state).left(3).count(u'n') ==
                   3 &&
               (state[3] == u'-' || state[3] == u'n');
    }

    // The four program files with new bodies, plus readme.txt and docs/holdfolio, which the good
    // install must not place in the program folder even though the latter shares a program's name.
    static QList<ZipEntry> release() {
        QList<ZipEntry> entries;
        for (const QString& name : kPrograms + QStringList{kAdded}) {
            entries.append({name, newBody(name)});
        }
        entries.append({QStringLiteral("readme.txt"), "read me"});
        entries.append({QStringLiteral("docs/"), {}, ZipEntry::Kind::Folder});
        entries.append({QStringLiteral("docs/holdfolio"), "not a program file"});
        return entries;
    }

    // Always writes release.zip in the work folder, replacing the last one, and returns its bytes;
    // empty when makeZip fails.
    QByteArray makeArchive(const QList<ZipEntry>& entries) const {
        const QString path = work_->filePath(QStringLiteral("release.zip"));
        if (!makeZip(path, entries)) {
            return {};
        }
        return readFile(path);
    }

    // Serves the archive (as given, or as changed by alter) with the signer's signature of it.
    void serveRelease(const QList<ZipEntry>& entries, const ReleaseSigner& signer,
                      const std::function<void(QByteArray&)>& alter = {}) {
        QByteArray archive = makeArchive(entries);
        QVERIFY(!archive.isEmpty());
        // The signature is taken from the file on disk before alter runs, so any alteration makes
        // the served bytes differ from the signed ones.
        const QByteArray signature = signer.sign(work_->filePath(QStringLiteral("release.zip")));
        // A failed sign returns an empty array, which this size check catches.
        QCOMPARE(signature.size(), kSignatureBytes);
        if (alter) {
            alter(archive);
        }
        server_->serve(kArchivePath, archive);
        server_->serve(kSignaturePath, signature);
        // Holds the altered bytes, so goodArchiveInstalls can compare the kept archive with what
        // went out.
        served_ = archive;
    }

    // Points at the local server with the default program patterns, the test key, and data and
    // program folders inside the work folder.
    UpdateSource source() const {
        UpdateSource s;
        s.serverUrl = server_->url(QString());
        s.patterns = defaultProgramPatterns();
        s.publicKey = publicKey_;
        s.dataFolder = data();
        s.programFolder = programs();
        return s;
    }

    // A fresh old program with the new release's files staged beside it.
    QStringList stageRelease() {
        // Files are written into stagingFolder() only after prepareStaging(); the returned names
        // follow kPrograms, then kAdded.
        makeOldProgram();
        Installer installer(programs());
        installer.prepareStaging();
        QStringList files;
        for (const QString& name : kPrograms + QStringList{kAdded}) {
            writeFile(installer.stagingFolder() + u'/' + name, newBody(name));
            files << name;
        }
        return files;
    }

private slots:
    // Both key pairs must differ, or the "wrong key" row would prove nothing.
    void initTestCase() {
        signer_ = std::make_unique<ReleaseSigner>(keyFolder_.path());
        stranger_ = std::make_unique<ReleaseSigner>(strangerFolder_.path());
        publicKey_ = publicKeyFromHex(signer_->publicKeyHex());
        QCOMPARE(publicKey_.size(), kPublicKeyBytes);
        QVERIFY(signer_->publicKeyHex() != stranger_->publicKeyHex());
    }

    void init() {
        work_ = std::make_unique<QTemporaryDir>();
        QVERIFY(work_->isValid());
        server_ = std::make_unique<TestHttpServer>();
        QVERIFY(server_->listen());
    }

    // The server goes before the work folder it was made beside.
    void cleanup() {
        server_.reset();
        work_.reset();
    }

    // Besides the good case, a foreign key, a 63-byte signature, an empty key, a missing file and
    // a file one byte shorter must all fail.
    void signatureCheck() {
        const QString file = work_->filePath(QStringLiteral("a.bin"));
        QVERIFY(writeFile(file, QByteArray(5000, 'z')));
        const QByteArray signature = signer_->sign(file);
        QVERIFY(fileSignatureValid(file, signature, publicKey_));
        QVERIFY(!fileSignatureValid(file, signature, publicKeyFromHex(stranger_->publicKeyHex())));
        QVERIFY(!fileSignatureValid(file, signature.left(63), publicKey_));
        QVERIFY(!fileSignatureValid(file, signature, QByteArray()));
        QVERIFY(
            !fileSignatureValid(work_->filePath(QStringLiteral("none")), signature, publicKey_));
        QVERIFY(writeFile(file, QByteArray(4999, 'z')));
        QVERIFY(!fileSignatureValid(file, signature, publicKey_));

        // Hex decoding ignores case, and gives an empty key for 62 characters or for characters
        // that are not hex.
        QVERIFY(publicKeyFromHex(signer_->publicKeyHex().toUpper()) == publicKey_);
        QVERIFY(publicKeyFromHex(signer_->publicKeyHex().left(62)).isEmpty());
        QVERIFY(publicKeyFromHex(QString(64, u'g')).isEmpty());
    }

    void goodArchiveInstalls() {
        makeOldProgram();
        serveRelease(release(), *signer_);
        UpdateJob job(source());
        QCOMPARE(job.serverName(), QStringLiteral("127.0.0.1"));
        QSignalSpy progress(&job, &UpdateJob::progress);
        job.download();
        QStringList files = job.unpack();
        files.sort();
        QCOMPARE(files, (QStringList{QStringLiteral("holdfolio"), QStringLiteral("holdfolio-cli"),
                                     QStringLiteral("holdupdate"), kAdded}));
        // Unpacking alone leaves the program folder as it was.
        QCOMPARE(programState(), QStringLiteral("ooo-"));
        job.install(files);

        QCOMPARE(programState(), QStringLiteral("nnnn"));
        for (const QString& name : files) {
            // The mask keeps every permission flag; the expected set is owner and user rwx, group
            // and other r-x, i.e. mode 0755.
            QCOMPARE(QFileInfo(programs() + u'/' + name).permissions() & 0x7777,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                         QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup |
                         QFile::ReadOther | QFile::ExeOther);
        }
        // Only the program files: no readme, nothing from the archive's folders, the rest kept.
        QCOMPARE(QDir(programs())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("help"), QStringLiteral("holdfolio"),
                              QStringLiteral("holdfolio-cli"), QStringLiteral("holdupdate"),
                              QStringLiteral("notes.txt"), kAdded}));
        QCOMPARE(readFile(programs() + QStringLiteral("/help/index.html")), QByteArray("help"));
        // The archive stays in the data folder.
        QCOMPARE(readFile(job.archivePath()), served_);
        QVERIFY(!progress.isEmpty());
        // The last progress signal carries the whole archive size and 100 percent.
        QCOMPARE(progress.last().at(0).toLongLong(), QFileInfo(job.archivePath()).size());
        QCOMPARE(progress.last().at(1).toInt(), 100);
        // Exactly two requests: the signature is fetched first, then the archive, which is sent
        // without an authorization header.
        QCOMPARE(server_->requests().size(), 2);
        QCOMPARE(server_->requests().at(0).path, kSignaturePath);
        QVERIFY(server_->requests().at(1).header("authorization").isEmpty());
    }

    // Each row gives the case, a part of the expected error text, and whether a file is left at
    // archivePath afterwards: the archive is removed after a signature mismatch and left in the
    // other cases.
    void refusedArchiveLeavesOldProgram_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("archiveKept");
        const QString unsigned_ = QStringLiteral("The update archive is not signed by the maker of "
                                                 "Holdfolio");
        QTest::newRow("tampered") << "tampered" << unsigned_ << false;
        QTest::newRow("wrong key") << "wrong key" << unsigned_ << false;
        QTest::newRow("truncated") << "truncated" << unsigned_ << false;
        QTest::newRow("transfer cut off")
            << "cut off" << QStringLiteral("Connection closed by 127.0.0.1") << true;
        QTest::newRow("no signature")
            << "no signature" << QStringLiteral("127.0.0.1 answered 404") << true;
        QTest::newRow("no key built in")
            << "no key" << QStringLiteral("built without the key") << true;
        QTest::newRow("../x") << "../x"
                              << QStringLiteral("an entry that leads out of its folder: ../x.")
                              << true;
        QTest::newRow("docs/../../x")
            << "docs/../../x"
            << QStringLiteral("an entry that leads out of its folder: docs/../../x.") << true;
        QTest::newRow("/etc/x") << "/etc/x"
                                << QStringLiteral("an entry with an absolute name: /etc/x.")
                                << true;
        QTest::newRow("program file as link")
            << "link" << QStringLiteral("holds a link: holdfolio.") << true;
        QTest::newRow("link in a folder")
            << "docs link" << QStringLiteral("holds a link: docs/l.") << true;
        QTest::newRow("no program files")
            << "readme only" << QStringLiteral("holds no program files") << true;
    }
    void refusedArchiveLeavesOldProgram() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, archiveKept);
        makeOldProgram();
        // An earlier archive in the data folder lets the rows with failed downloads check that it
        // is kept unchanged.
        QVERIFY(writeFile(data() + QStringLiteral("/update7.zip"), "earlier archive"));
        // Whether /etc/x existed beforehand is recorded, so the test compares rather than assumes
        // it absent.
        const bool etcHadX = QFile::exists(QStringLiteral("/etc/x"));

        UpdateSource s = source();
        QList<ZipEntry> entries = release();
        if (kind == u"tampered") {
            // Flips one bit in the middle of the signed archive.
            serveRelease(entries, *signer_, [](QByteArray& a) { a[a.size() / 2] ^= 0x01; });
        } else if (kind == u"wrong key") {
            serveRelease(entries, *stranger_);
        } else if (kind == u"truncated") {
            // Drops the last 100 bytes of the signed archive.
            serveRelease(entries, *signer_, [](QByteArray& a) { a.truncate(a.size() - 100); });
        } else if (kind == u"cut off") {
            serveRelease(entries, *signer_);
            // serveRelease has set up the signature; the archive's answer is then replaced by one
            // that closes the connection before the body is complete.
            TestHttpServer::Answer cut;
            cut.body = makeArchive(entries);
            cut.closeEarly = true;
            server_->setAnswer(kArchivePath, cut);
        } else if (kind == u"no signature") {
            serveRelease(entries, *signer_);
            server_->serve(kSignaturePath, "not here", 404);
        } else if (kind == u"no key") {
            serveRelease(entries, *signer_);
            // An empty key gives the "built without the key" error.
            s.publicKey.clear();
        } else if (kind == u"link") {
            entries[0] = {QStringLiteral("holdfolio"), "/bin/sh", ZipEntry::Kind::Link};
            serveRelease(entries, *signer_);
        } else if (kind == u"docs link") {
            entries.append({QStringLiteral("docs/l"), "/etc", ZipEntry::Kind::Link});
            serveRelease(entries, *signer_);
        } else if (kind == u"readme only") {
            serveRelease({{QStringLiteral("readme.txt"), "read me"}}, *signer_);
        } else {
            // The remaining kinds are entry names (../x, docs/../../x, /etc/x) that each hold
            // "escaped"; the checks below look for an x at every place those names could reach.
            entries.append({kind, "escaped"});
            serveRelease(entries, *signer_);
        }

        UpdateJob job(s);
        // Whichever of download, unpack or install throws first supplies the error.
        const auto error = errorOf([&] {
            job.download();
            job.install(job.unpack());
        });
        QVERIFY(error.has_value());
        QVERIFY2(error->contains(message), qPrintable(*error));
        QCOMPARE(programState(), QStringLiteral("ooo-"));
        QCOMPARE(readFile(programs() + QStringLiteral("/notes.txt")), QByteArray("notes"));
        // No staged files are left behind in the work folder.
        QVERIFY(!QFile::exists(workFolder() + QStringLiteral("/new")));
        QVERIFY(!QFile::exists(workFolder() + QStringLiteral("/x")));
        QVERIFY(!QFile::exists(programs() + QStringLiteral("/x")));
        QVERIFY(!QFile::exists(work_->filePath(QStringLiteral("x"))));
        QCOMPARE(QFile::exists(QStringLiteral("/etc/x")), etcHadX);
        if (archiveKept) {
            QVERIFY(QFile::exists(job.archivePath()));
        } else {
            QVERIFY(!QFile::exists(job.archivePath()));
        }
        // For these rows the download never replaced the file, so the earlier archive is still
        // there.
        if (kind == u"cut off" || kind == u"no signature" || kind == u"no key") {
            QCOMPARE(readFile(job.archivePath()), QByteArray("earlier archive"));
        }
    }

    void downloadGoesThroughTheProxy() {
        makeOldProgram();
        serveRelease(release(), *signer_);
        UpdateSource s = source();
        // The server name does not resolve; only the proxy, the local server, is reachable.
        s.serverUrl = QStringLiteral("http://updates.example");
        s.proxyHost = QStringLiteral("127.0.0.1");
        s.proxyPort = server_->port();
        UpdateJob job(s);
        QCOMPARE(job.serverName(), QStringLiteral("updates.example"));
        job.download();
        job.install(job.unpack());
        QCOMPARE(programState(), QStringLiteral("nnnn"));
        // Request 1 is the archive (request 0 is the signature); through a proxy its target is the
        // full URL.
        QCOMPARE(server_->requests().at(1).target,
                 QByteArray("http://updates.example/software/_updates/update7.zip"));
    }

    void sourceFromSettings() {
        const QString file = work_->filePath(QStringLiteral("Holdfolio.ini"));
        {
            QSettings store(file, QSettings::IniFormat);
            const UpdateSource fresh = readUpdateSource(store);
            QCOMPARE(fresh.serverUrl, QString::fromLatin1(kMakerSite));
            QVERIFY(fresh.proxyHost.isEmpty());
            QVERIFY(!fresh.proxyPort.has_value());
            QCOMPARE(fresh.patterns, defaultProgramPatterns());
            QVERIFY(fresh.patterns.contains(QStringLiteral("*.exe")));
            store.setValue(QStringLiteral("Proxy"), QStringLiteral(" proxyhost "));
            store.setValue(QStringLiteral("Port"), QStringLiteral("8080"));
            store.setValue(QStringLiteral("Update/ServerUrl"), QStringLiteral("http://u.example/"));
            store.setValue(QStringLiteral("Update/Patterns"),
                           QStringList{QStringLiteral("holdfolio*")});
        }
        QSettings store(file, QSettings::IniFormat);
        UpdateSource s = readUpdateSource(store);
        // Proxy is trimmed of spaces and Port parsed as a number.
        QCOMPARE(s.proxyHost, QStringLiteral("proxyhost"));
        QCOMPARE(s.proxyPort, std::optional<int>(8080));
        // The trailing slash of the server URL gives no doubled slash in the archive URL.
        QCOMPARE(archiveUrl(s), QStringLiteral("http://u.example/software/_updates/update7.zip"));
        QCOMPARE(signatureUrl(s),
                 QStringLiteral("http://u.example/software/_updates/update7.zip.sig"));
        QCOMPARE(s.patterns, QStringList{QStringLiteral("holdfolio*")});
        // A Port that is not a number gives no port.
        store.setValue(QStringLiteral("Port"), QStringLiteral("eighty"));
        QVERIFY(!readUpdateSource(store).proxyPort.has_value());
    }

    // A failure at each step in turn: the install reports it, and the program is the old one,
    // or the new one when the failure came after the last file was in place.
    void failureAtEachStepRollsBack() {
        // failAt rises until an install finishes without meeting it; kStepLimit ends a loop that
        // never does.
        for (int failAt = 0;; ++failAt) {
            QVERIFY(failAt < kStepLimit);
            const QStringList files = stageRelease();
            Installer installer(programs());
            installer.setStepHook([&](int step) {
                if (step == failAt) {
                    throw UpdateError(QStringLiteral("Injected failure."));
                }
            });
            const auto error = errorOf([&] { installer.install(files); });
            const QString state = programState();
            // No error means failAt lay past the last step, so the install must be complete and
            // its journal gone.
            if (!error) {
                QCOMPARE(state, QStringLiteral("nnnn"));
                QVERIFY(!QFile::exists(workFolder() + QStringLiteral("/journal")));
                break;
            }
            QVERIFY2(error->startsWith(QStringLiteral("Injected failure.")), qPrintable(*error));
            QVERIFY2(state == u"ooo-" || state == u"nnnn",
                     qPrintable(QStringLiteral("step %1: %2").arg(failAt).arg(state)));
            // Recovery after a reported failure must keep the state as it is and remove the
            // journal and the old copies.
            Installer(programs()).recover();
            QCOMPARE(programState(), state);
            QVERIFY(!QFile::exists(workFolder() + QStringLiteral("/journal")));
            QVERIFY(!QFile::exists(workFolder() + QStringLiteral("/old")));
        }
    }

    // A kill at each step of the install, then at each step of the recovery that follows:
    // every name always holds a whole file, and after recovery the program is old or new.
    void killAtEachStepLeavesWholeProgram() {
        int oldOutcomes = 0;
        int newOutcomes = 0;
        for (int killAt = 0;; ++killAt) {
            QVERIFY(killAt < kStepLimit);
            const QStringList files = stageRelease();
            // Each kill step runs in a child, with -1 as FAIL, since a SIGKILL would also end this
            // test process.
            const ChildRun install =
                runChild(QStringList{QStringLiteral("install"), programs(), QString::number(killAt),
                                     QStringLiteral("-1")} +
                         files);
            // A child that was not killed means killAt lay past the last step.
            if (!install.killed) {
                QCOMPARE(install.exitCode, 0);
                QCOMPARE(programState(), QStringLiteral("nnnn"));
                break;
            }
            QVERIFY2(whole(programState()),
                     qPrintable(QStringLiteral("kill at %1: %2").arg(killAt).arg(programState())));
            // Recovery is itself killed at step 0, then 1 and so on, until a run finishes; the
            // program must be whole after each kill.
            for (int recoverKill = 0;; ++recoverKill) {
                QVERIFY(recoverKill < kStepLimit);
                const ChildRun recover =
                    runChild({QStringLiteral("recover"), programs(), QString::number(recoverKill),
                              QStringLiteral("-1")});
                QVERIFY2(whole(programState()), qPrintable(programState()));
                if (!recover.killed) {
                    QCOMPARE(recover.exitCode, 0);
                    break;
                }
            }
            const QString state = programState();
            QVERIFY2(state == u"ooo-" || state == u"nnnn",
                     qPrintable(QStringLiteral("kill at %1: %2").arg(killAt).arg(state)));
            (state == u"ooo-" ? oldOutcomes : newOutcomes)++;
            QVERIFY(!QFile::exists(workFolder() + QStringLiteral("/journal")));
        }
        // Kills before the journal leave the old program, kills after it the new one.
        QVERIFY(oldOutcomes > 0);
        QVERIFY(newOutcomes > 0);
    }

    // A failure at each step, then a kill at each step of the rollback that follows.
    void killDuringRollbackLeavesOldProgram() {
        // killAt starts after failAt, so each kill lands during the rollback that the injected
        // failure sets off.
        for (int failAt = 1;; ++failAt) {
            QVERIFY(failAt < kStepLimit);
            bool failureSeen = false;
            for (int killAt = failAt + 1;; ++killAt) {
                QVERIFY(killAt < kStepLimit);
                const QStringList files = stageRelease();
                const ChildRun install =
                    runChild(QStringList{QStringLiteral("install"), programs(),
                                         QString::number(killAt), QString::number(failAt)} +
                             files);
                QVERIFY2(whole(programState()), qPrintable(programState()));
                if (!install.killed) {
                    // A failure before the last file was in place leaves the old program.
                    failureSeen = install.exitCode == 1;
                    const QString state = programState();
                    QVERIFY2(state == u"ooo-" || state == u"nnnn", qPrintable(state));
                    QVERIFY(failureSeen || state == u"nnnn");
                    break;
                }
                // A killed rollback is finished by recovery in this process, which must leave the
                // old or the new program.
                Installer(programs()).recover();
                const QString state = programState();
                QVERIFY2(state == u"ooo-" || state == u"nnnn",
                         qPrintable(QStringLiteral("fail at %1, kill at %2: %3")
                                        .arg(failAt)
                                        .arg(killAt)
                                        .arg(state)));
            }
            // An install that exited 0 never reached failAt, so larger failure steps add nothing.
            if (!failureSeen) {
                break; // failAt is past the last step: the install went through
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
