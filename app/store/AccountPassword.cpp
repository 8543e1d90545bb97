/*
 * Changes an account's password by rewriting its database. changeAccountPassword opens the
 * database with the old password. exportDatabase then copies its contents with sqlcipher_export
 * into a scratch file beside it, under the new key, and replaceAccountDatabase puts that file in
 * place of the database. On each failure, the scratch file and its journal are removed and the
 * error is passed on.
 */
#include "app/store/AccountPassword.h"

#include "app/store/Accounts.h"
#include "app/store/Passwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace holdfolio {
namespace {

// The rewritten file until it replaces the account's database.
const QString kRekeyFile = QStringLiteral("holdfolio.mdb.rekey");

void removeWithJournal(const QString& file) {
    QFile::remove(file);
    // The "-journal" file beside it is removed too, so a journal from an earlier attempt does not
    // sit next to a new file.
    QFile::remove(file + QStringLiteral("-journal"));
}

} // namespace

void exportDatabase(Database& db, const QString& target, const std::optional<QString>& key) {
    // Whatever an earlier attempt left is cleared first, because opening with NewOnly below fails
    // if the file exists.
    removeWithJournal(target);
    try {
        // The connection opened its own file without leave to create one, and an attached file
        // gets the same flags: an empty file is an empty database to the engine.
        QFile empty(target);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw StoreError(empty.errorString());
        empty.close();
        // Without KEY the attached file takes the connection's key; an empty one makes it plain.
        Statement attach = db.prepare(key ? QStringLiteral("ATTACH DATABASE ?1 AS export KEY ?2")
                                          : QStringLiteral("ATTACH DATABASE ?1 AS export"));
        attach.bind(1, target);
        if (key) {
            QByteArray k = key->toUtf8();
            attach.bindText(2, k);
            // The UTF-8 copy of the key is zeroed once it is bound.
            k.fill('\0');
        }
        attach.run();
    } catch (const StoreError& e) {
        removeWithJournal(target);
        throw StoreError(QStringLiteral("Could not write %1: %2")
                             .arg(QDir::toNativeSeparators(target), e.text()));
    }
    try {
        // FULL applies only to the attached export file, so its writes are synced.
        db.exec(QStringLiteral("PRAGMA export.synchronous=FULL"));
        Statement copy = db.prepare(QStringLiteral("SELECT sqlcipher_export('export')"));
        copy.next();
    } catch (const StoreError& e) {
        // The detach is attempted, but its own error is swallowed so that the export's error is
        // the one reported.
        try {
            db.exec(QStringLiteral("DETACH DATABASE export"));
        } catch (const StoreError&) {
        }
        removeWithJournal(target);
        throw StoreError(QStringLiteral("Could not write %1: %2")
                             .arg(QDir::toNativeSeparators(target), e.text()));
    }
    db.exec(QStringLiteral("DETACH DATABASE export"));
    // The file must be on disk before it can replace the account's database.
    if (!syncToDisk(target)) {
        removeWithJournal(target);
        throw StoreError(
            QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(target)));
    }
}

void changeAccountPassword(const QString& accountPath, const QString& oldPassword,
                           const QString& newPassword) {
    const QString file = accountDatabasePath(accountPath);
    std::unique_ptr<Database> db;
    try {
        db = Database::open(file, Database::OpenMode::Existing, passwordAsTyped(oldPassword));
    } catch (const StoreError& e) {
        // A NotADatabase error on opening with the old password is reported with the
        // wrong-password message.
        if (e.kind() == StoreError::Kind::NotADatabase)
            throw StoreError(StoreError::Kind::NotADatabase, QLatin1StringView(kMsgWrongPassword));
        throw;
    }
    // The scratch file goes in the database's own folder.
    const QString scratch = QFileInfo(file).absolutePath() + u'/' + kRekeyFile;
    exportDatabase(*db, scratch, passwordAsTyped(newPassword));
    // The connection is closed before its file is replaced.
    db.reset();
    try {
        replaceAccountDatabase(accountPath, scratch);
    } catch (const StoreError&) {
        removeWithJournal(scratch);
        throw;
    }
}

} // namespace holdfolio
