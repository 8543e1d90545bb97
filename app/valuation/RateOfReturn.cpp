#include "app/valuation/RateOfReturn.h"

#include "app/store/Schema.h"
#include "app/valuation/Holdings.h"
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

QVariant rateValue(double gain, double basis, double days) {
    const std::optional<double> rate = annualisedReturn(gain, basis, days);
    return rate ? QVariant(*rate) : QVariant();
}

// Where a row stands in its position's history: date, then entry time, then storage order.
struct Moment {
    QString date, recTime;
    qint64 rowid = 0;
    bool operator<(const Moment& o) const {
        if (date != o.date)
            return date < o.date;
        if (recTime != o.recTime)
            return recTime < o.recTime;
        return rowid < o.rowid;
    }
};

struct Sale {
    QString key; // security, side and open/closed mark
    QString security, side, mark;
    Moment when;
    QVariant category, shares, price, commission;
    double basis = 0, gain = 0;
};

} // namespace

void buildRateOfReturn(Database& db, const QDateTime& now) {
    Transaction tx(db);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS ROR"));
    db.exec(schema::ROR.createSql());
    markOpenPositions(db);
    // Sales: each measured from the first row of its security, side and open/closed mark.
    // One pass in stored order finds both the sales and those first rows.
    Statement rows = db.prepare(QStringLiteral(
        "SELECT ROWID, SECURITY, L_S, C_O, XDATE, REC_TIME, CATAGORY, SHARES, PRICE, COMMISSION,"
        " SELLBASIS, SELLGL FROM invest WHERE L_S IS NOT NULL AND C_O IS NOT NULL"
        " AND SECURITY IN (SELECT SECURITY FROM info)"));
    QHash<QString, Moment> first;
    std::vector<Sale> sales;
    while (rows.next()) {
        const QString security = rows.text(1);
        const QString side = rows.text(2);
        const QString mark = rows.text(3);
        const QString key = security + QChar(0) + side + QChar(0) + mark;
        const Moment when{rows.text(4), rows.text(5), rows.value(0).toLongLong()};
        auto it = first.find(key);
        if (it == first.end())
            first.insert(key, when);
        else if (when < *it)
            *it = when;
        const QString category = rows.text(6).trimmed();
        if (category != u"Sell" && category != u"Cover")
            continue;
        sales.push_back(Sale{key, security, side, mark, when, rows.value(6), rows.value(7),
                             rows.value(8), rows.value(9), orZero(rows.numberOrNull(10)),
                             orZero(rows.numberOrNull(11))});
    }
    std::sort(sales.begin(), sales.end(), [](const Sale& a, const Sale& b) {
        if (a.security != b.security)
            return a.security < b.security;
        if (a.side != b.side)
            return a.side < b.side;
        return a.when < b.when;
    });
    Statement& insert = db.cached(QStringLiteral(
        "INSERT INTO ROR (SECURITY, CATAGORY, DAYS, BUY, SOLD, SHARES, PRICE, COMM, NET, GL, ROR,"
        " C_O, L_S) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Sale& sale : sales) {
        const QString& buy = first.value(sale.key).date;
        const double days = orZero(dayNumber(sale.when.date)) - orZero(dayNumber(buy));
        insert.reset();
        insert.bindAll({sale.security, sale.category, daysText(days), buy, sale.when.date,
                        sale.shares, sale.price, sale.commission, sale.basis, sale.gain,
                        rateValue(sale.gain, sale.basis, days), sale.mark, sale.side});
        insert.run();
    }

    // Open positions: from the first trade of the security and side to now.
    Statement open = db.prepare(QStringLiteral(
        "SELECT u.SECURITY, u.TOTSHARES, u.AVGPRICE, u.CURR_PRICE, u.G_L, u.L_S, i.C_O, i.XDATE"
        " FROM UpdateV u JOIN invest i ON i.SECURITY = u.SECURITY AND i.L_S = u.L_S"
        " WHERE i.C_O = 'O' AND i.M = 'X' ORDER BY u.SECURITY, u.L_S"));
    const QString sold = toStoredDate(now);
    const double soldDay = orZero(dayNumber(sold));
    while (open.next()) {
        const QString buy = open.text(7);
        const double days = soldDay - orZero(dayNumber(buy));
        const double basis = orZero(open.numberOrNull(1)) * orZero(open.numberOrNull(2));
        const double gain = orZero(open.numberOrNull(4));
        insert.reset();
        insert.bindAll({open.value(0), QStringLiteral("Open"), daysText(days), buy, sold,
                        open.value(1), open.value(3), 0.0, basis, gain,
                        rateValue(gain, basis, days), open.value(6), open.value(5)});
        insert.run();
    }
    tx.commit();
}

} // namespace holdfolio
