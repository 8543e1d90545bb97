#include "app/valuation/RateOfReturn.h"

#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "app/valuation/Holdings.h"
#include "app/valuation/Values.h"
#include "common/DateText.h"

#include <cmath>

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

// First trade of the current security and side, separately for its open and closed rows.
struct FirstTrades {
    QString security, side;
    QString date[2];
    double day[2] = {0, 0};
    bool seen[2] = {false, false};
};

} // namespace

void buildRateOfReturn(Database& db, const QDateTime& now) {
    Transaction tx(db);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS ROR"));
    db.exec(schema::ROR.createSql());
    markOpenPositions(db);
    RowInserter ror(db, schema::ROR,
                    {"SECURITY", "CATAGORY", "DAYS", "BUY", "SOLD", "SHARES", "PRICE", "COMM",
                     "NET", "GL", "ROR", "C_O", "L_S"});

    // Sales: each measured from the first row of its security, side and open/closed mark.
    Statement rows = db.prepare(QStringLiteral(
        "SELECT i.SECURITY, i.L_S, i.C_O, i.XDATE, i.CATAGORY, i.SHARES, i.PRICE, i.COMMISSION,"
        " i.SELLBASIS, i.SELLGL FROM invest i JOIN info f ON f.SECURITY = i.SECURITY"
        " WHERE i.L_S IS NOT NULL AND i.C_O IS NOT NULL"
        " ORDER BY i.SECURITY, i.L_S, i.XDATE, i.REC_TIME, i.ROWID"));
    FirstTrades first;
    while (rows.next()) {
        const QString security = rows.text(0);
        const QString side = rows.text(1);
        if (security != first.security || side != first.side)
            first = FirstTrades{security, side, {}, {}, {}};
        const QString mark = rows.text(2);
        const int m = mark == u"O" ? 1 : 0; // markOpenPositions leaves only "O" and "C"
        const QString date = rows.text(3);
        if (!first.seen[m]) {
            first.seen[m] = true;
            first.date[m] = date;
            first.day[m] = orZero(dayNumber(date));
        }
        const QString category = rows.text(4).trimmed();
        if (category != u"Sell" && category != u"Cover")
            continue;
        const double days = orZero(dayNumber(date)) - first.day[m];
        const double basis = orZero(rows.numberOrNull(8));
        const double gain = orZero(rows.numberOrNull(9));
        ror.insert({security, rows.value(4), daysText(days), first.date[m], date, rows.value(5),
                    rows.value(6), rows.value(7), basis, gain, rateValue(gain, basis, days), mark,
                    side});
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
        ror.insert({open.value(0), QStringLiteral("Open"), daysText(days), buy, sold,
                    open.value(1), open.value(3), 0.0, basis, gain, rateValue(gain, basis, days),
                    open.value(6), open.value(5)});
    }
    tx.commit();
}

} // namespace holdfolio
