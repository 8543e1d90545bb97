#include "app/ui/Help.h"

#include "common/Paths.h"

#include <QDir>

namespace holdfolio {

QString helpFolder() {
    return QDir(programFolder()).filePath(QStringLiteral("help"));
}

QUrl helpPage(const QString& page) {
    return QUrl::fromLocalFile(QDir(helpFolder()).filePath(page));
}

} // namespace holdfolio
