// The version check: one visit to the maker's site fetches the latest version number and the
// status text, compares the number with this program's own, keeps local copies in the data
// folder ("STATUS.INI", "VER-STAT.INI") and says what the version window and the main window
// show. VersionCheck runs the visit on a thread of its own, so start-up never waits for it.
//
// Also here: the show-at-start switch and the site address in the settings file, and the
// hand-over that starts holdupdate.
#pragma once

#include "common/Paths.h"
#include "common/http/HttpClient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QThread;

namespace holdfolio {

// Texts of the version window.
inline constexpr const char* kVersionWindowCaption = "Holdfolio Version & Status Information";
inline constexpr const char* kShowAtStartCaption = "Show status on startup.";
inline constexpr const char* kUpdateButtonCaption = "Update Holdfolio Program";
inline constexpr const char* kLoadingText = "Loading Information.....";
inline constexpr const char* kCheckingText = "Checking...";
inline constexpr const char* kUpdatingStatusText = "Updating Status Information...";
inline constexpr const char* kHandOverText =
    "Holdfolio will automatically shut down so new version file can be downloaded! One Moment "
    "please...!";

// "ShowVersion" in the settings group "Version": "1" or "0"; missing reads as on.
bool showVersionAtStart(const QSettings& store);
// Writes "1" or "0"; throws SettingsError when the file cannot be written.
void setShowVersionAtStart(QSettings& store, bool on);
// "SiteUrl" in the group "Version": the base address of the maker's site, without a closing "/";
// kMakerSite when the settings name none.
QString versionSiteUrl(const QSettings& store);
QString versionFileUrl(const QString& siteUrl);
QString statusFileUrl(const QString& siteUrl);

// One line of the status text and the lines indented under it.
struct StatusNode {
    QString text;
    QList<StatusNode> children;
    friend bool operator==(const StatusNode&, const StatusNode&) = default;
};

// A tab-indented text as a tree: each leading tab makes a line a child of the nearest line above
// with one tab fewer. A line indented deeper than that hangs under the deepest line open above
// it; blank lines are skipped.
QList<StatusNode> parseStatusTree(const QString& text);

enum class VersionState {
    Newer,   // the site has a newer release
    Latest,  // this program is the site's release or newer
    Unknown, // the site's version text is not a version number
    Failed,  // no answer, or an error answer
};

struct VersionCheckSetup {
    QString siteUrl = QLatin1StringView(kMakerSite);
    QString dataFolder; // where STATUS.INI and VER-STAT.INI are kept
    QString ownVersion = QStringLiteral(HOLDFOLIO_VERSION_TEXT);
    QString proxyHost; // empty: a direct connection
    int proxyPort = 80;
    std::chrono::milliseconds timeout = HttpClient::kDefaultTimeout;
};

// What one visit found, and the texts it puts on the windows.
struct VersionCheckResult {
    VersionState state = VersionState::Failed;
    QString ownVersion;
    QString latestVersion; // the site's text, trimmed; empty when it could not be had
    QString errorText;     // why the version file could not be had
    QString statusLine;    // the version window's status line
    bool statusLineRed = false;
    QString applicationStatus; // the main window's application-status panel; empty: unchanged
    QString firstNode;         // the tree's first node, when not empty
    std::optional<QList<StatusNode>> statusTree; // replaces the tree's nodes when present

    bool updateAvailable() const { return state == VersionState::Newer; }
};

// The state and texts for own version against the site's text; received is empty when the
// version file could not be had, errorText then says why.
VersionCheckResult judgeVersion(const QString& ownVersion, const std::optional<QString>& received,
                                const QString& errorText = {});

// The version file alone: the site's text, trimmed. Throws HttpError when there is no answer or
// an error answer.
QString fetchLatestVersion(HttpClient& client, const QString& siteUrl);

// The whole visit, blocking its caller (the client keeps the event loop running). Never throws:
// failures are in the result. applicationStatus, when given, receives the progress texts.
VersionCheckResult checkVersion(HttpClient& client, const VersionCheckSetup& setup,
                                const std::function<void(const QString&)>& applicationStatus = {});

// Writes an empty "STATUS.INI" into the data folder, as every start-up does before its check.
void clearStatusFile(const QString& dataFolder);

// Starts holdupdate from programFolder, detached, without arguments, in that folder. False when
// it could not be started (for example when it is missing).
bool startUpdater(const QString& programFolder);
// The hand-over from the version window: closes the main program through closeMain (its
// normal exit, which closes and compacts the account), then starts holdupdate. The result is
// startUpdater's.
bool handOverToUpdater(const std::function<void()>& closeMain, const QString& programFolder);

// Runs checkVersion in the background, one visit at a time, and keeps the update-available flag,
// which once set stays set for the life of the object.
class VersionCheck : public QObject {
    Q_OBJECT
public:
    explicit VersionCheck(QObject* parent = nullptr);
    // Cancels a running visit and waits for its thread.
    ~VersionCheck() override;
    VersionCheck(const VersionCheck&) = delete;
    VersionCheck& operator=(const VersionCheck&) = delete;

    // Starts a visit and returns at once; false, and nothing starts, while one runs. finished
    // comes later through the event loop, never from inside start.
    bool start(const VersionCheckSetup& setup);
    bool isRunning() const { return running_; }
    // Ends a running visit early; it finishes as failed.
    void cancel();

    bool updateAvailable() const { return updateAvailable_; }
    const std::optional<VersionCheckResult>& lastResult() const { return lastResult_; }

signals:
    void applicationStatus(const QString& text);
    void finished(const holdfolio::VersionCheckResult& result);
    // Emitted once, when a visit first finds a newer release.
    void updateAvailableChanged(bool available);

private:
    struct Worker;
    void onFinished(const VersionCheckResult& result);

    std::unique_ptr<QThread> thread_;
    std::shared_ptr<Worker> worker_;
    bool running_ = false;
    bool updateAvailable_ = false;
    std::optional<VersionCheckResult> lastResult_;
};

} // namespace holdfolio
