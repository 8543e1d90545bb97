#include "app/ui/Help.h"

#include "common/Paths.h"

#include <QDesktopServices>
#include <QDir>

namespace holdfolio {

QString helpFolder() {
    return QDir(programFolder()).filePath(QStringLiteral("help"));
}

QUrl helpPage(const QString& page) {
    return QUrl::fromLocalFile(QDir(helpFolder()).filePath(page));
}

void openHelpPage(const QString& page) {
    QDesktopServices::openUrl(helpPage(page));
}

} // namespace holdfolio
