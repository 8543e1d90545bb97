/*
 * Prints the built-in version and, when the only argument is --check, also asks the release site
 * for the newest version, through the proxy the settings file names; judgeVersion turns the answer
 * or the error into the outcome. Any other arguments give the usage text and kUsage.
 */
#include "cli/VersionCommand.h"

#include "app/settings/ProxySettings.h"
#include "app/settings/VersionCheck.h"
#include "common/Paths.h"

#include <QSettings>

namespace holdfolio::cli {

int runVersionCommand(const Context& ctx, QStringList args) {
    // Only a list holding exactly --check turns the check on; --check together with anything else
    // falls to the usage error below.
    const bool check = args == QStringList{QStringLiteral("--check")};
    if (!args.isEmpty() && !check) {
        ctx.err << "usage: holdfolio-cli version [--check]\n";
        return kUsage;
    }
    const QString own = QStringLiteral(HOLDFOLIO_VERSION_TEXT);
    ctx.out << "Version: " << own << '\n';
    if (!check) {
        return kDone;
    }

    const QSettings store(settingsFilePath(), QSettings::IniFormat);
    HttpClient client;
    applyProxySettings(store.value(QStringLiteral("Proxy")).toString(),
                       store.value(QStringLiteral("Port")).toString(), systemProxy())
        .applyTo(client, true);
    std::optional<QString> latest;
    QString error;
    try {
        // A transfer failure is kept as text instead of escaping, so judgeVersion can put it in
        // its status line.
        latest = fetchLatestVersion(client, versionSiteUrl(store));
    } catch (const HttpError& e) {
        error = e.text();
    }
    const VersionCheckResult result = judgeVersion(own, latest, error);
    // With no usable latest version there is nothing to compare, so the reason goes to stderr and
    // the command exits kStorage.
    if (result.state == VersionState::Failed || result.state == VersionState::Unknown) {
        ctx.err << result.statusLine << '\n';
        return kStorage;
    }
    ctx.out << "Latest Version: " << result.latestVersion << '\n'
            << "Update Available: " << (result.updateAvailable() ? "Yes" : "No") << '\n';
    return kDone;
}

} // namespace holdfolio::cli
