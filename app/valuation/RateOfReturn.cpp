/*
 * Rebuilds the ROR table inside one transaction: drops and re-creates it, runs markRows (which
 * also rewrites the marks), then inserts the rows. There is one row per Sell or Cover of a pair
 * with a card, and one "Open" row per UpdateV holding whose pair is carded, open and has a trade.
 * Sales are written grouped by security and side in text order, and within a pair by earlier. Days
 * run from the pair's first row; open rows run to `now` on a basis of total shares times average
 * price. Rates come from annualisedReturn and are bound NULL when the basis is 0.
 */
#include "app/valuation/RateOfReturn.h"

#include "app/store/Schema.h"
#include "app/valuation/Marks.h"
#include "app/valuation/Values.h"
#include "common/DateText.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace holdfolio::valuation {

// Worked example: gain 50, basis 1000 and 73 days give ratio 0.05, then 0.05 / 73 * 365 * 100 =
// 25. With one day or less the ratio is annualised as if over one day, so 0.01 gives 365.
std::optional<double> annualisedReturn(double gain, double basis, double days) {
    if (basis == 0)
        return std::nullopt;
    const double ratio = gain / basis;
    if (days > 1 && ratio != 0)
        return ratio / days * 365 * 100;
    return ratio * 365 * 100;
}

namespace {

QByteArray daysText(double days) {
    // Fewer than one day is written as "1". Other counts are rounded to the nearest whole day, for
    // example 40.7 to "41".
    return days < 1 ? QByteArray("1") : QByteArray::number(qint64(std::nearbyint(days)));
}

void bindRate(Statement& s, int position, double gain, double basis, double days) {
    if (const std::optional<double> rate = annualisedReturn(gain, basis, days))
        s.bindNumber(position, *rate);
    else
        s.bindNull(position);
}

} // namespace

void buildRateOfReturn(Database& db, const QDateTime& now) {
    DbTransaction tx(db);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS ROR"));
    db.exec(schema::ROR.createSql());
    // The marks are computed after ROR is re-created and inside the same transaction, so their
    // UPDATE and the inserts are committed together.
    const MarkedRows marked = markRows(db);
    const std::vector<MarkedPair>& pairs = marked.pairs;

    // Every row of a pair has the pair's open/closed mark, so a sale is measured from the
    // pair's first row, and an open position from the same row when it carries the first mark.
    std::vector<size_t> order(pairs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Pair indexes are sorted by security and then side, using QString comparison. rank then maps
    // each pair to its position, so the sale sort compares integers instead of strings.
    std::sort(order.begin(), order.end(), [&pairs](size_t a, size_t b) {
        if (pairs[a].security != pairs[b].security)
            return pairs[a].security < pairs[b].security;
        return pairs[a].side < pairs[b].side;
    });
    std::vector<size_t> rank(pairs.size());
    for (size_t i = 0; i < order.size(); ++i)
        rank[order[i]] = i;
    std::vector<double> firstDay(pairs.size());
    std::vector<QByteArray> securityText(pairs.size()), sideText(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        // An unreadable first date counts as day 0.
        firstDay[i] = orZero(dayNumber(QByteArrayView(pairs[i].firstDate)));
        securityText[i] = pairs[i].security.toUtf8();
        sideText[i] = pairs[i].side.toUtf8();
    }

    std::vector<const MarkedSale*> sales;
    for (const MarkedSale& sale : marked.sales)
        if (pairs[sale.pair].carded)
            sales.push_back(&sale);
    // The pointers point into marked.sales, which lives until the end of this function.
    std::sort(sales.begin(), sales.end(), [&rank](const auto* a, const auto* b) {
        if (a->pair != b->pair)
            return rank[a->pair] < rank[b->pair];
        return earlier(a->date, a->recTime, a->rowid, b->date, b->recTime, b->rowid);
    });
    Statement& insert = db.cached(QStringLiteral(
        "INSERT INTO ROR (SECURITY, CATAGORY, DAYS, BUY, SOLD, SHARES, PRICE, COMM, NET, GL, ROR,"
        " C_O, L_S) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const MarkedSale* sale : sales) {
        const MarkedPair& pair = pairs[sale->pair];
        // Days can be fractional, because dayNumber keeps the time of day.
        const double days = orZero(dayNumber(sale->date)) - firstDay[sale->pair];
        insert.reset();
        insert.bindText(1, securityText[sale->pair]);
        insert.bind(2, sale->category);
        insert.bindText(3, daysText(days));
        // BUY gets the pair's first date as stored.
        insert.bindText(4, pair.firstDate);
        insert.bindText(5, sale->date);
        insert.bind(6, sale->shares);
        insert.bind(7, sale->price);
        insert.bind(8, sale->commission);
        insert.bindNumber(9, sale->sellBasis);
        insert.bindNumber(10, sale->sellGl);
        bindRate(insert, 11, sale->sellGl, sale->sellBasis, days);
        insert.bindText(12, pair.open ? "O" : "C");
        insert.bindText(13, sideText[sale->pair]);
        insert.run();
    }

    // Open positions: from the first trade of the security and side to now.
    QHash<QString, size_t> pairOf;
    // The same security, NUL, side key as in markRows, so that each holding finds its pair.
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].carded && pairs[i].open && pairs[i].hasTrade)
            pairOf.insert(pairs[i].security + QChar(0) + pairs[i].side, i);
    Statement open = db.prepare(
        QStringLiteral("SELECT SECURITY, TOTSHARES, AVGPRICE, CURR_PRICE, G_L, L_S FROM UpdateV"
                       " WHERE SECURITY IS NOT NULL AND L_S IS NOT NULL ORDER BY SECURITY, L_S"));
    const QString sold = toStoredDate(now);
    // All open rows end at the same moment, read once.
    const double soldDay = orZero(dayNumber(sold));
    while (open.next()) {
        const auto first = pairOf.constFind(open.text(0) + QChar(0) + open.text(5));
        if (first == pairOf.constEnd())
            continue; // a position without a trade has no first mark
        const QByteArray& buy = pairs[*first].firstDate;
        const double days = soldDay - orZero(dayNumber(QByteArrayView(buy)));
        // Basis is TOTSHARES times AVGPRICE. If either is NULL the basis is 0 and the rate is left
        // NULL.
        const double basis = orZero(open.numberOrNull(1)) * orZero(open.numberOrNull(2));
        const double gain = orZero(open.numberOrNull(4));
        insert.reset();
        insert.bind(1, open.value(0));
        insert.bindText(2, "Open");
        insert.bindText(3, daysText(days));
        insert.bindText(4, buy);
        insert.bind(5, sold);
        insert.bind(6, open.value(1));
        insert.bind(7, open.value(3));
        // COMM is 0 because an open position has no sale commission.
        insert.bindNumber(8, 0.0);
        insert.bindNumber(9, basis);
        insert.bindNumber(10, gain);
        bindRate(insert, 11, gain, basis, days);
        insert.bindText(12, "O");
        insert.bind(13, open.value(5));
        insert.run();
    }
    tx.commit();
}

} // namespace holdfolio::valuation
