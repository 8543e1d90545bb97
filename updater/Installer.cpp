/*
 * Carries out the journaled install through POSIX calls. install checks the staged names and sorts
 * them into replaced and added, empties the backup folder and writes a forward journal;
 * moveForward then keeps each old file and renames each new one in, and removing the journal
 * commits. On a failure the journal is rewritten as back before rollBack runs, so a kill during
 * the undo is finished as an undo. moveForward and rollBack both skip work already done, so
 * recover can simply repeat the journal's direction after a kill.
 */
#include "updater/Installer.h"

#include "updater/UpdateError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace holdfolio {

namespace {

// The work folder sits inside the program folder, so staged files, backups and program files share
// one file system and rename can move between them.
const QString kWorkFolder = QStringLiteral(".holdupdate");
const QString kForward = QStringLiteral("forward");
const QString kBack = QStringLiteral("back");
// Both prefixes end in a space: the line "replace holdfolio" yields the name "holdfolio" once the
// 8-character prefix is cut off.
const QString kReplaced = QStringLiteral("replace ");
const QString kAdded = QStringLiteral("add ");

// Turns a path into the file system's local 8-bit encoding for the POSIX calls below.
QByteArray osPath(const QString& path) {
    return QFile::encodeName(path);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// lstat does not follow a link, so a link whose target is gone still counts as present.
bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(osPath(path).constData(), &st) == 0;
}

// Refuses a slash, "." and "..", so every name stays directly inside its folder. It is checked
// both on install's input and on every name read back from the journal.
bool plainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

// A rename, link or unlink lasts only once the folder itself is flushed. A folder that cannot be
// opened is passed over without an error.
void syncFolder(const QString& folder) {
    const int fd = ::open(osPath(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// rename replaces an existing target in one step, so the destination name holds either the old
// file or the new one at every moment.
void moveFile(const QString& from, const QString& to) {
    if (::rename(osPath(from).constData(), osPath(to).constData()) != 0) {
        throw UpdateError(
            QStringLiteral("Cannot move %1 to %2: %3.").arg(native(from), native(to), lastError()));
    }
}

} // namespace

// cleanPath drops a trailing slash, so "/opt/hf/" becomes "/opt/hf" and programPath joins with
// exactly one separator.
Installer::Installer(const QString& programFolder)
    : programFolder_(QDir::cleanPath(programFolder)) {}

QString Installer::workFolder() const {
    return QDir(programFolder_).filePath(kWorkFolder);
}

QString Installer::stagingFolder() const {
    return workFolder() + QStringLiteral("/new");
}

QString Installer::backupFolder() const {
    return workFolder() + QStringLiteral("/old");
}

QString Installer::journalPath() const {
    return workFolder() + QStringLiteral("/journal");
}

QString Installer::programPath(const QString& name) const {
    return programFolder_ + u'/' + name;
}

QString Installer::stagedPath(const QString& name) const {
    return stagingFolder() + u'/' + name;
}

QString Installer::backupPath(const QString& name) const {
    return backupFolder() + u'/' + name;
}

// The counter is post-incremented and never reset, so the first hook call receives 0 and later
// calls in recover keep counting from there.
void Installer::step() {
    const int step = step_++;
    if (hook_) {
        hook_(step);
    }
}

void Installer::prepareStaging() {
    // A journal left by an earlier run is finished and the work folder cleared before a fresh
    // staging folder is made.
    recover();
    if (!QDir().mkpath(stagingFolder())) {
        throw UpdateError(
            QStringLiteral("Cannot write into the program folder %1.").arg(native(programFolder_)));
    }
}

void Installer::install(const QStringList& files) {
    if (files.isEmpty()) {
        throw UpdateError(QStringLiteral("There are no program files to install."));
    }
    Journal journal;
    for (const QString& name : files) {
        // All names are checked before anything on disk changes, so a bad name throws with the
        // program folder untouched.
        if (!plainName(name) || !QFileInfo(stagedPath(name)).isFile()) {
            throw UpdateError(
                QStringLiteral("%1 is not among the unpacked program files.").arg(name));
        }
        (exists(programPath(name)) ? journal.replaced : journal.added).append(name);
    }
    // Stale backups must go because keepOld skips a name whose backup already exists, and would
    // otherwise keep an outdated file.
    QDir(backupFolder()).removeRecursively();
    if (!QDir().mkpath(backupFolder())) {
        throw UpdateError(
            QStringLiteral("Cannot write into the program folder %1.").arg(native(programFolder_)));
    }

    step();
    // The journal is on disk before the first change, so a kill from here on is always finished by
    // recover.
    writeJournal(journal);
    // Sets the direction to back and writes it before undoing anything, so a kill during the undo
    // is also recovered backwards. If the undo itself fails, the journal and work folder stay for
    // the next start to finish.
    const auto putBack = [&] {
        journal.forward = false;
        try {
            step();
            writeJournal(journal);
            rollBack(journal);
            step();
            removeJournal();
        } catch (const UpdateError& e) {
            throw UpdateError(
                e.text() +
                QStringLiteral(
                    " The update stopped half-way; the Holdfolio Update Center completes "
                    "or undoes it the next time it starts."));
        }
        clearWork();
    };
    try {
        moveForward(journal);
    } catch (const UpdateError& e) {
        putBack();
        throw UpdateError(e.text() + QStringLiteral(" The old program was kept."));
    } catch (...) {
        putBack();
        throw;
    }
    step();
    // Removing the journal is the commit: after it, recover treats the work folder as leftovers
    // only.
    removeJournal();
    clearWork();
}

Installer::Recovery Installer::recover() {
    // With no journal there is nothing half-done, so whatever remains in the work folder, such as
    // a staging folder, is removed.
    if (!exists(journalPath())) {
        clearWork();
        return Recovery::Nothing;
    }
    const Journal journal = readJournal();
    if (journal.forward) {
        moveForward(journal);
    } else {
        rollBack(journal);
    }
    step();
    removeJournal();
    clearWork();
    return journal.forward ? Recovery::Finished : Recovery::RolledBack;
}

void Installer::keepOld(const QString& name) {
    const QString from = programPath(name);
    const QString to = backupPath(name);
    // Skips a name whose backup already exists from an earlier attempt, and a name with no program
    // file to keep.
    if (exists(to) || !exists(from)) {
        return;
    }
    // A hard link shares the old file's data, so renaming the new file over the program name
    // leaves the backup whole.
    if (::link(osPath(from).constData(), osPath(to).constData()) == 0) {
        return;
    }
    // A file system without hard links: a copy keeps the old file as well.
    if (!QFile::copy(from, to)) {
        throw UpdateError(
            QStringLiteral("Cannot keep a copy of %1 in %2.").arg(native(from), native(to)));
    }
}

void Installer::moveForward(const Journal& journal) {
    // Made here as well because recover can call this without install having created the folder.
    QDir().mkpath(backupFolder());
    for (const QString& name : journal.replaced) {
        step();
        keepOld(name);
    }
    // Every backup is made and flushed before the first rename, so rollBack always finds each old
    // file it needs.
    syncFolder(backupFolder());
    for (const QStringList* list : {&journal.replaced, &journal.added}) {
        for (const QString& name : *list) {
            // Moves only names still staged, so a rerun after a kill skips the files already
            // renamed in.
            if (exists(stagedPath(name))) {
                step();
                moveFile(stagedPath(name), programPath(name));
            }
        }
    }
    syncFolder(programFolder_);
}

void Installer::rollBack(const Journal& journal) {
    for (const QString& name : journal.replaced) {
        // A missing backup means the old file was never kept, and therefore never replaced, so it
        // is left as it is.
        if (exists(backupPath(name))) {
            step();
            moveFile(backupPath(name), programPath(name));
        }
    }
    for (const QString& name : journal.added) {
        // Moved in when it is no longer staged.
        if (!exists(stagedPath(name)) && exists(programPath(name))) {
            step();
            if (::unlink(osPath(programPath(name)).constData()) != 0) {
                throw UpdateError(QStringLiteral("Cannot remove %1: %2.")
                                      .arg(native(programPath(name)), lastError()));
            }
        }
    }
    syncFolder(programFolder_);
}

void Installer::writeJournal(const Journal& journal) {
    // The journal is text, for example "forward", "replace holdfolio", "add new.exe", one entry
    // per line.
    QByteArray text = (journal.forward ? kForward : kBack).toUtf8() + '\n';
    for (const QString& name : journal.replaced) {
        text += (kReplaced + name).toUtf8() + '\n';
    }
    for (const QString& name : journal.added) {
        text += (kAdded + name).toUtf8() + '\n';
    }
    // Written beside and renamed over, so the journal is always one whole version or the other.
    const QString temporary = journalPath() + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        throw UpdateError(QStringLiteral("Cannot write %1.").arg(native(temporary)));
    }
    file.close();
    moveFile(temporary, journalPath());
    // Flushes the work folder so the rename into the journal's name survives a crash.
    syncFolder(workFolder());
}

Installer::Journal Installer::readJournal() const {
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly)) {
        throw UpdateError(QStringLiteral("Cannot read %1.").arg(native(journalPath())));
    }
    // SkipEmptyParts discards the empty piece after the final newline.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const auto damaged = [&] {
        return UpdateError(
            QStringLiteral("The install journal %1 is damaged.").arg(native(journalPath())));
    };
    // The first line must name the direction; any other start counts as damage, and nothing is
    // moved.
    if (lines.isEmpty() || (lines.first() != kForward && lines.first() != kBack)) {
        throw damaged();
    }
    Journal journal;
    journal.forward = lines.first() == kForward;
    for (const QString& line : lines.mid(1)) {
        QStringList* list = line.startsWith(kReplaced) ? &journal.replaced
                            : line.startsWith(kAdded)  ? &journal.added
                                                       : nullptr;
        const QString name =
            list == nullptr ? QString()
                            : line.mid((list == &journal.replaced ? kReplaced : kAdded).size());
        // A line with an unknown prefix or an unsafe name stops recovery instead of acting on a
        // wrong path.
        if (list == nullptr || !plainName(name)) {
            throw damaged();
        }
        list->append(name);
    }
    return journal;
}

void Installer::removeJournal() {
    // A journal that is already gone is accepted, so removing it twice does not fail.
    if (::unlink(osPath(journalPath()).constData()) != 0 && errno != ENOENT) {
        throw UpdateError(
            QStringLiteral("Cannot remove %1: %2.").arg(native(journalPath()), lastError()));
    }
    syncFolder(workFolder());
}

void Installer::clearWork() {
    // Runs only when no journal is left, so all it removes are leftovers; a failure here leaves
    // the program as it is.
    QDir(workFolder()).removeRecursively();
}

} // namespace holdfolio
