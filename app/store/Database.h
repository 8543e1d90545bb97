// A thin RAII layer over the account database engine (SQLCipher).
//
// One Database is one exclusive connection to one file, used from one thread at a time: a
// second process that opens the same file gets StoreError::Kind::InUse. Statements take
// positional parameters (1-based) and every failure is raised as StoreError carrying the
// engine's text and the failing statement. Transactions nest (savepoints). Writers note what
// they changed; the notes of committed work reach one observer (the open Account, which
// announces them).
#pragma once

#include "app/store/StoreError.h"

#include <QByteArrayView>
#include <QFlags>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace holdfolio {

class Database;

// What a write changed, in the terms the pages refresh by. Derived scratch tables (UpdateV,
// adjust, FIFO, ROR) are rebuilt on demand and are none of these.
enum class DataChange : unsigned {
    Transactions = 0x1, // rows of invest
    Prices = 0x2,       // current prices and quotes of the security cards
    Cards = 0x4,        // the security cards otherwise
    Firms = 0x8,        // the brokerage firms
};
Q_DECLARE_FLAGS(DataChanges, DataChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataChanges)

// The failure failAtStatement injects: an engine failure tests can tell from a real one.
class InjectedFailure : public StoreError {
public:
    explicit InjectedFailure(const QString& statement)
        : StoreError(Kind::Engine, QStringLiteral("injected failure"), statement) {}
};

// A prepared statement. Values bind by position; numbers as doubles or integers, text as text,
// QDate/QDateTime as stored date text, an invalid QVariant as NULL.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int position, const QVariant& value);
    Statement& bindAll(std::initializer_list<QVariant> values);
    // Typed binds for loops that write many rows: no QVariant, no text conversion.
    Statement& bindText(int position, QByteArrayView utf8); // copied at once
    // Not copied: the bytes must stay in place until reset() or the statement is destroyed.
    Statement& bindStaticText(int position, QByteArrayView utf8);
    Statement& bindNumber(int position, double value);
    Statement& bindNull(int position);
    int parameterCount() const;

    // Steps once; true while a row is current.
    bool next();
    // Steps to the end (a statement that returns no rows); returns the rows it changed.
    int run();
    // Ready to run again with new bindings.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // Index of a column by name, ignoring case; -1 when absent.
    int columnIndex(QStringView name) const;

    bool isNull(int column) const;
    QVariant value(int column) const;
    QString text(int column) const;
    double number(int column) const; // NULL reads as 0
    std::optional<double> numberOrNull(int column) const;
    qint64 integer(int column) const; // NULL reads as 0
    // The column's text as UTF-8 without a copy (empty for NULL); valid until the next step,
    // reset or any other read of the same column.
    QByteArrayView bytes(int column) const;

    const QString& sql() const { return sql_; }

private:
    void ensureColumnNames() const;

    Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    bool started_ = false;
    mutable QHash<QString, int> columns_;
};

class Database {
public:
    enum class OpenMode {
        Existing, // the file must exist and hold an account database
        Create,   // a new, empty file; fails when the file exists
        Any,      // opens what is there or creates it, without checking its tables
        ReadOnly, // the file must exist and hold an account database; nothing is written
    };

    // Opens path exclusively (ReadOnly: shared with other readers, never with a writer).
    // key empty = no encryption key. Existing refuses a file or folder that cannot be written.
    static std::unique_ptr<Database> open(const QString& path, OpenMode mode,
                                          const QString& key = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return path_; }
    bool isReadOnly() const;

    // Runs one or more statements that return no rows.
    void exec(const QString& sql);
    Statement prepare(const QString& sql) { return Statement(*this, sql); }
    // A prepared statement kept for the life of the connection, reset and unbound for reuse.
    // A caller that stops reading before the end resets it: an unfinished read blocks
    // DROP TABLE on this connection.
    Statement& cached(const QString& sql);

    qint64 lastInsertRowId() const;
    bool hasTable(const QString& name);
    bool hasColumn(const QString& table, const QString& column);
    // The table's column names in definition order; empty when there is no such table.
    QStringList columns(const QString& table);
    // The engine's version text.
    static QString engineVersion();

    // Test hook: the n-th statement run from now (1 = the next) throws InjectedFailure.
    void failAtStatement(int n) { failCountdown_ = n; }

    // Records that the write just made changed `what`. The note is handed to the observer once
    // the outermost transaction commits (at once outside any transaction) and dropped when the
    // transaction it belongs to rolls back, so a failed operation announces nothing.
    void noteChange(DataChanges what);
    // Receives the notes of each committed piece of work, all kinds at once. Called after the
    // commit, outside any transaction; an empty observer ends the announcements.
    void setChangeObserver(std::function<void(DataChanges)> observer) {
        changeObserver_ = std::move(observer);
    }

    sqlite3* handle() const { return db_; }

private:
    friend class Statement;
    friend class DbTransaction;
    friend class DerivedTablesWrite;
    Database(sqlite3* db, QString path);
    // Throws the engine's error for rc; statement is the SQL that failed.
    [[noreturn]] void raise(int rc, const QString& statement) const;
    void countStatement(const QString& statement);
    void announce(DataChanges what);

    sqlite3* db_;
    QString path_;
    int failCountdown_ = 0;
    int savepointDepth_ = 0;
    // The notes of each open transaction, innermost last.
    std::vector<DataChanges> pendingChanges_;
    std::function<void(DataChanges)> changeObserver_;
    struct SqlHash {
        size_t operator()(const QString& sql) const noexcept;
    };
    std::unordered_map<QString, std::unique_ptr<Statement>, SqlHash> cache_; // by SQL text
};

// All or nothing: rolls back on destruction unless committed. Nests inside another.
class DbTransaction {
public:
    explicit DbTransaction(Database& db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    void commit();

private:
    Database& db_;
    QString name_;
    bool done_ = false;
};

// While it lives, a commit syncs the rollback journal once, header and pages together, instead
// of twice (synchronous=NORMAL): for builds that rewrite only tables derived from others. Every
// commit stays all-or-nothing and is still on disk when the commit returns; a killed program
// leaves the journal that undoes its half-done write. Only a power cut that leaves the tail of
// the journal as garbage is guarded by the journal's page checksums alone. Inside a transaction
// it does nothing: that commit, and how it syncs, belong to the transaction's owner.
class DerivedTablesWrite {
public:
    explicit DerivedTablesWrite(Database& db);
    ~DerivedTablesWrite();
    DerivedTablesWrite(const DerivedTablesWrite&) = delete;
    DerivedTablesWrite& operator=(const DerivedTablesWrite&) = delete;

private:
    Database& db_;
    bool active_;
    int level_ = 2; // the synchronous level to return to
};

} // namespace holdfolio
