// Unpacking the program files of a release archive (zip, through libzip) into a staging folder.
//
// Every entry of the archive is checked before anything is written, and one unsafe entry refuses
// the whole archive: a name that is absolute or has a ".." part, or an entry that is a link.
// The program files are the entries at the archive's top level whose names match one of the
// patterns ("holdfolio", "*.exe"); other entries (a readme, folders) are left in the archive.
#pragma once

#include <QString>
#include <QStringList>

namespace holdfolio {

// Checks every entry, then writes each program file whole into stagingFolder (which must exist)
// with the permissions of a program (rwxr-xr-x), flushed to disk, and returns their names.
// Throws UpdateError when the archive cannot be read, holds an unsafe entry or no program file;
// files written before a failure stay in the staging folder for the caller to discard.
QStringList unpackProgramFiles(const QString& archivePath, const QString& stagingFolder,
                               const QStringList& patterns);

} // namespace holdfolio
