// Rates of return: for every realised sale and every open position, the gain against its cost
// basis as a simple annualised percentage over the days since the position's first trade.
#pragma once

#include "app/store/Database.h"

#include <QDateTime>
#include <optional>

namespace holdfolio::valuation {

// gain / basis per year, in percent, not compounded: over `days` when more than one day,
// otherwise as if over one day. Nothing when the basis is 0 (a sale recorded without an
// average price), so that one odd row leaves its rate empty instead of stopping the build.
std::optional<double> annualisedReturn(double gain, double basis, double days);

// Drops and re-creates ROR, marks the transactions (markOpenPositions) and writes one row per
// Sell or Cover of a security with a card and one "Open" row per holdings row whose position
// has a first trade. Run it right after rebuildHoldings, which the open rows are read from.
// `now` is the end of the open positions' holding periods. A sale's GL is its SELLGL as stored
// (a gain is positive on both sides). One transaction; throws StoreError.
void buildRateOfReturn(Database& db, const QDateTime& now);

} // namespace holdfolio::valuation
