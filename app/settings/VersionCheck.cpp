/*
 * Carries out the version check. checkVersion fetches the version file and keeps its text as
 * STATUS.INI in the data folder, then judges it against the program's own version with
 * judgeVersion. It then fetches the status text, keeps it as VER-STAT.INI and parses it with
 * parseStatusTree. VersionCheck runs that visit on a QThread it creates for each start, and shares
 * the thread's HttpClient with its owner through a mutex-guarded Worker so that cancel can reach
 * the client. Progress texts and the result are posted back to the owner's thread, where
 * onFinished joins the thread and emits the signals.
 */
#include "app/settings/VersionCheck.h"

#include "app/settings/Settings.h"
#include "common/VersionCompare.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QThread>
#include <atomic>
#include <mutex>

namespace holdfolio {

namespace {

const QString kShowVersionKey = QStringLiteral("Version/ShowVersion");
const QString kSiteUrlKey = QStringLiteral("Version/SiteUrl");
const QString kStatusFile = QStringLiteral("STATUS.INI");
const QString kStatusTreeFile = QStringLiteral("VER-STAT.INI");
const QString kUpdaterProgram = QStringLiteral("holdupdate");

// The longest piece of an unreadable version text quoted back to the user.
constexpr qsizetype kQuotedVersionChars = 40;

// The local copies are for the user to look at; nothing reads them back, so a copy that cannot be
// written does not fail the check.
bool writeLocalCopy(const QString& folder, const QString& name, const QString& text) {
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier copy in place.
    QSaveFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text.toUtf8());
    return file.commit();
}

QString fetchText(HttpClient& client, const QString& url) {
    // This is set on every fetch, so an error answer throws HttpError rather than returning the
    // error page's text as the version.
    client.setRejectHttpErrors(true);
    return client.getText(url);
}

} // namespace

bool showVersionAtStart(const QSettings& store) {
    // Anything but "0" after trimming reads as on, including a missing key, which takes the
    // default "1".
    return store.value(kShowVersionKey, QStringLiteral("1")).toString().trimmed() != u"0";
}

void setShowVersionAtStart(QSettings& store, bool on) {
    store.setValue(kShowVersionKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    // sync writes now, so an unwritable file shows up in status() here and not on some later save.
    store.sync();
    if (store.status() == QSettings::AccessError) {
        throw SettingsError(
            QStringLiteral("Could not save the settings to %1").arg(store.fileName()));
    }
}

QString versionSiteUrl(const QSettings& store) {
    QString url = store.value(kSiteUrlKey).toString().trimmed();
    if (url.isEmpty()) {
        url = QLatin1StringView(kMakerSite);
    }
    // Every trailing slash is stripped, because the paths appended by versionFileUrl and
    // statusFileUrl begin with "/"; a base ending in "//" loses both slashes.
    while (url.endsWith(u'/')) {
        url.chop(1);
    }
    return url;
}

QString versionFileUrl(const QString& siteUrl) {
    return siteUrl + QStringLiteral("/software/version7/holdfolio7.ver");
}

QString statusFileUrl(const QString& siteUrl) {
    return siteUrl + QStringLiteral("/software/version7/VER-STAT.TXT");
}

QList<StatusNode> parseStatusTree(const QString& text) {
    QList<StatusNode> roots;
    // open[d] is the list that takes the next line with d leading tabs.
    QList<QList<StatusNode>*> open{&roots};
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty()) {
            continue;
        }
        qsizetype tabs = 0;
        while (tabs < line.size() && line.at(tabs) == u'\t') {
            ++tabs;
        }
        // A line indented deeper than the open lists allow is clamped. After one top-level line,
        // open holds 2 entries, so a line with 3 tabs gets depth 1 and becomes that line's child.
        const qsizetype depth = std::min(tabs, open.size() - 1);
        // Dropping the entries past depth closes the lists of deeper lines above, so a line with
        // fewer tabs goes back up to its own level.
        open.resize(depth + 1);
        open[depth]->append(StatusNode{line.mid(tabs), {}});
        // The pointer to the new line's children stays valid: open[depth] is appended to again
        // only after resize has dropped this entry.
        open.append(&open[depth]->last().children);
    }
    return roots;
}

VersionCheckResult judgeVersion(const QString& ownVersion, const std::optional<QString>& received,
                                const QString& errorText) {
    VersionCheckResult r;
    r.ownVersion = ownVersion;
    r.errorText = errorText;
    // Only a missing text counts as failed; a received text that is empty still goes on to the
    // comparison.
    if (!received) {
        r.state = VersionState::Failed;
        r.statusLine = QStringLiteral("Version status was not checked, Unable to connect to web");
        if (!errorText.isEmpty()) {
            r.statusLine += u'\n' + errorText;
        }
        r.statusLineRed = true;
        r.applicationStatus = QStringLiteral("Version status was not verifyed, Unable to connect!");
        r.firstNode = QStringLiteral("Unable to verify version information!");
        return r;
    }
    r.latestVersion = received->trimmed();
    // A result of Newer becomes VersionState::Newer, meaning the site has a newer release. Older
    // joins Same, so a program newer than the site's release counts as latest.
    switch (compareVersions(ownVersion, r.latestVersion)) {
    case VersionOrder::Newer:
        r.state = VersionState::Newer;
        r.statusLine = QStringLiteral("A New version exists, Please Update Now...");
        r.statusLineRed = true;
        break;
    case VersionOrder::Same:
    case VersionOrder::Older:
        r.state = VersionState::Latest;
        r.statusLine = QStringLiteral("Holdfolio Latest Version!");
        // Only this case sets applicationStatus. Newer leaves it empty, which leaves the main
        // window's panel unchanged, and leaves firstNode empty.
        r.applicationStatus = r.statusLine;
        break;
    case VersionOrder::Unknown: {
        r.state = VersionState::Unknown;
        // The quote is whichever side failed to parse. It is the site's text when parseVersion
        // rejects it, otherwise the own version, cut to kQuotedVersionChars characters.
        const QString unreadable = parseVersion(r.latestVersion) ? ownVersion : r.latestVersion;
        r.statusLine = QStringLiteral("Version status unknown, \"%1\" is not a version number")
                           .arg(unreadable.left(kQuotedVersionChars));
        r.statusLineRed = true;
        r.applicationStatus = QStringLiteral("Version status unknown");
        r.firstNode = QStringLiteral("Unable to verify version information!");
        break;
    }
    }
    return r;
}

QString fetchLatestVersion(HttpClient& client, const QString& siteUrl) {
    return fetchText(client, versionFileUrl(siteUrl)).trimmed();
}

VersionCheckResult checkVersion(HttpClient& client, const VersionCheckSetup& setup,
                                const std::function<void(const QString&)>& applicationStatus) {
    // The callback is optional, so every progress text goes through this guard.
    const auto say = [&](const QString& text) {
        if (applicationStatus) {
            applicationStatus(text);
        }
    };
    client.setProxyHost(setup.proxyHost);
    client.setProxyPort(setup.proxyPort);
    client.setTimeout(setup.timeout);

    say(QStringLiteral("Status: Reading Status Information from Net.."));
    std::optional<QString> received;
    QString errorText;
    bool cancelled = false;
    try {
        received = fetchText(client, versionFileUrl(setup.siteUrl));
    } catch (const HttpError& e) {
        errorText = e.text();
        // Only a cancel is remembered. Other errors still go on to the status-text fetch below.
        cancelled = e.kind() == HttpError::Kind::Cancelled;
    }
    say(QStringLiteral("Status: Building STATUS INI File.."));
    // STATUS.INI is rewritten even when nothing arrived, as an empty file, and the result of the
    // write is ignored.
    writeLocalCopy(setup.dataFolder, kStatusFile, received.value_or(QString()));
    VersionCheckResult r = judgeVersion(setup.ownVersion, received, errorText);

    // A cancelled visit skips the second fetch, so statusTree stays empty and the window's tree
    // keeps its nodes.
    if (cancelled) {
        return r;
    }
    // The tree keeps its nodes when the status text cannot be had or kept.
    try {
        const QString status = fetchText(client, statusFileUrl(setup.siteUrl));
        // The tree is parsed only when VER-STAT.INI could be written, so the tree shown matches
        // the local copy.
        if (writeLocalCopy(setup.dataFolder, kStatusTreeFile, status)) {
            r.statusTree = parseStatusTree(status);
        }
    } catch (const HttpError&) {
    }
    return r;
}

void clearStatusFile(const QString& dataFolder) {
    writeLocalCopy(dataFolder, kStatusFile, QString());
}

bool startUpdater(const QString& programFolder) {
    const QString program = QDir(programFolder).filePath(kUpdaterProgram);
    if (!QFileInfo(program).isExecutable()) {
        return false;
    }
    // The updater is started detached, so it keeps running after this program exits.
    return QProcess::startDetached(program, {}, programFolder);
}

bool handOverToUpdater(const std::function<void()>& closeMain, const QString& programFolder) {
    // The main program is closed before the updater is started. If startUpdater then fails, the
    // program has already gone through closeMain.
    closeMain();
    return startUpdater(programFolder);
}

// What the visit's thread and the owner share: the thread's client, so a cancel can reach it.
struct VersionCheck::Worker {
    // This mutex guards client, which both the owner thread (in cancel) and the visit's thread
    // read and write.
    std::mutex mutex;
    HttpClient* client = nullptr;
    // cancelled is atomic because the owner sets it while the visit's thread reads it in
    // aboutToSend.
    std::atomic<bool> cancelled{false};
};

VersionCheck::VersionCheck(QObject* parent) : QObject(parent) {}

VersionCheck::~VersionCheck() {
    cancel();
    if (thread_) {
        // This wait blocks until the visit ends; the cancel above shortens it.
        thread_->wait();
    }
}

bool VersionCheck::start(const VersionCheckSetup& setup) {
    if (running_) {
        return false;
    }
    running_ = true;
    // The Worker is shared between the thread's lambda and worker_, so it lives until both let go.
    auto worker = std::make_shared<Worker>();
    worker_ = worker;
    // `this` outlives the thread (the destructor waits for it), and calls posted to it are dropped
    // if it goes away before they run.
    thread_.reset(QThread::create([this, worker, setup] {
        HttpClient client;
        {
            const std::lock_guard lock(worker->mutex);
            // The client is published under the mutex, so cancel sees either null or a live
            // client.
            worker->client = &client;
        }
        // A cancel that comes between two transfers stops the next as it leaves.
        QObject::connect(&client, &HttpClient::aboutToSend, [&client, worker] {
            if (worker->cancelled) {
                client.cancel();
            }
        });
        // Progress is posted to this object's thread, so applicationStatus is emitted there and
        // not on the visit's thread.
        const VersionCheckResult result = checkVersion(client, setup, [this](const QString& text) {
            QMetaObject::invokeMethod(
                this, [this, text] { emit applicationStatus(text); }, Qt::QueuedConnection);
        });
        {
            const std::lock_guard lock(worker->mutex);
            // The pointer is cleared before the client is destroyed at the end of this scope, so a
            // later cancel posts nothing to a dead object.
            worker->client = nullptr;
        }
        QMetaObject::invokeMethod(
            this, [this, result] { onFinished(result); }, Qt::QueuedConnection);
    }));
    thread_->start();
    return true;
}

void VersionCheck::cancel() {
    if (!worker_) {
        return;
    }
    // The flag is set before the lock is taken, so a cancel that comes before the client is
    // published is still seen by aboutToSend.
    worker_->cancelled = true;
    const std::lock_guard lock(worker_->mutex);
    if (HttpClient* client = worker_->client) {
        // The client lives in the visit's thread; its own event loop runs the cancel.
        QMetaObject::invokeMethod(
            client, [client] { client->cancel(); }, Qt::QueuedConnection);
    }
}

void VersionCheck::onFinished(const VersionCheckResult& result) {
    if (thread_) {
        // This wait is short, because the thread posts this call as its last step.
        thread_->wait();
        thread_.reset();
    }
    worker_.reset();
    running_ = false;
    lastResult_ = result;
    // firstNewer is true only when the flag goes from false to true, so updateAvailableChanged is
    // emitted at most once per object, and after finished.
    const bool firstNewer = result.updateAvailable() && !updateAvailable_;
    if (result.updateAvailable()) {
        updateAvailable_ = true;
    }
    emit finished(result);
    if (firstNewer) {
        emit updateAvailableChanged(true);
    }
}

} // namespace holdfolio
