#include "app/valuation/Fifo.h"

#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "app/valuation/Values.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace holdfolio {

using valuation::dayNumber;
using valuation::OptNumber;
using valuation::orZero;
using valuation::toVariant;

SplitRatioError::SplitRatioError(const QString& security, const QString& date,
                                 const QString& category)
    : StoreError(Kind::Engine,
                 QStringLiteral("The split of %1 on %2 (\"%3\") has no usable ratio: it must read "
                                "\"Split a/b\" with a and b numbers above 0")
                     .arg(security, date.left(10), category)),
      security_(security), date_(date), category_(category) {}

std::optional<double> splitRatio(const QString& category) {
    const int blank = category.indexOf(u' ');
    const QString part = blank < 0 ? category : category.mid(blank);
    const int partSlash = part.indexOf(u'/');
    const int slash = category.indexOf(u'/');
    if (partSlash < 0 || slash < 0)
        return std::nullopt;
    bool okA = false, okB = false;
    const double a = part.left(partSlash).trimmed().toDouble(&okA);
    const double b = category.mid(slash + 1).trimmed().toDouble(&okB);
    if (!okA || !okB || b == 0)
        return std::nullopt;
    const double ratio = a / b;
    if (!std::isfinite(ratio) || ratio <= 0)
        return std::nullopt;
    return ratio;
}

namespace {

// One adjust row of a security and side that the build looks at.
struct AdjustRow {
    qint64 rowid = 0;
    QString date, recTime, category;
    QVariant categoryValue, firm;
    OptNumber shares, net;
    double day = 0;
    // Derived by the split restatement.
    OptNumber restatedShares, unitAvg, unadjShares, unadjUnitAvg;
};

struct Split {
    size_t position; // in the walk order
    double day;
    double ratio;
};

struct Pair {
    QString security, side;
    std::vector<AdjustRow> lots, sales, walk; // walk: lots and split rows
    std::vector<Split> splits;
};

bool lotCategory(const QString& c) {
    return c.compare(u"Buy", Qt::CaseInsensitive) == 0 ||
           c.compare(u"Short", Qt::CaseInsensitive) == 0 ||
           c.compare(u"Re-Div", Qt::CaseInsensitive) == 0 ||
           c.compare(u"PDInShares", Qt::CaseInsensitive) == 0;
}

bool saleCategory(const QString& c) {
    return c.compare(u"Sell", Qt::CaseInsensitive) == 0 ||
           c.compare(u"Cover", Qt::CaseInsensitive) == 0;
}

bool byDateThenEntry(const AdjustRow& a, const AdjustRow& b) {
    if (a.date != b.date)
        return a.date < b.date;
    if (a.recTime != b.recTime)
        return a.recTime < b.recTime;
    return a.rowid < b.rowid;
}

// A split dated the same day as a purchase restates it: split categories sort after the lots'.
bool byDateCategoryEntry(const AdjustRow& a, const AdjustRow& b) {
    if (a.date != b.date)
        return a.date < b.date;
    if (const int c = a.category.compare(b.category, Qt::CaseInsensitive))
        return c < 0;
    if (a.recTime != b.recTime)
        return a.recTime < b.recTime;
    return a.rowid < b.rowid;
}

// Every security and side that has a sale, in security then side order, with its lots, sales
// and split rows.
std::vector<Pair> readPairs(Database& db) {
    Statement s = db.prepare(QStringLiteral(
        "SELECT ROWID, SECURITY, L_S, XDATE, REC_TIME, CATAGORY, SHARES, NET, FIRM FROM adjust"
        " WHERE SECURITY IS NOT NULL AND L_S IS NOT NULL AND (CATAGORY LIKE 'Sp%'"
        " OR CATAGORY COLLATE NOCASE IN ('Buy', 'Short', 'Re-Div', 'PDInShares', 'Sell',"
        " 'Cover'))"));
    std::vector<Pair> pairs;
    QHash<QString, size_t> index;
    while (s.next()) {
        AdjustRow r;
        r.rowid = s.value(0).toLongLong();
        const QString security = s.text(1);
        const QString side = s.text(2);
        r.date = s.text(3);
        r.recTime = s.text(4);
        r.categoryValue = s.value(5);
        r.category = s.text(5);
        r.shares = s.numberOrNull(6);
        r.net = s.numberOrNull(7);
        r.firm = s.value(8);
        r.day = orZero(dayNumber(r.date));
        const QString key = security + QChar(0) + side;
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, pairs.size());
            pairs.push_back(Pair{security, side, {}, {}, {}, {}});
        }
        Pair& p = pairs[*it];
        if (saleCategory(r.category)) {
            p.sales.push_back(std::move(r));
        } else {
            if (lotCategory(r.category))
                p.lots.push_back(r);
            p.walk.push_back(std::move(r));
        }
    }
    std::erase_if(pairs, [](const Pair& p) { return p.sales.empty(); });
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return a.security != b.security ? a.security < b.security : a.side < b.side;
    });
    return pairs;
}

// Restates every lot of the pair into the units after all its splits: a lot bought before a
// split has its shares multiplied by the ratio and its cost per share recomputed, while the
// figures as recorded are kept beside them. Writes the derived columns into adjust.
void splitAdjustLots(Database& db, const QString& security, Pair& pair) {
    std::sort(pair.walk.begin(), pair.walk.end(), byDateCategoryEntry);
    for (size_t k = 0; k < pair.walk.size(); ++k) {
        AdjustRow& row = pair.walk[k];
        row.restatedShares = row.shares;
        if (orZero(row.net) != 0 && orZero(row.shares) != 0)
            row.unitAvg = *row.net / *row.shares;
        row.unadjShares = row.shares;
        row.unadjUnitAvg = row.unitAvg;
        if (!row.category.startsWith(u"Split"))
            continue;
        const std::optional<double> ratio = splitRatio(row.category);
        if (!ratio)
            throw SplitRatioError(security, row.date, row.category);
        pair.splits.push_back(Split{k, row.day, *ratio});
        for (size_t j = 0; j < k; ++j) {
            AdjustRow& earlier = pair.walk[j];
            if (orZero(earlier.restatedShares) > 0)
                earlier.restatedShares = *earlier.restatedShares * *ratio;
            if (orZero(earlier.net) != 0 && orZero(earlier.restatedShares) != 0)
                earlier.unitAvg = *earlier.net / *earlier.restatedShares;
        }
    }
    Statement& update = db.cached(QStringLiteral(
        "UPDATE adjust SET SHARES = ?, UNITAVG = ?, UNADJSHARES = ?, UNADJUNITAVG = ?"
        " WHERE ROWID = ?"));
    for (const AdjustRow& row : pair.walk) {
        update.reset();
        update.bindAll({toVariant(row.restatedShares), toVariant(row.unitAvg),
                        toVariant(row.unadjShares), toVariant(row.unadjUnitAvg), row.rowid});
        update.run();
    }
}

struct Piece {
    double shares = 0, basis = 0, proceeds = 0;
};

void writeFifoRow(RowInserter& fifo, const QString& security, const AdjustRow& sale,
                  const AdjustRow& lot, const Piece& piece) {
    if (piece.shares == 0)
        return;
    double gain = piece.proceeds - piece.basis;
    OptNumber percent;
    if (gain != 0 && piece.basis != 0)
        percent = gain / piece.basis * 100;
    // A cover that buys back below the short sale's price is a gain.
    if (sale.category.trimmed() == u"Cover") {
        gain = -gain;
        if (percent)
            percent = -*percent;
    }
    const char* holding = sale.day - lot.day > 365 ? "LT" : "ST";
    fifo.insert({security, sale.firm, sale.categoryValue, lot.date, sale.date, piece.shares,
                 piece.basis, piece.proceeds, gain, toVariant(percent), holding});
}

// Matches the pair's sales to its lots, oldest first. A sale's shares are in the units of its
// own date (after the splits dated on or before it), so each lot is taken in those units: its
// recorded shares times the ratios of the splits between the lot and the sale. What is left of
// a lot carries to the next sale, converted by the splits between the two sales.
void matchSellsToLots(RowInserter& fifo, Pair& pair) {
    std::sort(pair.sales.begin(), pair.sales.end(), byDateThenEntry);
    std::sort(pair.lots.begin(), pair.lots.end(), byDateThenEntry);
    // Lots keep their walk position to tell which splits came after them.
    QHash<qint64, size_t> walkPosition;
    for (size_t k = 0; k < pair.walk.size(); ++k)
        walkPosition.insert(pair.walk[k].rowid, k);
    std::vector<size_t> lotPosition;
    for (const AdjustRow& lot : pair.lots)
        lotPosition.push_back(walkPosition.value(lot.rowid));

    // The lot's shares in the units of a sale dated `day`.
    const auto lotShares = [&](size_t li, double day) {
        double shares = orZero(pair.lots[li].shares);
        if (shares <= 0)
            return shares;
        for (const Split& s : pair.splits) {
            const bool afterLot = s.position > lotPosition[li];
            if (afterLot && s.day <= day)
                shares *= s.ratio;
            else if (!afterLot && s.day > day)
                shares /= s.ratio;
        }
        return shares;
    };
    const auto unitCost = [&](size_t li, double day) {
        const double net = orZero(pair.lots[li].net);
        const double shares = lotShares(li, day);
        return net != 0 && shares != 0 ? net / shares : 0.0;
    };
    const auto unitsBetween = [&](double fromDay, double toDay) {
        double factor = 1;
        for (const Split& s : pair.splits)
            if (s.day > fromDay && s.day <= toDay)
                factor *= s.ratio;
        return factor;
    };
    const auto salePrice = [](const AdjustRow& sale) {
        const double net = orZero(sale.net);
        return net == 0 ? 0.0 : net / orZero(sale.shares);
    };

    const size_t saleCount = pair.sales.size();
    const size_t lotCount = pair.lots.size();
    size_t si = 0, li = 0;
    double saleRemainder = orZero(pair.sales[0].shares);
    double lotRemainder = lotCount > 0 ? lotShares(0, pair.sales[0].day) : 0.0;
    while (saleRemainder > 0) {
        if (saleRemainder <= lotRemainder) {
            const AdjustRow& sale = pair.sales[si];
            Piece piece;
            piece.shares = saleRemainder;
            piece.proceeds = piece.shares * salePrice(sale);
            piece.basis = piece.shares * unitCost(li, sale.day);
            lotRemainder -= piece.shares;
            writeFifoRow(fifo, pair.security, sale, pair.lots[li], piece);
            if (++si < saleCount) {
                lotRemainder *= unitsBetween(sale.day, pair.sales[si].day);
                saleRemainder = orZero(pair.sales[si].shares);
            } else {
                saleRemainder = 0;
            }
        }
        if (saleRemainder > lotRemainder && si < saleCount) {
            const AdjustRow& sale = pair.sales[si];
            Piece piece;
            piece.shares = lotRemainder;
            saleRemainder -= piece.shares;
            if (li < lotCount) {
                piece.basis = piece.shares * unitCost(li, sale.day);
                piece.proceeds = piece.shares * salePrice(sale);
                writeFifoRow(fifo, pair.security, sale, pair.lots[li], piece);
            }
            if (++li < lotCount)
                lotRemainder = lotShares(li, sale.day);
            else
                saleRemainder = 0;
        }
    }
}

} // namespace

void copyTransactionsToAdjust(Database& db) {
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM adjust"));
    // Shares pass through their 15-digit text form, as a copied figure does.
    db.exec(QStringLiteral(
        "INSERT INTO adjust (ROWID, SECURITY, XDATE, REC_TIME, SHARES, CATAGORY, PRICE,"
        " COMMISSION, NET, L_S, FIRM) SELECT ROWID, SECURITY, XDATE, REC_TIME,"
        " CASE WHEN typeof(SHARES) = 'real' THEN CAST(printf('%.15g', SHARES) AS REAL)"
        " ELSE SHARES END, CATAGORY, PRICE, COMMISSION, NET, L_S, FIRM FROM invest"));
    tx.commit();
}

void buildFifoReport(Database& db) {
    Transaction tx(db);
    copyTransactionsToAdjust(db);
    std::vector<Pair> pairs = readPairs(db);
    for (Pair& p : pairs)
        splitAdjustLots(db, p.security, p);
    db.exec(QStringLiteral("DELETE FROM FIFO"));
    RowInserter fifo(db, schema::FIFO,
                     {"SECURITY", "FIRM", "CATAGORY", "BUY", "SOLD", "SHARES", "BASIS", "PROCEEDS",
                      "SELLGL", "PERCENT", "TSTAT"});
    for (Pair& p : pairs)
        matchSellsToLots(fifo, p);
    tx.commit();
}

} // namespace holdfolio
