#include "app/store/Database.h"

#include "common/DateText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace holdfolio {
namespace {

QString engineText(sqlite3* db, int rc) {
    // Uses the connection's last message when there is a connection, and the generic text for rc
    // otherwise or when the connection gives none.
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
}

StoreError::Kind kindOf(int rc) {
    // Extended result codes, switched on in open, keep the primary code in the low eight bits, so
    // an extended busy or locked code still maps to InUse.
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return StoreError::Kind::InUse;
    if (primary == SQLITE_NOTADB)
        return StoreError::Kind::NotADatabase;
    return StoreError::Kind::Engine;
}

} // namespace

// ---- Statement ----

Statement::Statement(Database& db, const QString& sql) : db_(&db), sql_(sql) {
    const QByteArray text = sql.toUtf8();
    // The tail pointer is null, so any text after the first statement is never compiled.
    int rc = sqlite3_prepare_v2(db.db_, text.constData(), int(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        db.raise(rc, sql);
}

Statement::~Statement() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), sql_(std::move(other.sql_)), started_(other.started_),
      columns_(std::move(other.columns_)) {
    // The moved-from object gives up its handle, so only one destructor finalizes it.
    other.stmt_ = nullptr;
}

Statement& Statement::bind(int position, const QVariant& value) {
    int rc = SQLITE_OK;
    // An invalid QVariant and a null one of any type both bind NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, position, value.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Bool:
            // Bool binds as the integer 0 or 1.
            rc = sqlite3_bind_int64(stmt_, position, value.toLongLong());
            break;
        case QMetaType::QDateTime: {
            const QByteArray t = toStoredDate(value.toDateTime()).toUtf8();
            // SQLITE_TRANSIENT makes the engine copy t, which is destroyed at the end of this
            // case.
            rc = sqlite3_bind_text(stmt_, position, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            const QByteArray t = toStoredDate(value.toDate()).toUtf8();
            rc = sqlite3_bind_text(stmt_, position, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type binds its toString() text; a type with no string conversion binds
            // empty text, not NULL.
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, position, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        db_->raise(rc, sql_);
    return *this;
}

Statement& Statement::bindAll(std::initializer_list<QVariant> values) {
    // Positions are 1-based: the first value goes to parameter ?1.
    int i = 1;
    for (const QVariant& v : values)
        bind(i++, v);
    return *this;
}

Statement& Statement::bindText(int position, QByteArrayView utf8) {
    // A null view is passed as "" so it binds empty text; a null pointer would bind NULL.
    const int rc = sqlite3_bind_text(stmt_, position, utf8.data() ? utf8.data() : "",
                                     int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        db_->raise(rc, sql_);
    return *this;
}

Statement& Statement::bindStaticText(int position, QByteArrayView utf8) {
    // SQLITE_STATIC makes the engine keep the caller's pointer instead of copying the bytes.
    const int rc = sqlite3_bind_text(stmt_, position, utf8.data() ? utf8.data() : "",
                                     int(utf8.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        db_->raise(rc, sql_);
    return *this;
}

Statement& Statement::bindNumber(int position, double value) {
    const int rc = sqlite3_bind_double(stmt_, position, value);
    if (rc != SQLITE_OK)
        db_->raise(rc, sql_);
    return *this;
}

Statement& Statement::bindNull(int position) {
    const int rc = sqlite3_bind_null(stmt_, position);
    if (rc != SQLITE_OK)
        db_->raise(rc, sql_);
    return *this;
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

bool Statement::next() {
    // Counted once per run, on its first step, so a read of many rows is one statement for
    // failAtStatement; an injected failure is thrown before the step.
    if (!started_) {
        db_->countStatement(sql_);
        started_ = true;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Resetting and clearing started_ lets the statement run again and be counted anew; raise
    // never returns, so no value follows.
    sqlite3_reset(stmt_);
    started_ = false;
    db_->raise(rc, sql_);
}

int Statement::run() {
    // Any rows are stepped over unread; sqlite3_changes reports the latest INSERT, UPDATE or
    // DELETE on the connection.
    while (next()) {
    }
    return sqlite3_changes(db_->db_);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Clearing the bindings leaves every parameter NULL, so no value from the previous use carries
    // over.
    sqlite3_clear_bindings(stmt_);
    started_ = false;
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

void Statement::ensureColumnNames() const {
    // A non-empty map means it has been built; a statement without columns rebuilds it each time,
    // at no cost.
    if (!columns_.isEmpty())
        return;
    const int n = columnCount();
    // Going backwards lets the lower index overwrite: for columns A, b, a the map holds "A"→0 and
    // "B"→1.
    for (int i = n - 1; i >= 0; --i) // first of equal names wins
        columns_.insert(columnName(i).toUpper(), i);
}

int Statement::columnIndex(QStringView name) const {
    ensureColumnNames();
    // Both sides are upper-cased, which makes the lookup ignore case.
    return columns_.value(name.toString().toUpper(), -1);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const {
    // The type is that of the current row's value; blobs fall into the default case and read as
    // UTF-8 text.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    default:
        return text(column);
    }
}

QString Statement::text(int column) const {
    // A NULL column gives a null pointer and so an empty string; the byte count is read after the
    // text conversion, as the engine requires.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!p)
        return {};
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column));
}

double Statement::number(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::optional<double> Statement::numberOrNull(int column) const {
    if (isNull(column))
        return std::nullopt;
    // Non-numeric text converts as the engine's column_double converts it.
    return sqlite3_column_double(stmt_, column);
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

QByteArrayView Statement::bytes(int column) const {
    // As in text(): the pointer first, then the byte count of that conversion.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!p)
        return {};
    return QByteArrayView(p, sqlite3_column_bytes(stmt_, column));
}

// ---- Database ----

Database::Database(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}

Database::~Database() {
    cache_.clear(); // statements first: the connection closes only when none is left
    sqlite3_close_v2(db_);
}

void Database::raise(int rc, const QString& statement) const {
    // The kind is derived from rc, the text from the connection's last error.
    throw StoreError(kindOf(rc), engineText(db_, rc), statement);
}

void Database::countStatement(const QString& statement) {
    // failAtStatement(3): the third counted statement brings the countdown to zero and throws; it
    // then stays at zero, and zero or a negative value never throws.
    if (failCountdown_ > 0 && --failCountdown_ == 0)
        throw InjectedFailure(statement);
}

void Database::noteChange(DataChanges what) {
    // Outside any transaction the note goes straight out; inside, it is merged into the innermost
    // transaction's note.
    if (pendingChanges_.empty())
        announce(what);
    else
        pendingChanges_.back() |= what;
}

void Database::announce(DataChanges what) {
    // An empty set of changes or no observer produces no call.
    if (what && changeObserver_)
        changeObserver_(what);
}

std::unique_ptr<Database> Database::open(const QString& path, OpenMode mode, const QString& key) {
    const bool exists = QFileInfo::exists(path);
    // ReadOnly shares Existing's rules on existence and tables; only Create and Any may make a new
    // file.
    const bool mustExist = mode == OpenMode::Existing || mode == OpenMode::ReadOnly;
    if (mustExist && !exists)
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("The account database %1 does not exist").arg(path));
    if (mode == OpenMode::Create && exists)
        throw StoreError(StoreError::Kind::Engine,
                         QStringLiteral("The file %1 exists already").arg(path));

    // A connection lives on one thread, so it takes no lock of its own: the builds read every
    // value of a large account through the column calls, each of which would take it.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (!mustExist)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &raw, flags, nullptr);
    // The handle is owned before rc is checked, so the destructor closes it when raise throws.
    std::unique_ptr<Database> db(new Database(raw, path));
    if (rc != SQLITE_OK)
        db->raise(rc, {});
    sqlite3_extended_result_codes(raw, 1);
    // An empty key makes no sqlite3_key call, leaving the file unencrypted.
    if (!key.isEmpty()) {
        const QByteArray k = key.toUtf8();
        rc = sqlite3_key(raw, k.constData(), int(k.size()));
        if (rc != SQLITE_OK)
            db->raise(rc, {});
    }

    // Reading the schema is the first touch of the file: a wrong key or a file that is no
    // database fails here, before anything could be written to it.
    bool hasInvest = false;
    try {
        Statement s(*db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                        "lower(name)='invest'"));
        // Counts tables named invest in any case; a wrong key or a non-database file fails on this
        // first read.
        hasInvest = s.next() && s.number(0) > 0;
    } catch (const StoreError& e) {
        // Every failure but InUse becomes NotADatabase; the restore check in Backup.cpp relies on
        // that kind to ask for a password.
        if (e.kind() == StoreError::Kind::InUse)
            throw StoreError(StoreError::Kind::InUse,
                             QStringLiteral("The account is in use by another program"));
        throw StoreError(StoreError::Kind::NotADatabase,
                         QStringLiteral("%1 is not an account database or needs a password (%2)")
                             .arg(QFileInfo(path).fileName(), e.text()));
    }
    // Create and Any skip the table check; Any opens a file without an invest table.
    if (mustExist && !hasInvest)
        throw StoreError(
            StoreError::Kind::NotADatabase,
            QStringLiteral("%1 is not an account database").arg(QFileInfo(path).fileName()));
    // The engine quietly opens a write-protected file for reading only, and a folder that cannot
    // be written fails only at the first change, with texts that name neither.
    if (mode == OpenMode::Existing) {
        if (db->isReadOnly())
            throw StoreError(QStringLiteral("The account file %1 is read-only")
                                 .arg(QDir::toNativeSeparators(path)));
        const QString folder = QFileInfo(path).absolutePath();
        // Checks the folder as well as the file, since a folder that cannot be written fails only
        // at the first change.
        if (access(QFile::encodeName(folder).constData(), W_OK) != 0)
            throw StoreError(QStringLiteral("The account folder %1 is read-only")
                                 .arg(QDir::toNativeSeparators(folder)));
    }

    // In exclusive locking mode a lock, once taken, is kept until the connection closes.
    db->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    db->exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // The builds read a whole account several times over; keep up to 64 MiB of it in memory
    // rather than re-reading (and, with a key, re-decrypting) it on every pass.
    db->exec(QStringLiteral("PRAGMA cache_size=-65536"));
    db->exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    // Take the lock now and keep it until close: a second program is refused at open. A reader
    // keeps a shared lock, which other readers share and every writer is refused.
    try {
        if (mode == OpenMode::ReadOnly) {
            // This read takes the shared lock, which the exclusive locking mode then keeps.
            Statement s(*db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            s.next();
        } else {
            // An empty exclusive transaction takes the write lock at open, so a second program
            // fails here rather than at its first change.
            db->exec(QStringLiteral("BEGIN EXCLUSIVE"));
            db->exec(QStringLiteral("COMMIT"));
        }
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::InUse)
            throw StoreError(StoreError::Kind::InUse,
                             QStringLiteral("The account is in use by another program"));
        // Errors other than InUse pass on unchanged.
        throw;
    }
    // Runs for Existing and for Any on a file that was already there; Create, Any making a new
    // file, and ReadOnly keep the engine's default.
    if (mode == OpenMode::Existing || (mode != OpenMode::ReadOnly && exists))
        db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    return db;
}

bool Database::isReadOnly() const {
    // Returns -1 when there is no database named main, so only a true 1 counts as read-only.
    return sqlite3_db_readonly(db_, "main") == 1;
}

void Database::exec(const QString& sql) {
    // Counted once for the whole text, however many statements it holds.
    countStatement(sql);
    const QByteArray text = sql.toUtf8();
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : engineText(db_, rc);
        sqlite3_free(err);
        throw StoreError(kindOf(rc), msg, sql);
    }
}

Statement& Database::cached(const QString& sql) {
    auto it = cache_.find(sql);
    // The statement sits behind a unique_ptr, so the reference returned stays valid when the map
    // rehashes.
    if (it == cache_.end())
        it = cache_.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    // Reset on every fetch: each caller gets it at the start, with no bindings.
    it->second->reset();
    return *it->second;
}

size_t Database::SqlHash::operator()(const QString& sql) const noexcept {
    // A few characters spread over the text tell the cached statements apart well enough; the
    // full comparison settles the rest. Hashing every character of a long statement cost an
    // import ten hashes a row.
    const qsizetype n = sql.size();
    size_t h = size_t(n);
    // Length 40 gives step 3: characters 0, 3, …, 39, fourteen in all, are mixed in; an empty
    // string hashes to 0.
    const qsizetype step = n / 16 + 1;
    for (qsizetype i = 0; i < n; i += step)
        h = h * 31 + sql.at(i).unicode();
    return h;
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

bool Database::hasTable(const QString& name) {
    Statement& s = cached(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"));
    s.bind(1, name);
    const bool found = s.next();
    // A row that was found leaves the read unfinished, so it is reset before returning.
    s.reset(); // an unfinished read would block DROP TABLE on this connection
    return found;
}

bool Database::hasColumn(const QString& table, const QString& column) {
    return columns(table).contains(column, Qt::CaseInsensitive);
}

QStringList Database::columns(const QString& table) {
    QStringList out;
    if (!hasTable(table))
        return out;
    // Table names come from the schema module, never from outside input.
    Statement s = prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (s.next())
        out << s.text(1);
    return out;
}

QString Database::engineVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}

// ---- DbTransaction ----

DbTransaction::DbTransaction(Database& db) : db_(db) {
    // Names follow the depth, sp1 then sp2, so nested savepoints never clash.
    name_ = QStringLiteral("sp%1").arg(++db_.savepointDepth_);
    try {
        db_.exec(QStringLiteral("SAVEPOINT ") + name_);
    } catch (...) {
        // On failure the depth is restored and no note entry is pushed, keeping the stack in step
        // with the open savepoints.
        --db_.savepointDepth_;
        throw;
    }
    db_.pendingChanges_.emplace_back();
}

DbTransaction::~DbTransaction() {
    if (done_)
        return;
    // Undo everything since the savepoint; errors here have nowhere to go.
    const QByteArray sql = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(name_).toUtf8();
    sqlite3_exec(db_.db_, sql.constData(), nullptr, nullptr, nullptr);
    --db_.savepointDepth_;
    db_.pendingChanges_.pop_back();
}

void DbTransaction::commit() {
    const QString sql = QStringLiteral("RELEASE ") + name_;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(db_.db_, text.constData(), nullptr, nullptr, nullptr);
    // raise throws before done_ is set, so the destructor still rolls back and pops the note.
    if (rc != SQLITE_OK)
        db_.raise(rc, sql);
    done_ = true;
    --db_.savepointDepth_;
    // The note is read before the pop, then handed to noteChange, which merges it into the
    // enclosing transaction or announces it.
    const DataChanges changes = db_.pendingChanges_.back();
    db_.pendingChanges_.pop_back();
    // An inner transaction's changes count only once the outer one commits too.
    db_.noteChange(changes);
}

// ---- DerivedTablesWrite ----

DerivedTablesWrite::DerivedTablesWrite(Database& db)
    : db_(db), active_(sqlite3_get_autocommit(db.db_) != 0) {
    if (!active_)
        return;
    Statement level(db_, QStringLiteral("PRAGMA synchronous"));
    // With no row the level is taken as 2 (FULL).
    level_ = level.next() ? int(level.integer(0)) : 2;
    // Only a level above NORMAL (1), such as FULL (2) or EXTRA (3), is lowered and restored later;
    // OFF and NORMAL are left alone.
    active_ = level_ > 1; // a connection that syncs less already keeps its setting
    if (active_)
        db_.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

DerivedTablesWrite::~DerivedTablesWrite() {
    // Back to what every other write of the account gets; outside a transaction this cannot
    // fail.
    if (active_) {
        // Sets back exactly the level read at construction.
        const QByteArray sql = QByteArray("PRAGMA synchronous=") + QByteArray::number(level_);
        sqlite3_exec(db_.db_, sql.constData(), nullptr, nullptr, nullptr);
    }
}

} // namespace holdfolio
