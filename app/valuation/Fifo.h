// First-in-first-out lots: each sale's cost basis and gain by the oldest lots of its security
// and side, with the holding period of every matched piece. Fills the scratch tables adjust
// (the trades, restated across stock splits) and FIFO (one row per matched piece); invest is
// never changed.
#pragma once

#include "app/store/Database.h"
#include "common/Error.h"

#include <QString>
#include <optional>
#include <span>
#include <vector>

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

// Shares closer together than this are equal, and a figure of shares no larger than it is
// none. Far below the smallest fraction a share count is entered with (five decimals) and far
// above the rounding left over when a fractional holding is sold off in parts.
inline constexpr double kShareTolerance = 1e-9;

// One row of a security and side as the lot matching sees it.
struct LotMove {
    enum class Kind : quint8 { Lot, Sale, Split };
    Kind kind = Kind::Lot;
    double shares = 0; // lots and sales, in the units of their own date
    double net = 0;    // lots: the cost; sales: the proceeds
    double ratio = 1;  // splits: new shares per old share
};

// A piece of a sale matched to a lot. Shares, basis and proceeds are in the sale's units.
struct MatchedPiece {
    size_t sale = 0, lot = 0; // positions in the moves
    double shares = 0, basis = 0, proceeds = 0;
};

struct LotMatching {
    std::vector<MatchedPiece> pieces; // in the order the sales took them
    // Shares of the open lots, and of sales that found no lot, in the units after the last
    // split; their difference is what the holdings show for the security and side.
    double openShares = 0, unmatchedShares = 0;
};

// Matches the sales of one security and side to its lots, first in first out, taking the moves
// in the order given: date, then the order of entry. A split scales every open lot (and any
// sale still waiting for lots) by its ratio; a sale takes from the oldest open lot, then the
// next. A sale larger than the open lots waits for the lots bought after it. Each piece's
// basis is its share of the lot's cost and its proceeds its share of the sale's. Lots and
// sales of no shares, and pieces of no shares, are passed over (kShareTolerance).
LotMatching matchFirstInFirstOut(std::span<const LotMove> moves);

// What a security and side with a sale holds after the matching.
struct FifoPosition {
    QString security, side;
    double openShares = 0, unmatchedShares = 0; // as LotMatching
};

// Rebuilds adjust and FIFO. adjust becomes a copy of every invest row (the Info row included)
// in which each lot of a security and side with a sale is restated across its splits: SHARES
// and UNITAVG in the units after every later split, UNADJSHARES and UNADJUNITAVG as recorded.
// FIFO gets one row per piece of a sale matched to a lot (matchFirstInFirstOut), the rows of a
// security and side taken by date, then in the order they were entered (REC_TIME, then ROWID),
// the order in which the holdings count them. Returns every security and side with a sale, in
// security then side order.
// One transaction: on any failure (a SplitRatioError included) both tables keep what they held.
std::vector<FifoPosition> buildFifoReport(Database& db);

} // namespace holdfolio::valuation
