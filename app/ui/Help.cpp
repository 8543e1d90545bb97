/*
 * Finds the help folder from the executable's folder and turns a page name into a local-file
 * address inside it.
 */
#include "app/ui/Help.h"

#include "common/Paths.h"

#include <QDir>

namespace holdfolio {

QString helpFolder() {
    const QDir program(programFolder());
    const QString installed = program.filePath(QStringLiteral("../share/holdfolio/help"));
    // The installed tree is used only when "help" beside the executable is absent and the tree
    // exists.
    if (!program.exists(QStringLiteral("help")) && QDir(installed).exists())
        return QDir::cleanPath(installed);
    return program.filePath(QStringLiteral("help"));
}

QUrl helpPage(const QString& page) {
    return QUrl::fromLocalFile(QDir(helpFolder()).filePath(page));
}

} // namespace holdfolio
