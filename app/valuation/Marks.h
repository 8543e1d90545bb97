// The open/closed marks of the transactions (C_O and M), worked out in one pass over invest and
// written by one statement. The rate-of-return build reads its rows from the same pass.
#pragma once

#include "app/store/Database.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace holdfolio::valuation {

// A transaction row of a security and side, with its marks as they now stand.
struct MarkedRow {
    qint64 rowid = 0;
    QString security, side, date, recTime;
    bool open = false;   // C_O "O"
    bool first = false;  // M "X"
    bool carded = false; // the security has a card
    bool sale = false;   // Sell or Cover
    // Sale rows only.
    QVariant category, shares, price, commission;
    double sellBasis = 0, sellGl = 0;
};

// Sets the marks as markOpenPositions describes, from the holdings rows in UpdateV, writing
// only the rows whose marks change. Returns every row that has a security and a side.
std::vector<MarkedRow> markRows(Database& db);

} // namespace holdfolio::valuation
