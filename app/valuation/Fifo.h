// First-in-first-out lots: each sale's cost basis and gain by the oldest lots of its security
// and side, with the holding period of every matched piece. Fills the scratch tables adjust
// (the trades, restated across stock splits) and FIFO (one row per matched piece); invest is
// never changed.
#pragma once

#include "app/store/Database.h"
#include "app/store/StoreError.h"

#include <QString>

namespace holdfolio {

// A split row whose category does not hold a usable ratio "Split a/b" (a and b positive
// numbers). Names the row so the user can find and correct it.
class SplitRatioError : public StoreError {
public:
    SplitRatioError(const QString& security, const QString& date, const QString& category);
    const QString& security() const { return security_; }
    const QString& date() const { return date_; }
    const QString& category() const { return category_; }

private:
    QString security_, date_, category_;
};

// The number of new shares per old share of a split category ("Split 3/2" gives 1.5): the
// numerator is the text between the first blank and the first "/", the denominator the text
// after it. Nothing when either is not a number or the ratio is not positive.
std::optional<double> splitRatio(const QString& category);

// Rebuilds adjust and FIFO: copyTransactionsToAdjust, then for every security and side with a
// sale the split restatement of its lots and the matching of its sales. One transaction: on any
// failure (a SplitRatioError included) both tables keep what they held before.
void buildFifoReport(Database& db);

// Replaces adjust with a copy of every invest row (the Info row included). Part of the build;
// runs inside the caller's transaction when there is one.
void copyTransactionsToAdjust(Database& db);

} // namespace holdfolio
