/*
 * Works out where the program's files live from the environment, Qt's standard locations and the
 * running application. The data and accounts folders come back as clean paths, and the settings
 * path is taken from QSettings itself.
 */
#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace holdfolio {

QString dataFolder() {
    const QString home = qEnvironmentVariable("HOLDFOLIO_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           u'/' + QLatin1StringView(kOrganization) + u'/' +
                           QLatin1StringView(kApplication));
}

QString accountsRoot(const QString& dataFolder) {
    return QDir::cleanPath(dataFolder + QStringLiteral("/Holdfolio Portfolio"));
}

QString programFolder() {
    // Without a QCoreApplication instance the executable's folder cannot be asked for, so the
    // working directory is returned instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString settingsFilePath() {
    // QSettings derives the user's INI path from the organisation and application names; the
    // object is only asked for its file name.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                             QLatin1StringView(kOrganization), QLatin1StringView(kApplication));
    return settings.fileName();
}

} // namespace holdfolio
