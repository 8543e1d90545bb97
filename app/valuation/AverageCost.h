// The average-cost restatement of sales: after a correction, every Sell and Cover of the rows a
// list shows gets its cost basis and gain again, priced at the running average then in force.
#pragma once

#include "app/store/Database.h"

#include <QList>
#include <optional>

namespace holdfolio::valuation {

// Walks the invest rows with these ROWIDs in the order given (the rows the transaction list
// shows, in its order) with one running share count and cost. Buy, Short, Re-Div, PdInShares
// and splits add their SHARES + NEWSHARES and NETD and set the average; an acquisition that
// leaves no running shares adds to the figures but sets no average. Each Sell and Cover gets
// SELLBASIS = SHARES × average; SELLGL is the gain whichever the side, as a recorded sale
// carries it: NET − SELLBASIS for a Sell, SELLBASIS − NET for a Cover. NETD is never changed:
// a sale lowers the running cost by the NETD it was recorded with, not by its restated basis.
// One transaction, a change of the transactions when any sale's figures change; throws
// StoreError. Returns the last average set, in full precision (the position's average from
// which the next sale is priced); nothing when none was set.
std::optional<double> recalculateAverageCostBasis(Database& db, const QList<qint64>& rowids);

// The ROWIDs of a security's rows in the transaction list's default order: date, then entry
// time. Both sides are included, as the list shows them.
QList<qint64> rowsOfSecurity(Database& db, const QString& security);

} // namespace holdfolio::valuation
