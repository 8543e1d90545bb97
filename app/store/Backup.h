// Copies of an account's database: a backup to a file the user picks, a restore from one, and
// the automatic backups kept in the account's "backups" folder. Every copy is written under a
// scratch name and renamed when whole, so no half-written file is ever left under its name.
#pragma once

#include "app/store/Database.h"
#include "app/store/Passwords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace holdfolio {

inline constexpr const char* kBeforeRestoreFile = "holdfolio.mdb.before-restore";
inline constexpr int kDefaultAutomaticBackups = 10;

// A consistent copy of the open account database to target, with the account's own password.
// A target that cannot be written throws StoreError and leaves no file behind.
void backupAccount(Database& db, const QString& target);

// The message refusing source as a restore: empty when it is an account database of this
// program (a file the password source opens when it has a password).
QString restoreRefusal(const QString& source, const PasswordSource& password);

// Checks source as restoreRefusal does (throwing StoreError with its message), then puts a copy
// of it in place of the account's database, keeping the current file beside it as
// kBeforeRestoreFile until the next restore. The account must not be open.
void restoreAccount(const QString& accountPath, const QString& source,
                    const PasswordSource& password);

// The automatic backups of the account, newest first.
QStringList automaticBackups(const QString& accountPath);

// At the opening of an account: when its file changed since the newest automatic backup,
// copies it to "<account>/backups/holdfolio-YYYYMMDD-HHMMSS.mdb" (the time of `now`) and keeps
// the newest `keep` copies (0: none taken, none removed). Returns the file written, empty when
// none was.
QString makeAutomaticBackup(Database& db, const QString& accountPath, int keep,
                            const QDateTime& now = QDateTime::currentDateTime());

} // namespace holdfolio
