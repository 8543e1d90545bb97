// The account database schema as data: every table, its columns in order, their types and
// widths. Every CREATE TABLE text is made from these definitions, and every write cuts text to
// the width its column gives.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <span>

namespace holdfolio {

class Database;

enum class ColumnType { Text, Numeric, Date, DateTime };

struct Column {
    const char* name;
    ColumnType type;
    int width; // characters, for Text columns

    // "NAME Type" as CREATE TABLE and ADD COLUMN write it.
    QString definition() const;
};

struct Table {
    const char* name;
    std::span<const Column> columns;

    // Index of a column by name ignoring case; -1 when absent.
    int indexOf(QStringView column) const;
    const Column* find(QStringView column) const;
    QString createSql() const;
    // Column list "A, B, C" in definition order.
    QString columnList() const;
};

namespace schema {

extern const Table invest;
extern const Table info;
extern const Table UpdateV;
extern const Table HotWatch;
extern const Table BFirm;
extern const Table FIFO;
extern const Table adjust;
extern const Table ROR;
// The six grid layout tables share one column set.
const Table& layoutTable(QStringView name);

// invest, info, UpdateV, HotWatch, BFirm, FIFO, adjust: the tables a new account gets, in order.
std::span<const Table* const> creationOrder();
// Any table of the schema by name ignoring case; nullptr when unknown.
const Table* findTable(QStringView name);

// The database version of this schema, written into new accounts.
inline constexpr const char* kDbVersion = "1.01";

// Creates the tables of creationOrder() and the unique index xsecurity on an empty database.
void createSchema(Database& db);
// Indexes that only speed up reads; safe to run on any account.
void createIndexes(Database& db);

// The value as the column stores it: text cut to the column's width; other values unchanged.
QVariant fitToColumn(const Table& table, QStringView column, const QVariant& value);

} // namespace schema
} // namespace holdfolio
