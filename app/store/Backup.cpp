#include "app/store/Backup.h"

#include "app/store/AccountPassword.h"
#include "app/store/Accounts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace holdfolio {
namespace {

const QString kScratchSuffix = QStringLiteral(".part");
const QString kRestoringFile = QStringLiteral("holdfolio.mdb.restoring");
const QString kBackupsFolder = QStringLiteral("backups");

QString notAnAccountMessage(const QString& source) {
    return QStringLiteral("%1 is not a Holdfolio account database; the account was not changed.")
        .arg(QDir::toNativeSeparators(source));
}

// The source opened for reading, with its password asked when it needs one; null with the
// refusal set when it is no account database of this program.
std::unique_ptr<Database> openRestoreSource(const QString& source, const PasswordSource& password,
                                            QString* refusal) {
    const QFileInfo info(source);
    if (!info.isFile()) {
        *refusal = QStringLiteral("%1 does not exist; the account was not changed.")
                       .arg(QDir::toNativeSeparators(source));
        return nullptr;
    }
    if (info.size() == 0) {
        *refusal = QStringLiteral("%1 is empty; the account was not changed.")
                       .arg(QDir::toNativeSeparators(source));
        return nullptr;
    }
    // ReadOnly opens only a file that has the account tables.
    try {
        return Database::open(source, Database::OpenMode::ReadOnly);
    } catch (const StoreError& e) {
        if (e.kind() != StoreError::Kind::NotADatabase)
            throw;
    }
    const std::optional<QString> given = password ? password(info.fileName()) : std::nullopt;
    if (given && !passwordAsTyped(*given).isEmpty()) {
        try {
            return Database::open(source, Database::OpenMode::ReadOnly, passwordAsTyped(*given));
        } catch (const StoreError& e) {
            if (e.kind() != StoreError::Kind::NotADatabase)
                throw;
        }
    }
    *refusal = notAnAccountMessage(source);
    return nullptr;
}

} // namespace

void backupAccount(Database& db, const QString& target) {
    const QString scratch = target + kScratchSuffix;
    exportDatabase(db, scratch);
    // Replaces a file of that name in one step: the old copy stays whole until the new one is.
    if (::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(target).constData()) !=
        0) {
        QFile::remove(scratch);
        throw StoreError(
            QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(target)));
    }
    syncToDisk(QFileInfo(target).absolutePath());
}

QString restoreRefusal(const QString& source, const PasswordSource& password) {
    QString refusal;
    openRestoreSource(source, password, &refusal);
    return refusal;
}

void restoreAccount(const QString& accountPath, const QString& source,
                    const PasswordSource& password) {
    QString refusal;
    std::unique_ptr<Database> from = openRestoreSource(source, password, &refusal);
    if (!from)
        throw StoreError(StoreError::Kind::NotADatabase, refusal);
    const QString scratch =
        QFileInfo(accountDatabasePath(accountPath)).absolutePath() + u'/' + kRestoringFile;
    // A byte copy, taken while the check's connection keeps every writer out, so the file put
    // in place is the one that was checked.
    QFile::remove(scratch);
    if (!QFile::copy(source, scratch) || !syncToDisk(scratch)) {
        QFile::remove(scratch);
        throw StoreError(QStringLiteral("Could not copy %1 into the account")
                             .arg(QDir::toNativeSeparators(source)));
    }
    from.reset();
    try {
        replaceAccountDatabase(accountPath, scratch,
                               QDir(accountPath).filePath(QLatin1StringView(kBeforeRestoreFile)));
    } catch (const StoreError&) {
        QFile::remove(scratch);
        throw;
    }
}

QStringList automaticBackups(const QString& accountPath) {
    const QDir dir(QDir(accountPath).filePath(kBackupsFolder));
    // The names sort by their time.
    const QStringList names = dir.entryList({QStringLiteral("holdfolio-[0-9]*-[0-9]*.mdb")},
                                            QDir::Files, QDir::Name | QDir::Reversed);
    QStringList files;
    for (const QString& name : names)
        files << dir.filePath(name);
    return files;
}

QString makeAutomaticBackup(Database& db, const QString& accountPath, int keep,
                            const QDateTime& now) {
    if (keep <= 0)
        return {};
    const QStringList existing = automaticBackups(accountPath);
    // Each automatic backup carries the modification time of the file it copies: an equal time
    // means nothing was written since.
    struct stat current {};
    if (::stat(QFile::encodeName(db.path()).constData(), &current) != 0)
        return {};
    struct stat newest {};
    if (!existing.isEmpty() &&
        ::stat(QFile::encodeName(existing.first()).constData(), &newest) == 0 &&
        newest.st_mtim.tv_sec == current.st_mtim.tv_sec &&
        newest.st_mtim.tv_nsec == current.st_mtim.tv_nsec)
        return {};
    const QDir account(accountPath);
    if (!account.mkpath(kBackupsFolder))
        throw StoreError(QStringLiteral("Could not create %1")
                             .arg(QDir::toNativeSeparators(account.filePath(kBackupsFolder))));
    // A copy cut short (the program killed) left its scratch file. The account is held by this
    // connection alone, so no other copy of it is being written now.
    const QDir backups(account.filePath(kBackupsFolder));
    for (const QString& stale :
         backups.entryList({QStringLiteral("holdfolio-*.mdb") + kScratchSuffix}, QDir::Files))
        QFile::remove(backups.filePath(stale));
    QString target =
        account.filePath(kBackupsFolder + QStringLiteral("/holdfolio-") +
                         now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".mdb"));
    if (QFileInfo::exists(target))
        return {};
    backupAccount(db, target);
    const struct timespec times[2] = {current.st_atim, current.st_mtim};
    utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0);
    const QStringList all = automaticBackups(accountPath);
    for (qsizetype i = keep; i < all.size(); ++i)
        QFile::remove(all.at(i));
    return target;
}

} // namespace holdfolio
