/*
 * Builds INSERT and UPDATE statements from a Table's column definitions and binds each value
 * through schema::fitToColumn, so text is cut to its column's width on every write. RowInserter
 * checks the names and prepares its statement once in the constructor; each insert() then resets,
 * rebinds and runs it. insertRow wraps a one-off RowInserter, and updateRow checks names and
 * builds its own statement.
 */
#include "app/store/Rows.h"

namespace holdfolio {
namespace {

// One "?" per column: SECURITY, XDATE on invest gives "INSERT INTO invest (SECURITY, XDATE) VALUES
// (?, ?)". Names go in unquoted, so they must pass checkColumns first.
QString insertSql(const Table& table, const QStringList& columns) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1StringView(table.name), columns.join(u", "), marks.join(u", "));
}

void checkColumns(const Table& table, const QStringList& columns) {
    for (const QString& c : columns)
        if (table.indexOf(c) < 0)
            throw StoreError(
                QStringLiteral("no such column: %1.%2").arg(QLatin1StringView(table.name), c));
}

} // namespace

// The comma operator runs checkColumns before insertSql, so an unknown column throws before
// anything is prepared. table_ is kept by reference, so the Table must outlive the inserter.
RowInserter::RowInserter(Database& db, const Table& table, const QStringList& columns)
    : db_(db), table_(table), columns_(columns),
      stmt_(db, (checkColumns(table, columns), insertSql(table, columns))) {}

// Missing trailing values bind a null QVariant and extra ones are ignored: columns A, B, C with
// values {1} bind 1, null, null.
qint64 RowInserter::insert(const QList<QVariant>& values) {
    stmt_.reset();
    for (int i = 0; i < columns_.size(); ++i)
        stmt_.bind(i + 1, schema::fitToColumn(table_, columns_[i],
                                              i < values.size() ? values[i] : QVariant()));
    stmt_.run();
    return db_.lastInsertRowId();
}

qint64 insertRow(Database& db, const Table& table, const RowValues& values) {
    QStringList columns;
    QList<QVariant> data;
    for (const auto& [c, v] : values) {
        columns << c;
        data << v;
    }
    return RowInserter(db, table, columns).insert(data);
}

// Values bind to placeholders 1..n in pair order and the ROWID to n+1; with two columns the ROWID
// goes to placeholder 3.
void updateRow(Database& db, const Table& table, qint64 rowid, const RowValues& values) {
    QStringList sets;
    for (const auto& [c, v] : values) {
        if (table.indexOf(c) < 0)
            throw StoreError(
                QStringLiteral("no such column: %1.%2").arg(QLatin1StringView(table.name), c));
        sets << c + QStringLiteral(" = ?");
    }
    Statement s = db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE ROWID = ?")
                                 .arg(QLatin1StringView(table.name), sets.join(u", ")));
    int i = 1;
    for (const auto& [c, v] : values)
        s.bind(i++, schema::fitToColumn(table, c, v));
    s.bind(i, rowid);
    s.run();
}

} // namespace holdfolio
