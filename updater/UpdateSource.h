// Where an update comes from and where it goes: the update server, the proxy and the program
// file patterns as the main program's settings file holds them, the key the archive must be
// signed with, and the folders.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QSettings;

namespace holdfolio {

struct UpdateSource {
    QString serverUrl; // the update server's base address, without a closing "/"
    QString proxyHost; // empty: a direct connection
    std::optional<int> proxyPort;
    QStringList patterns; // names of the program files among the archive's entries
    QByteArray publicKey; // the maker's Ed25519 key the archive's signature must match
    QString dataFolder;   // where "update7.zip" is kept
    QString programFolder;
};

// The program files when the settings name none: this platform's and, as always, "*.exe".
QStringList defaultProgramPatterns();

// Reads "Proxy" and "Port" as the main program writes them (a port that is not a number leaves
// the client's own), and from the group "Update" "ServerUrl" (kMakerSite when none) and
// "Patterns". The system proxy is not consulted.
UpdateSource readUpdateSource(const QSettings& store);

QString archiveUrl(const UpdateSource& source);
QString signatureUrl(const UpdateSource& source);

} // namespace holdfolio
