#include "app/store/Accounts.h"

#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "common/DateText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <sqlcipher/sqlite3.h>

namespace holdfolio {
namespace {

const QString kDbFile = QStringLiteral("holdfolio.mdb");
const QString kTempFile = QStringLiteral("temp.mdb");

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

QString createAccount(const QString& root, const NewAccount& account) {
    const auto refuse = [] { return StoreError(QLatin1StringView(kMsgCouldNotCreate)); };
    const std::optional<QString> folder = accountFolder(root, account.name);
    if (!folder)
        throw refuse();
    // The database is built under a scratch name and renamed into place when whole, so a crash
    // part way leaves no file that would open as an account.
    const QString building = QDir(*folder).filePath(QStringLiteral("holdfolio.mdb.new"));
    const QString journal = building + QStringLiteral("-journal");
    if (QFileInfo::exists(*folder)) {
        // A folder holding only what an interrupted creation left may be used again.
        const QStringList left =
            QDir(*folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (left.isEmpty())
            throw refuse();
        for (const QString& f : left)
            if (f != QFileInfo(building).fileName() && f != QFileInfo(journal).fileName())
                throw refuse();
        QFile::remove(building);
        QFile::remove(journal);
    } else if (!QDir().mkpath(root) || !QDir().mkdir(*folder)) {
        throw refuse();
    }

    const QString target = QDir(*folder).filePath(kDbFile);
    try {
        {
            auto db = Database::open(building, Database::OpenMode::Create);
            DbTransaction tx(*db);
            schema::createSchema(*db);
            const double balance = account.startingBalance;
            insertRow(*db, schema::invest,
                      {{QStringLiteral("ACC_TYPE"), account.type},
                       {QStringLiteral("ACC_METHOD"), account.method},
                       {QStringLiteral("CATAGORY"), QStringLiteral("Info")},
                       {QStringLiteral("CASH_BAL"), balance},
                       {QStringLiteral("CURR_VALUE"), balance},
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

std::unique_ptr<Database> connectAccount(const QString& accountPath, const QString& key) {
    return Database::open(accountDatabasePath(accountPath), Database::OpenMode::Existing, key);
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

void copySymbolsToTransactions(Database& db) {
    DbTransaction tx(db);
    Statement rows = db.prepare(QStringLiteral("SELECT SECURITY, SYMBOL FROM UpdateV"));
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
    DbTransaction tx(db);
    // The earlier layout lacks SYMBOL and REC_TIME_TEMP; rebuilding the table keeps the
    // columns in their defined order and every row (ROWID included).
    const QStringList present = db.columns(QStringLiteral("invest"));
    QStringList common;
    for (const Column& c : schema::invest.columns)
        if (present.contains(QLatin1StringView(c.name), Qt::CaseInsensitive))
            common << QLatin1StringView(c.name);
    db.exec(QStringLiteral("ALTER TABLE invest RENAME TO invest_old"));
    db.exec(schema::invest.createSql());
    db.exec(QStringLiteral("INSERT INTO invest (ROWID, %1) SELECT ROWID, %1 FROM invest_old")
                .arg(common.join(u", ")));
    db.exec(QStringLiteral("DROP TABLE invest_old"));
    schema::createIndexes(db);
    const QStringList fifo = db.columns(QStringLiteral("FIFO"));
    for (const char* c : {"WASHBASIS", "WASHGL", "WASHPERCENT"})
        if (!fifo.contains(QLatin1StringView(c), Qt::CaseInsensitive))
            db.exec(
                QStringLiteral("ALTER TABLE FIFO ADD COLUMN %1 Numeric").arg(QLatin1StringView(c)));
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
                const int eq = line.indexOf(u'=');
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
    QFile::remove(accountDatabasePath(accountPath));
    for (const char* f : {"quotes.txt", "indices.txt", "profile.txt", "temp.mdb"})
        QFile::remove(dir.filePath(QLatin1StringView(f)));
    const QString name = QFileInfo(accountPath).fileName();
    if (!name.isEmpty() && !sideFolder.isEmpty())
        QFile::remove(QDir(sideFolder).filePath(name + QStringLiteral("_holdfol.mdb")));
    QDir().rmdir(accountPath); // only when nothing else is left in it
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
