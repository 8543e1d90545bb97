/*
 * Recomputes the basis and gain of a security's Sell and Cover rows with a running average cost.
 * rowsOfSecurity gives the order (date, record time, rowid), and recalculateAverageCostBasis walks
 * those rows in one transaction, writing only the rows whose stored values differ.
 */
#include "app/valuation/AverageCost.h"

#include "app/valuation/Values.h"

namespace holdfolio::valuation {
namespace {

// These categories add shares and cost; any category beginning with "Split" counts.
bool isAcquisition(const QString& category) {
    return category == u"Buy" || category == u"Short" || category == u"Re-Div" ||
           category == u"PdInShares" || category.startsWith(u"Split");
}

} // namespace

// Returns the last average taken, or nullopt when no acquisition left a nonzero share count;
// rowids with no matching row are skipped.
std::optional<double> recalculateAverageCostBasis(Database& db, const QList<qint64>& rowids) {
    DbTransaction tx(db);
    Statement& read =
        db.cached(QStringLiteral("SELECT CATAGORY, SHARES, NEWSHARES, NETD, NET, SELLBASIS, SELLGL"
                                 " FROM invest WHERE ROWID = ?"));
    Statement& write =
        db.cached(QStringLiteral("UPDATE invest SET SELLBASIS = ?, SELLGL = ? WHERE ROWID = ?"));
    double shares = 0;
    double cost = 0;
    double average = 0;
    std::optional<double> published;
    bool changed = false;
    for (const qint64 rowid : rowids) {
        read.reset();
        read.bind(1, rowid);
        if (!read.next())
            continue;
        const QString category = read.text(0).trimmed();
        // NULL numbers count as zero.
        const double rowShares = orZero(read.numberOrNull(1));
        const double newShares = orZero(read.numberOrNull(2));
        const double netd = orZero(read.numberOrNull(3));
        const double net = orZero(read.numberOrNull(4));
        const OptNumber oldBasis = read.numberOrNull(5);
        const OptNumber oldGain = read.numberOrNull(6);
        read.reset();
        if (isAcquisition(category)) {
            shares += rowShares + newShares;
            cost += netd;
            // With no shares there is no average to take; the last one stays in force.
            if (shares != 0) {
                average = cost / shares;
                published = average;
            }
        } else if (category == u"Sell" || category == u"Cover") {
            // Example: buying 100 shares with NETD 1000 gives an average of 10; selling 40 with
            // NET 600 then gives basis 400 and gain 200, and a Cover reverses the sign to -200.
            const double basis = rowShares * average;
            const double gain = category == u"Sell" ? net - basis : basis - net;
            if (oldBasis != basis || oldGain != gain) {
                write.reset();
                write.bindAll({basis, gain, rowid});
                write.run();
                changed = true;
            }
            // The row's NETD goes into cost as stored, and shares drop by the row's count; the
            // average stays the same until the next acquisition.
            cost += netd;
            shares -= rowShares;
        }
    }
    // The change is announced only when a row was written.
    if (changed)
        db.noteChange(DataChange::Transactions);
    tx.commit();
    return published;
}

QList<qint64> rowsOfSecurity(Database& db, const QString& security) {
    Statement& s = db.cached(QStringLiteral(
        "SELECT ROWID FROM invest WHERE SECURITY = ? ORDER BY XDATE, REC_TIME, ROWID"));
    s.bind(1, security);
    QList<qint64> out;
    while (s.next())
        out.append(s.value(0).toLongLong());
    return out;
}

} // namespace holdfolio::valuation
