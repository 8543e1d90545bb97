// First-in-first-out lots: each sale's cost basis and gain by the oldest lots of its security
// and side, with the holding period of every matched piece. Fills the scratch tables adjust
// (the trades, restated across stock splits) and FIFO (one row per matched piece); invest is
// never changed.
#pragma once

#include "app/store/Database.h"
#include "common/Error.h"

#include <QString>

namespace holdfolio::valuation {

// A split row whose category does not hold a usable ratio "Split a/b" (a and b positive
// numbers): Error::Kind::BadData. Names the row so the user can find and correct it.
class SplitRatioError : public Error {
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

// Rebuilds adjust and FIFO. adjust becomes a copy of every invest row (the Info row included)
// in which each lot of a security and side with a sale is restated across its splits: SHARES
// and UNITAVG in the units after every split, UNADJSHARES and UNADJUNITAVG as recorded. FIFO
// gets one row per piece of a sale matched to a lot, oldest lots first; a sale is matched in
// the units of its own date, and what is left of a lot carries to the next sale converted by
// the splits between them. A sale larger than the lots leaves its rest unmatched.
// One transaction: on any failure (a SplitRatioError included) both tables keep what they held.
void buildFifoReport(Database& db);

} // namespace holdfolio::valuation
