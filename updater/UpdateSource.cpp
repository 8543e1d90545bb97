/*
 * Builds an UpdateSource from the main program's settings, filling in defaults where a value is
 * missing or unusable, and derives the archive's and the signature's addresses from the server
 * URL.
 */
#include "updater/UpdateSource.h"

#include "common/Paths.h"

#include <QSettings>

namespace holdfolio {

QStringList defaultProgramPatterns() {
    return {QStringLiteral("holdfolio"), QStringLiteral("holdfolio-cli"),
            QStringLiteral("holdupdate"), QStringLiteral("*.exe")};
}

UpdateSource readUpdateSource(const QSettings& store) {
    UpdateSource s;
    s.proxyHost = store.value(QStringLiteral("Proxy")).toString().trimmed();
    const QString port = store.value(QStringLiteral("Port")).toString().trimmed();
    bool ok = false;
    const int number = port.toInt(&ok);
    // Only 1 to 65535 is accepted: "0", "70000" or "abc" leaves proxyPort empty.
    if (ok && number > 0 && number <= 65535) {
        s.proxyPort = number;
    }
    s.serverUrl = store.value(QStringLiteral("Update/ServerUrl")).toString().trimmed();
    if (s.serverUrl.isEmpty()) {
        s.serverUrl = QLatin1StringView(kMakerSite);
    }
    // Every trailing slash is removed, so a value ending in "//" loses both and archiveUrl joins
    // with a single slash.
    while (s.serverUrl.endsWith(u'/')) {
        s.serverUrl.chop(1);
    }
    s.patterns = store.value(QStringLiteral("Update/Patterns")).toStringList();
    // Empty entries are dropped first, so a list holding only empty strings also falls back to the
    // defaults.
    s.patterns.removeAll(QString());
    if (s.patterns.isEmpty()) {
        s.patterns = defaultProgramPatterns();
    }
    return s;
}

QString archiveUrl(const UpdateSource& source) {
    return source.serverUrl + QStringLiteral("/software/_updates/update7.zip");
}

QString signatureUrl(const UpdateSource& source) {
    // The signature lives beside the archive, at its address plus ".sig".
    return archiveUrl(source) + QStringLiteral(".sig");
}

} // namespace holdfolio
