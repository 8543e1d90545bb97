/*
 * Unpacks an update's program files from a zip archive into a staging folder, using libzip.
 * unpackProgramFiles opens the archive read-only with consistency checks. checkedProgramFiles then
 * walks every entry and throws UpdateError for an empty, absolute, "..", or Unix-link name before
 * any file is written, and it keeps only top-level entries that match one of the wildcard
 * patterns. Each kept entry is copied in chunks to a same-named file, flushed, fsynced and given
 * 0755 permissions. Every error message ends with " Nothing was installed."
 */
#include "updater/Archive.h"

#include "updater/UpdateError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace holdfolio {

namespace {

// 64 KiB, that is 65536 bytes, is both the buffer size and the most each zip_fread asks for.
constexpr qint64 kChunk = qint64{64} * 1024;

const QString kNothingInstalled = QStringLiteral(" Nothing was installed.");

// zip_discard frees the handle without writing anything back to the archive.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

UpdateError archiveError(const QString& archivePath, const QString& why) {
    return UpdateError(QStringLiteral("The update archive %1 cannot be read: %2.")
                           .arg(QDir::toNativeSeparators(archivePath), why) +
                       kNothingInstalled);
}

// ZIP_CHECKCONS makes libzip check the archive's consistency when opening it. The numeric error is
// turned into text through a zip_error_t, which is then freed.
Zip openArchive(const QString& archivePath) {
    int error = 0;
    zip_t* z =
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (z == nullptr) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw archiveError(archivePath, why);
    }
    return Zip(z);
}

// For Unix-made entries, the upper 16 bits of the external attributes carry st_mode. For example,
// 0xA1FF0000 >> 16 is 0xA1FF, whose S_IFLNK bits mark a link. Entries whose attributes can't be
// read, or that come from another system, count as not links.
bool isLink(zip_t* z, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) != 0) {
        return false;
    }
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// Each pattern is a wildcard turned into a fully anchored regex, rebuilt on every call. An empty
// list matches nothing.
bool matchesAny(const QString& name, const QStringList& patterns) {
    for (const QString& pattern : patterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        if (re.match(name).hasMatch()) {
            return true;
        }
    }
    return false;
}

// The archive index used to open the entry, plus its decoded name, which also becomes the output
// file name.
struct Entry {
    zip_uint64_t index;
    QString name;
};

// Checks every entry; the program files among them.
QList<Entry> checkedProgramFiles(zip_t* z, const QString& archivePath,
                                 const QStringList& patterns) {
    // A negative count means libzip could not read the directory.
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0) {
        throw archiveError(archivePath, QStringLiteral("no table of contents"));
    }
    QList<Entry> programs;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(z, i, ZIP_FL_ENC_GUESS);
        if (raw == nullptr) {
            throw archiveError(archivePath, QString::fromLocal8Bit(zip_strerror(z)));
        }
        const QString name = QString::fromUtf8(raw);
        if (name.isEmpty()) {
            throw UpdateError(QStringLiteral("The update archive holds an entry without a name.") +
                              kNothingInstalled);
        }
        if (name.startsWith(u'/')) {
            throw UpdateError(
                QStringLiteral("The update archive holds an entry with an absolute name: %1.")
                    .arg(name) +
                kNothingInstalled);
        }
        // Only whole ".." components are rejected: "a/../b" fails, while "a..b" passes.
        if (name.split(u'/').contains(QStringLiteral(".."))) {
            throw UpdateError(
                QStringLiteral("The update archive holds an entry that leads out of its folder: "
                               "%1.")
                    .arg(name) +
                kNothingInstalled);
        }
        if (isLink(z, i)) {
            throw UpdateError(QStringLiteral("The update archive holds a link: %1.").arg(name) +
                              kNothingInstalled);
        }
        // Only names without a slash are kept, so "bin/tool" is never unpacked even if it matches.
        // Other valid entries are checked but otherwise ignored.
        if (!name.contains(u'/') && matchesAny(name, patterns)) {
            programs.append({i, name});
        }
    }
    if (programs.isEmpty()) {
        throw UpdateError(QStringLiteral("The update archive holds no program files.") +
                          kNothingInstalled);
    }
    return programs;
}

void unpackEntry(zip_t* z, const Entry& entry, const QString& archivePath, const QString& path) {
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(z, entry.index, 0));
    if (!in) {
        throw archiveError(archivePath, entry.name + QStringLiteral(": ") +
                                            QString::fromLocal8Bit(zip_strerror(z)));
    }
    QFile out(path);
    // Truncate replaces any file already staged under the same name.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw UpdateError(QStringLiteral("Cannot write %1: %2.")
                              .arg(QDir::toNativeSeparators(path), out.errorString()) +
                          kNothingInstalled);
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        // A damaged entry fails here, its checksum compared when its end is read.
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), kChunk);
        if (n < 0) {
            throw archiveError(archivePath,
                               entry.name + QStringLiteral(": ") +
                                   QString::fromLocal8Bit(zip_file_strerror(in.get())));
        }
        if (n == 0) {
            break;
        }
        // A short write is treated like a failed one.
        if (out.write(buffer.constData(), n) != n) {
            throw UpdateError(QStringLiteral("Cannot write %1: %2.")
                                  .arg(QDir::toNativeSeparators(path), out.errorString()) +
                              kNothingInstalled);
        }
    }
    // flush empties Qt's buffer, and fsync then forces the bytes to disk before success is
    // assumed.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        throw UpdateError(
            QStringLiteral("Cannot write %1 to disk.").arg(QDir::toNativeSeparators(path)) +
            kNothingInstalled);
    }
    // Sets 0755, so the staged program can be executed. The result is not checked.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

} // namespace

// Names come back in archive order. The archive handle lives for the whole call and is discarded
// when it returns or throws.
QStringList unpackProgramFiles(const QString& archivePath, const QString& stagingFolder,
                               const QStringList& patterns) {
    const Zip z = openArchive(archivePath);
    const QList<Entry> programs = checkedProgramFiles(z.get(), archivePath, patterns);
    QStringList names;
    for (const Entry& e : programs) {
        unpackEntry(z.get(), e, archivePath, QDir(stagingFolder).filePath(e.name));
        names.append(e.name);
    }
    return names;
}

} // namespace holdfolio
