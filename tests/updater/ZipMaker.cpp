/*
 * Writes a zip archive through libzip: each entry is added in order, as a folder entry or as a
 * file whose bytes come straight from the entry's buffer. Each entry then gets Unix mode bits in
 * its external attributes, which is what marks a link (its data being the target), a folder or an
 * executable file. Any refused add discards the whole archive, and the file on disk appears only
 * when zip_close succeeds.
 */
#include "ZipMaker.h"

#include <QFile>
#include <sys/stat.h>
#include <zip.h>

namespace holdfolio::test {

bool makeZip(const QString& path, const QList<ZipEntry>& entries) {
    int error = 0;
    // ZIP_TRUNCATE replaces an archive already at path rather than adding to it.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr) {
        return false;
    }
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index = -1;
        if (e.kind == ZipEntry::Kind::Folder) {
            index = zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip copies the bytes only at zip_close; the entries outlive it.
            zip_source_t* source = zip_source_buffer(z, e.data.constData(),
                                                     static_cast<zip_uint64_t>(e.data.size()), 0);
            index = zip_file_add(z, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
            }
        }
        if (index < 0) {
            zip_discard(z);
            return false;
        }
        // For example, a plain file gets S_IFREG | 0755, which lands in the upper 16 bits of the
        // attributes.
        const mode_t mode = e.kind == ZipEntry::Kind::Link     ? S_IFLNK | 0777
                            : e.kind == ZipEntry::Kind::Folder ? S_IFDIR | 0755
                                                               : S_IFREG | 0755;
        zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(mode) << 16);
    }
    return zip_close(z) == 0;
}

} // namespace holdfolio::test
