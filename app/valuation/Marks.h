// The open/closed marks of the transactions (C_O and M), worked out in one pass over invest and
// written by one statement. The rate-of-return build reads what it needs from the same pass.
#pragma once

#include "app/store/Database.h"
#include "app/valuation/Values.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <vector>

namespace holdfolio::valuation {

// A security and side that has transactions. Every row of a pair shares its marks' inputs: the
// pair is open when it has a holdings row.
struct MarkedPair {
    QString security, side;
    bool open = false;     // C_O "O"
    bool carded = false;   // the security has a card
    bool hasTrade = false; // a Buy, Sell, Short or Cover: its first row gets M "X"
    // The pair's first row by date, then entry time, then ROWID.
    qint64 firstRowid = 0;
    QByteArray firstDate, firstRecTime;
};

// A Sell or Cover row of a pair.
struct MarkedSale {
    qint64 rowid = 0;
    size_t pair = 0;
    QByteArrayView date, recTime; // in MarkedRows::texts
    QVariant category, shares, price, commission;
    double sellBasis = 0, sellGl = 0;
};

struct MarkedRows {
    TextPool texts;
    std::vector<MarkedPair> pairs;
    std::vector<MarkedSale> sales;
};

// Sets the marks as markOpenPositions describes, from the holdings rows in UpdateV, writing
// only the rows whose marks change (a change of the transactions when there are any). Returns
// every pair and its sales.
MarkedRows markRows(Database& db);

// Date, then entry time, then ROWID: the order of "first" and of a pair's sales.
bool earlier(QByteArrayView dateA, QByteArrayView recTimeA, qint64 rowidA, QByteArrayView dateB,
             QByteArrayView recTimeB, qint64 rowidB);

} // namespace holdfolio::valuation
