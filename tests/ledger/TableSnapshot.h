// Every row of a table as text, in ROWID order: what the ledger tests compare to prove that a
// refused or failed change left the account as it was.
#pragma once

#include "app/store/Database.h"

#include <QStringList>

namespace holdfolio::testing {

inline QStringList snapshot(Database& db, const QString& table) {
    QStringList rows;
    Statement s = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY ROWID").arg(table));
    while (s.next()) {
        QStringList cells;
        for (int c = 0; c < s.columnCount(); ++c)
            cells << (s.isNull(c) ? QStringLiteral("<null>") : s.text(c));
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace holdfolio::testing
