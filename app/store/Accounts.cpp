#include "app/store/Accounts.h"

#include "app/store/Integrity.h"
#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "common/DateText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace holdfolio {
namespace {

const QString kDbFile = QStringLiteral("holdfolio.mdb");
const QString kTempFile = QStringLiteral("temp.mdb");
// The database is built under this name and renamed into place when whole, so a crash part way
// leaves no file that would open as an account.
const QString kBuildingFile = QStringLiteral("holdfolio.mdb.new");
// The engine's side files of a database, named after it.
const QStringList kJournalSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")};

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

bool isWritable(const QString& path) {
    return access(nativePath(path).constData(), W_OK) == 0;
}

// Files an interrupted creation or a stopped program leaves in an account folder, which hold
// nothing of the user's: a folder holding only these may be used again.
bool isScratchFile(const QString& fileName) {
    for (const QString& base : {kDbFile, kBuildingFile})
        for (const QString& suffix : kJournalSuffixes)
            if (fileName == base + suffix)
                return true;
    return fileName == kBuildingFile;
}

// Creation and deletion take the accounts root exclusively, one at a time across programs, so
// that two of them never work on one name at once. The kernel drops the lock with the process.
class RootLock {
public:
    explicit RootLock(const QString& root)
        : fd_(::open(nativePath(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0)
            return;
        int rc;
        do
            rc = flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RootLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RootLock(const RootLock&) = delete;
    RootLock& operator=(const RootLock&) = delete;
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Holds an account file the way the engine's own lock does (a write lock over the range of
// its shared locks, just past the first gigabyte), so that no connection can open it while
// this is held, and fails while one has it open. An open file description lock, unlike the
// engine's per-process lock, also meets the connections of this very process.
class AccountFileLock {
public:
    explicit AccountFileLock(const QString& file) {
        const QByteArray path = nativePath(file);
        short type = F_WRLCK;
        fd_ = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            // Write-protected: a read lock still keeps every writer out.
            type = F_RDLCK;
            fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        }
        if (fd_ < 0) {
            if (errno == ENOENT)
                return;
            throw StoreError(QStringLiteral("Could not open %1: %2")
                                 .arg(QDir::toNativeSeparators(file),
                                      QString::fromLocal8Bit(std::strerror(errno))));
        }
        constexpr off_t kPendingByte = 0x40000000;
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = kPendingByte + 2;
        lock.l_len = 510;
        if (fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
            ::close(fd_);
            throw StoreError(StoreError::Kind::InUse,
                             QStringLiteral("The account is in use by another program"));
        }
    }
    ~AccountFileLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    AccountFileLock(const AccountFileLock&) = delete;
    AccountFileLock& operator=(const AccountFileLock&) = delete;

private:
    int fd_ = -1;
};

// Removes file when present; false with the reason when it stays.
bool removeFile(const QString& file, QString* reason) {
    if (::unlink(nativePath(file).constData()) == 0 || errno == ENOENT)
        return true;
    *reason = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(file),
                                            QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Adds the columns of the schema that the file's table lacks, in schema order. Columns the
// program does not know stay where they are, with their data.
void addMissingColumns(Database& db, const Table& table) {
    const QString name = QLatin1StringView(table.name);
    if (!db.hasTable(name))
        return;
    const QStringList present = db.columns(name);
    for (const Column& c : table.columns)
        if (!present.contains(QLatin1StringView(c.name), Qt::CaseInsensitive))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(name, c.definition()));
}

std::unique_ptr<Database> openAccountFile(const QString& accountPath, const QString& key,
                                          const ConnectOptions& options) {
    const QString file = accountDatabasePath(accountPath);
    Database::OpenMode mode = Database::OpenMode::Existing;
    if (options.readOnly && QFileInfo::exists(file) &&
        (!isWritable(file) || !isWritable(QFileInfo(file).absolutePath())))
        mode = Database::OpenMode::ReadOnly;
    auto db = Database::open(file, mode, key);
    if (options.checkFile) {
        QStringList problems;
        try {
            problems = quickCheckProblems(*db);
        } catch (const StoreError& e) {
            if (e.kind() == StoreError::Kind::InUse)
                throw;
            problems << e.text();
        }
        if (!problems.isEmpty())
            throw StoreError(damagedFileMessage(QDir::toNativeSeparators(file), problems.first()));
    }
    return db;
}

} // namespace

const QStringList& accountTypes() {
    static const QStringList types = {QStringLiteral("Personal"), QStringLiteral("College"),
                                      QStringLiteral("IRA "),     QStringLiteral("Retirement"),
                                      QStringLiteral("Trust"),    QStringLiteral("Other")};
    return types;
}

const QStringList& accountMethods() {
    static const QStringList methods = {QStringLiteral("Average Cost"), QStringLiteral("FIFO ")};
    return methods;
}

QString accountDatabasePath(const QString& accountPath) {
    const QDir dir(accountPath);
    const QStringList hits =
        dir.entryList({kDbFile}, QDir::Files | QDir::CaseSensitive | QDir::Hidden);
    if (!hits.isEmpty())
        return dir.filePath(hits.first());
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        if (f.compare(kDbFile, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return dir.filePath(kDbFile);
}

bool isAccountFolder(const QString& folder) {
    return QFileInfo(accountDatabasePath(folder)).isFile();
}

QStringList listAccounts(const QString& root) {
    QStringList out;
    const QDir dir(root);
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (isAccountFolder(dir.filePath(name)))
            out << name;
    return out;
}

std::optional<QString> accountFolder(const QString& root, const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(u'\\') || name.contains(QChar(0)) || name.size() > kAccountNameWidth)
        return std::nullopt;
    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    const QString folder = QDir::cleanPath(cleanRoot + u'/' + name);
    if (!folder.startsWith(cleanRoot + u'/') || QFileInfo(folder).fileName() != name)
        return std::nullopt;
    return folder;
}

bool isValidNewAccountName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'.') || name.front().isSpace() ||
        name.back().isSpace() || name.size() > kAccountNameWidth)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

QString createAccount(const QString& root, const NewAccount& account) {
    const auto refuse = [] { return StoreError(QLatin1StringView(kMsgCouldNotCreate)); };
    if (!isValidNewAccountName(account.name))
        throw refuse();
    const std::optional<QString> folder = accountFolder(root, account.name);
    if (!folder || !QDir().mkpath(root))
        throw refuse();
    const RootLock lock(root);
    if (!lock)
        throw refuse();
    // Names that differ only in letter case cannot be told apart by people, nor by a file
    // system that ignores case.
    for (const QString& entry : QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                     QDir::Hidden | QDir::System))
        if (entry != account.name && entry.compare(account.name, Qt::CaseInsensitive) == 0)
            throw refuse();
    const QString building = QDir(*folder).filePath(kBuildingFile);
    const QString journal = building + QStringLiteral("-journal");
    const QFileInfo existing(*folder);
    if (existing.exists() || existing.isSymLink()) {
        // A folder that an interrupted creation left (empty, or with its scratch files only)
        // is used again; anything else in it is the user's.
        if (!existing.isDir() || existing.isSymLink())
            throw refuse();
        const QStringList left = QDir(*folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                         QDir::Hidden | QDir::System);
        for (const QString& f : left)
            if (!isScratchFile(f))
                throw refuse();
        QString reason;
        for (const QString& f : left)
            if (!removeFile(QDir(*folder).filePath(f), &reason))
                throw refuse();
    } else if (!QDir().mkdir(*folder)) {
        throw refuse();
    }

    const QString target = QDir(*folder).filePath(kDbFile);
    try {
        {
            auto db = Database::open(building, Database::OpenMode::Create);
            DbTransaction tx(*db);
            schema::createSchema(*db);
            const double balance = account.startingBalance;
            // A new account holds no positions: its value is 0 whatever cash it starts with.
            insertRow(*db, schema::invest,
                      {{QStringLiteral("ACC_TYPE"), account.type},
                       {QStringLiteral("ACC_METHOD"), account.method},
                       {QStringLiteral("CATAGORY"), QStringLiteral("Info")},
                       {QStringLiteral("CASH_BAL"), balance},
                       {QStringLiteral("CURR_VALUE"), 0.0},
                       {QStringLiteral("DBVERSION"), QLatin1StringView(schema::kDbVersion)}});
            if (balance > 0)
                insertRow(*db, schema::invest,
                          {{QStringLiteral("SECURITY"), QStringLiteral("Cash Trans")},
                           {QStringLiteral("CATAGORY"), QStringLiteral("Deposit")},
                           {QStringLiteral("NET"), balance},
                           {QStringLiteral("NETD"), balance},
                           {QStringLiteral("XDATE"), nowToSecond()}});
            tx.commit();
        }
        if (!QFile::rename(building, target))
            throw refuse();
    } catch (const StoreError&) {
        QFile::remove(building);
        QFile::remove(journal);
        QDir().rmdir(*folder);
        throw refuse();
    }
    return *folder;
}

std::optional<double> parseStartingBalance(const QString& text, QString* reason) {
    static const QRegularExpression plain(
        QStringLiteral("^(?:(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d*))?|\\.(\\d+))$"));
    const QString typed = text.trimmed();
    const auto refuse = [&](const QString& why) -> std::optional<double> {
        *reason = why;
        return std::nullopt;
    };
    const QRegularExpressionMatch m = plain.match(typed);
    if (!m.hasMatch()) {
        if (typed.startsWith(u'-') && plain.match(typed.mid(1)).hasMatch())
            return refuse(QStringLiteral("a starting cash balance cannot be negative: ") + typed);
        return refuse(QStringLiteral("not an amount: ") + typed);
    }
    const QString whole = m.captured(1).remove(u',');
    const QString decimals = m.hasCaptured(3) ? m.captured(3) : m.captured(2);
    if (decimals.size() > 2)
        return refuse(QStringLiteral("at most two decimal places: ") + typed);
    if (whole.size() > 13)
        return refuse(QStringLiteral("too large an amount: ") + typed);
    bool ok = false;
    const double value = QLocale::c().toDouble(
        (whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' + decimals + u'0', &ok);
    if (!ok)
        return refuse(QStringLiteral("not an amount: ") + typed);
    return value;
}

std::unique_ptr<Database> connectAccount(const QString& accountPath, const QString& key) {
    return openAccountFile(accountPath, key, {});
}

Connection connectAccount(const QString& accountPath, const PasswordSource& password,
                          const ConnectOptions& options) {
    const QString name = QFileInfo(QDir::cleanPath(accountPath)).fileName();
    try {
        return {openAccountFile(accountPath, {}, options), false};
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::InUse)
            throw StoreError(StoreError::Kind::InUse, accountInUseMessage(name));
        if (e.kind() != StoreError::Kind::NotADatabase)
            throw;
        if (!password)
            throw StoreError(StoreError::Kind::NotADatabase, accountLockedMessage(name));
    }
    const std::optional<QString> given = password(name);
    if (!given)
        throw StoreError(StoreError::Kind::NotADatabase, accountLockedMessage(name));
    try {
        return {openAccountFile(accountPath, passwordAsTyped(*given), options), true};
    } catch (const StoreError& e) {
        // The engine says only that the file is no database.
        if (e.kind() != StoreError::Kind::NotADatabase)
            throw;
        throw StoreError(StoreError::Kind::NotADatabase, accountWrongPasswordMessage(name));
    }
}

QString accountInUseMessage(const QString& accountName) {
    return QStringLiteral("The account \"%1\" is in use by another program. Close it there and "
                          "select the account again.")
        .arg(accountName);
}

QString accountLockedMessage(const QString& accountName) {
    return QStringLiteral("The account \"%1\" could not be opened: its file is protected by a "
                          "password or is not an account database.")
        .arg(accountName);
}

QString accountWrongPasswordMessage(const QString& accountName) {
    return QStringLiteral("The account \"%1\" was not opened: the password is not right, or its "
                          "file is not an account database.")
        .arg(accountName);
}

QString accountFileGoneMessage(const QString& accountName) {
    return QStringLiteral("The file of the account \"%1\" was deleted or moved by another "
                          "program. The account is closed; changes made from now on would be "
                          "lost.")
        .arg(accountName);
}

AccountFacts readAccountFacts(Database& db) {
    AccountFacts f;
    Statement& s = db.cached(
        QStringLiteral("SELECT ACC_TYPE, ACC_METHOD, CASH_BAL, CURR_VALUE, DBVERSION FROM invest "
                       "WHERE CATAGORY = 'Info'"));
    if (s.next()) {
        f.type = s.text(0);
        f.method = s.text(1);
        f.cashBalance = s.number(2);
        f.currentValue = s.number(3);
        f.version = s.text(4);
    }
    s.reset();
    const QFileInfo fi(db.path());
    if (fi.exists())
        f.fileDate = fi.lastModified();
    return f;
}

bool syncToDisk(const QString& path) {
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void replaceAccountDatabase(const QString& accountPath, const QString& replacement,
                            const QString& keepAs) {
    const QString file = accountDatabasePath(accountPath);
    const QString journal = file + kJournalSuffixes.first();
    const AccountFileLock held(file);
    const auto fail = [&](const QString& what) {
        throw StoreError(QStringLiteral("Could not %1: %2")
                             .arg(what, QString::fromLocal8Bit(std::strerror(errno))));
    };
    if (!syncToDisk(replacement))
        fail(QStringLiteral("write %1").arg(QDir::toNativeSeparators(replacement)));
    if (!keepAs.isEmpty() && QFileInfo::exists(file)) {
        QString reason;
        if (!removeFile(keepAs, &reason) || !removeFile(keepAs + kJournalSuffixes.first(), &reason))
            throw StoreError(QStringLiteral("Could not remove %1").arg(reason));
        // A second name for the current file: it stays whole under one name or the other.
        if (::link(nativePath(file).constData(), nativePath(keepAs).constData()) != 0)
            fail(QStringLiteral("keep %1").arg(QDir::toNativeSeparators(keepAs)));
    }
    // A journal left beside the file would be played back into the new one at its next open.
    if (QFileInfo::exists(journal)) {
        const bool moved =
            keepAs.isEmpty()
                ? ::unlink(nativePath(journal).constData()) == 0
                : ::rename(nativePath(journal).constData(),
                           nativePath(keepAs + kJournalSuffixes.first()).constData()) == 0;
        if (!moved)
            fail(QStringLiteral("move %1").arg(QDir::toNativeSeparators(journal)));
    }
    if (::rename(nativePath(replacement).constData(), nativePath(file).constData()) != 0)
        fail(QStringLiteral("replace %1").arg(QDir::toNativeSeparators(file)));
    syncToDisk(QFileInfo(file).absolutePath());
}

void copySymbolsToTransactions(Database& db, const QString& security) {
    DbTransaction tx(db);
    Statement rows =
        db.prepare(security.isEmpty() ? QStringLiteral("SELECT SECURITY, SYMBOL FROM UpdateV")
                                      : QStringLiteral("SELECT SECURITY, SYMBOL FROM UpdateV"
                                                       " WHERE SECURITY = ?"));
    if (!security.isEmpty())
        rows.bind(1, security);
    // Rows that hold the symbol already are left alone, so that only a real change is announced.
    Statement& update = db.cached(
        QStringLiteral("UPDATE invest SET SYMBOL = ?1 WHERE SECURITY = ?2 AND SYMBOL IS NOT ?1"));
    int changed = 0;
    while (rows.next()) {
        update.reset();
        update.bind(1, schema::fitToColumn(schema::invest, u"SYMBOL", rows.value(1)));
        update.bind(2, rows.value(0));
        changed += update.run();
    }
    if (changed > 0)
        db.noteChange(DataChange::Transactions);
    tx.commit();
}

bool convertAccount(Database& db) {
    if (db.hasColumn(QStringLiteral("invest"), QStringLiteral("SYMBOL")))
        return false;
    // The earlier layout lacks SYMBOL and REC_TIME_TEMP of invest and the wash-sale columns of
    // FIFO, all last in their tables: adding them gives the defined order and keeps every row
    // (ROWID included), and whatever else a later version or the user put into the file.
    DbTransaction tx(db);
    addMissingColumns(db, schema::invest);
    addMissingColumns(db, schema::FIFO);
    schema::createIndexes(db);
    copySymbolsToTransactions(db);
    // The transactions' table was made anew; the cards and firms are as they were.
    db.noteChange(DataChange::Transactions);
    tx.commit();
    return true;
}

QString convertAccountsCommand(const QString& iniPath, Database* db) {
    // The recorded version is the text after the first "=" of the section's first line.
    QString recorded;
    QFile file(iniPath);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        bool inSection = false;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.startsWith(u'[')) {
                if (inSection)
                    break;
                inSection = line.compare(u"[dbVersion]", Qt::CaseInsensitive) == 0;
                continue;
            }
            if (inSection && !line.isEmpty()) {
                const qsizetype eq = line.indexOf(u'=');
                recorded = eq >= 0 ? line.mid(eq + 1) : QString();
                break;
            }
        }
    }
    const QString current = QLatin1StringView(schema::kDbVersion);
    if (recorded.compare(current) < 0) {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("dbVersion/ver"), current);
        ini.sync();
        if (db && convertAccount(*db))
            return QLatin1StringView(kMsgConversionDone);
        return {};
    }
    return QStringLiteral("The current database version ") + recorded + QStringLiteral(" ") +
           QStringLiteral("is up to date");
}

QString dataConnectionTest() {
    try {
        auto db = Database::open(QStringLiteral(":memory:"), Database::OpenMode::Any);
        Statement s = db->prepare(QStringLiteral("PRAGMA cipher_version"));
        QString cipher = s.next() ? s.text(0) : QString();
        QString version = QStringLiteral("SQLite ") + Database::engineVersion();
        if (!cipher.isEmpty())
            version = QStringLiteral("SQLCipher ") + cipher + QStringLiteral(", ") + version;
        return QStringLiteral("3.6 ") + version + QStringLiteral(" installed");
    } catch (...) {
        return QStringLiteral("3.6 Not Installed");
    }
}

QString deleteAccountQuestion(const QString& accountPath) {
    return QStringLiteral("Delete Account ") + QDir::toNativeSeparators(accountPath) +
           QStringLiteral("?");
}

void deleteAccount(const QString& accountPath, const QString& sideFolder) {
    const QDir dir(accountPath);
    const RootLock lock(QFileInfo(QDir::cleanPath(accountPath)).absolutePath());
    const QString database = accountDatabasePath(accountPath);
    QString reason;
    {
        // The file goes while it is still locked: a program that tries to open it in the
        // meantime is refused, and after it finds no account.
        const AccountFileLock held(database);
        if (!removeFile(database, &reason))
            throw StoreError(QStringLiteral("Could not delete the account: ") + reason);
    }
    QStringList left;
    QStringList files;
    for (const QString& base : {QFileInfo(database).fileName(), kDbFile, kBuildingFile})
        for (const QString& suffix : kJournalSuffixes)
            files << base + suffix;
    // The copies kept by a restore and by the automatic backups, and the scratch files of a
    // password change or a restore that was interrupted, go with the account.
    for (const QString& base :
         {QStringLiteral("holdfolio.mdb.before-restore"), QStringLiteral("holdfolio.mdb.rekey"),
          QStringLiteral("holdfolio.mdb.restoring")})
        files << base << base + kJournalSuffixes.first();
    const QDir backups(dir.filePath(QStringLiteral("backups")));
    for (const QString& f : backups.entryList({QStringLiteral("holdfolio-*.mdb*")}, QDir::Files))
        files << QStringLiteral("backups/") + f;
    files << kBuildingFile << kTempFile << QStringLiteral("quotes.txt")
          << QStringLiteral("indices.txt") << QStringLiteral("profile.txt");
    files.removeDuplicates();
    for (const QString& f : files)
        if (!removeFile(dir.filePath(f), &reason))
            left << reason;
    const QString name = QFileInfo(accountPath).fileName();
    if (!name.isEmpty() && !sideFolder.isEmpty() &&
        !removeFile(QDir(sideFolder).filePath(name + QStringLiteral("_holdfol.mdb")), &reason))
        left << reason;
    QDir().rmdir(backups.path());
    QDir().rmdir(accountPath); // only when nothing else is left in it
    if (!left.isEmpty())
        throw StoreError(QStringLiteral("The account was deleted, but these files could not be "
                                        "removed: ") +
                         left.join(QStringLiteral(", ")));
}

bool closeAccountDatabase(std::unique_ptr<Database> db) {
    if (!db)
        return true;
    const QString path = db->path();
    const QString temp = QFileInfo(path).dir().filePath(kTempFile);
    QFile::remove(temp);
    QFile::copy(path, temp); // the previous file, kept until the next compaction
    bool ok = true;
    try {
        // VACUUM is atomic: on failure the file is left as it was.
        db->exec(QStringLiteral("VACUUM"));
    } catch (const StoreError&) {
        ok = false;
    }
    db.reset();
    return ok;
}

} // namespace holdfolio
