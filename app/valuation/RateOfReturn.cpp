#include "app/valuation/RateOfReturn.h"

#include "app/store/Schema.h"
#include "app/valuation/Marks.h"
#include "app/valuation/Values.h"
#include "common/DateText.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace holdfolio {

using valuation::dayNumber;
using valuation::orZero;

std::optional<double> annualisedReturn(double gain, double basis, double days) {
    if (basis == 0)
        return std::nullopt;
    const double ratio = gain / basis;
    if (days > 1 && ratio != 0)
        return ratio / days * 365 * 100;
    return ratio * 365 * 100;
}

namespace {

QString daysText(double days) {
    return days < 1 ? QStringLiteral("1") : QString::number(qint64(std::nearbyint(days)));
}

bool earlier(const valuation::MarkedRow& a, const valuation::MarkedRow& b) {
    if (a.date != b.date)
        return a.date < b.date;
    if (a.recTime != b.recTime)
        return a.recTime < b.recTime;
    return a.rowid < b.rowid;
}

QVariant rateValue(double gain, double basis, double days) {
    const std::optional<double> rate = annualisedReturn(gain, basis, days);
    return rate ? QVariant(*rate) : QVariant();
}

} // namespace

void buildRateOfReturn(Database& db, const QDateTime& now) {
    Transaction tx(db);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS ROR"));
    db.exec(schema::ROR.createSql());
    const std::vector<valuation::MarkedRow> rows = valuation::markRows(db);

    // Sales: each measured from the first row of its security, side and open/closed mark;
    // open positions from the row that carries the position's first mark.
    QHash<QString, const valuation::MarkedRow*> firstOf;     // security, side, mark
    QHash<QString, const valuation::MarkedRow*> markedFirst; // security, side
    std::vector<const valuation::MarkedRow*> sales;
    for (const valuation::MarkedRow& r : rows) {
        if (!r.carded)
            continue;
        const QString pair = r.security + QChar(0) + r.side;
        const QString key = pair + QChar(0) + (r.open ? u'O' : u'C');
        auto it = firstOf.find(key);
        if (it == firstOf.end())
            firstOf.insert(key, &r);
        else if (earlier(r, **it))
            *it = &r;
        if (r.first && r.open)
            markedFirst.insert(pair, &r);
        if (r.sale)
            sales.push_back(&r);
    }
    std::sort(sales.begin(), sales.end(), [](const auto* a, const auto* b) {
        if (a->security != b->security)
            return a->security < b->security;
        if (a->side != b->side)
            return a->side < b->side;
        return earlier(*a, *b);
    });
    Statement& insert = db.cached(QStringLiteral(
        "INSERT INTO ROR (SECURITY, CATAGORY, DAYS, BUY, SOLD, SHARES, PRICE, COMM, NET, GL, ROR,"
        " C_O, L_S) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const valuation::MarkedRow* sale : sales) {
        const QString mark = sale->open ? QStringLiteral("O") : QStringLiteral("C");
        const QString& buy =
            firstOf.value(sale->security + QChar(0) + sale->side + QChar(0) + mark)->date;
        const double days = orZero(dayNumber(sale->date)) - orZero(dayNumber(buy));
        insert.reset();
        insert.bindAll({sale->security, sale->category, daysText(days), buy, sale->date,
                        sale->shares, sale->price, sale->commission, sale->sellBasis, sale->sellGl,
                        rateValue(sale->sellGl, sale->sellBasis, days), mark, sale->side});
        insert.run();
    }

    // Open positions: from the first trade of the security and side to now.
    Statement open = db.prepare(
        QStringLiteral("SELECT SECURITY, TOTSHARES, AVGPRICE, CURR_PRICE, G_L, L_S FROM UpdateV"
                       " WHERE SECURITY IS NOT NULL AND L_S IS NOT NULL ORDER BY SECURITY, L_S"));
    const QString sold = toStoredDate(now);
    const double soldDay = orZero(dayNumber(sold));
    while (open.next()) {
        const valuation::MarkedRow* first =
            markedFirst.value(open.text(0) + QChar(0) + open.text(5));
        if (!first)
            continue; // a position without a trade has no first mark
        const QString& buy = first->date;
        const double days = soldDay - orZero(dayNumber(buy));
        const double basis = orZero(open.numberOrNull(1)) * orZero(open.numberOrNull(2));
        const double gain = orZero(open.numberOrNull(4));
        insert.reset();
        insert.bindAll({open.value(0), QStringLiteral("Open"), daysText(days), buy, sold,
                        open.value(1), open.value(3), 0.0, basis, gain,
                        rateValue(gain, basis, days), QStringLiteral("O"), open.value(5)});
        insert.run();
    }
    tx.commit();
}

} // namespace holdfolio
