// Writing rows by column name: text is cut to its column's width on every write.
#pragma once

#include "app/store/Database.h"
#include "app/store/Schema.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace holdfolio {

using RowValues = std::vector<std::pair<QString, QVariant>>;

// Inserts many rows with one prepared statement; columns fixed at construction.
class RowInserter {
public:
    RowInserter(Database& db, const Table& table, const QStringList& columns);
    // Values in the order of the columns given; returns the new row's ROWID.
    qint64 insert(const QList<QVariant>& values);

private:
    Database& db_;
    const Table& table_;
    QStringList columns_;
    Statement stmt_;
};

// One row; returns its ROWID.
qint64 insertRow(Database& db, const Table& table, const RowValues& values);

// Sets columns of the row with this ROWID.
void updateRow(Database& db, const Table& table, qint64 rowid, const RowValues& values);

} // namespace holdfolio
