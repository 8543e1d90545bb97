// Zip archives for the updater tests, made with libzip: plain files, folders and links, under any
// name an archive can carry (also "../x" and "/etc/x").
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace holdfolio::test {

struct ZipEntry {
    enum class Kind { File, Folder, Link };
    QString name;
    QByteArray data; // a link's target
    Kind kind = Kind::File;
};

// Writes the archive; false when libzip refuses.
bool makeZip(const QString& path, const QList<ZipEntry>& entries);

} // namespace holdfolio::test
