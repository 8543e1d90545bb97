#include "app/valuation/Holdings.h"

#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "app/valuation/Values.h"
#include "common/FormatFloat.h"

#include <cmath>

namespace holdfolio {

using valuation::OptNumber;
using valuation::orZero;
using valuation::plus;
using valuation::toVariant;

namespace {

constexpr QStringView kAmountPicture = u"$#,##0.00;(#,##0.00)";

// The firm view as a condition on invest.FIRM with one parameter. Firm names compare without
// regard to case, as names typed into a firm box do; an empty name binds NULL, which matches
// nothing.
QString firmCondition(const FirmFilter& filter) {
    return filter.active ? QStringLiteral("i.FIRM = ? COLLATE NOCASE") : QStringLiteral("1");
}

void bindFirm(Statement& s, int position, const FirmFilter& filter) {
    if (filter.active)
        s.bind(position, filter.firm.isEmpty() ? QVariant() : QVariant(filter.firm));
}

ShownAmount shown(double value) {
    ShownAmount a;
    a.value = value;
    a.text = formatFloat(kAmountPicture, value);
    a.red = a.text.contains(u'(');
    return a;
}

// Halves go to the even neighbour, so half a share or less is no position.
bool holdsShares(const OptNumber& totalShares) {
    return totalShares && std::nearbyint(*totalShares) > 0;
}

void writeInfoRow(Database& db, double value, std::optional<double> cash) {
    if (cash) {
        Statement& s = db.cached(QStringLiteral(
            "UPDATE invest SET CURR_VALUE = ?, CASH_BAL = ? WHERE CATAGORY = 'Info'"));
        s.bindAll({value, *cash});
        s.run();
    } else {
        Statement& s =
            db.cached(QStringLiteral("UPDATE invest SET CURR_VALUE = ? WHERE CATAGORY = 'Info'"));
        s.bindAll({value});
        s.run();
    }
}

// The single figure of an aggregate query; the statement is left ready for reuse.
double singleNumber(Statement& s) {
    const double value = s.next() ? s.number(0) : 0.0;
    s.reset();
    return value;
}

double rememberedOrComputedCash(Database& db, const TotalsState& state) {
    if (state.rememberedCash)
        return *state.rememberedCash;
    return roundAsShown(u"###0.00", cashBalance(db, state.filter));
}

} // namespace

std::optional<double> RollupRow::totalShares() const { return plus(sharesSql, newShares); }

QList<RollupRow> readRollup(Database& db, const FirmFilter& filter) {
    // One scan gives both the positions and the account value. info holds one card per
    // security, so its columns are plain values within each group.
    Statement& s = db.cached(
        QStringLiteral(
            "SELECT i.SECURITY, i.L_S,"
            " sum(CASE WHEN i.CATAGORY <> 'Info' THEN i.SHARES_SQL END),"
            " sum(CASE WHEN i.CATAGORY <> 'Info' THEN i.NEWSHARES END),"
            " sum(CASE WHEN i.CATAGORY <> 'Info' THEN i.NETD END),"
            " sum(CASE WHEN %1 THEN (i.SHARES_SQL + i.NEWSHARES) * f.CURR_PRICE END),"
            " f.SYMBOL, f.XTYPE, f.CURR_PRICE, f.HIGHPRICE, f.LOWPRICE, f.VOLUME, f.CHANGE1,"
            " f.QUOTE_DATE, f.BID, f.ASK, f.COMPANY, f.EXCHANGE"
            " FROM invest i JOIN info f ON f.SECURITY = i.SECURITY"
            " GROUP BY i.SECURITY, i.L_S ORDER BY i.SECURITY, i.L_S")
            .arg(firmCondition(filter)));
    bindFirm(s, 1, filter);
    QList<RollupRow> rows;
    while (s.next()) {
        RollupRow r;
        r.security = s.text(0);
        r.side = s.text(1);
        r.sharesSql = s.numberOrNull(2);
        r.newShares = s.numberOrNull(3);
        r.netd = s.numberOrNull(4);
        r.value = s.numberOrNull(5);
        r.symbol = s.value(6);
        r.xtype = s.value(7);
        r.currPrice = s.value(8);
        r.highPrice = s.value(9);
        r.lowPrice = s.value(10);
        r.volume = s.value(11);
        r.change1 = s.value(12);
        r.quoteDate = s.value(13);
        r.bid = s.value(14);
        r.ask = s.value(15);
        r.company = s.value(16);
        r.exchange = s.value(17);
        rows.append(std::move(r));
    }
    return rows;
}

void rebuildHoldings(Database& db, const TotalsState& state) {
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM UpdateV"));
    const QList<RollupRow> rollup = readRollup(db, state.filter);

    RowInserter insert(db, schema::UpdateV,
                       {"SECURITY", "SYMBOL", "XTYPE", "CURR_PRICE", "CURRVAL", "TOTSHARES",
                        "AVGPRICE", "G_L", "XPERCENT", "NET", "L_S", "HIGHPRICE", "VOLUME",
                        "LOWPRICE", "CHANGE1", "QUOTE_DATE", "BID", "ASK", "COMPANY", "EXCHANGE"});
    double value = 0;
    for (const RollupRow& r : rollup) {
        value += orZero(r.value);
        const OptNumber total = r.totalShares();
        if (!holdsShares(total))
            continue;
        const OptNumber price =
            r.currPrice.isNull() ? OptNumber() : OptNumber(r.currPrice.toDouble());
        const OptNumber net = r.netd;
        const OptNumber avg = net ? OptNumber(*net / *total) : OptNumber();
        const OptNumber currVal = price ? OptNumber(*price * *total) : OptNumber();
        const OptNumber gain = currVal && net ? OptNumber(*currVal - *net) : OptNumber();
        // A position with no net cost has no meaningful percentage; it stays empty.
        const OptNumber percent =
            gain && *net != 0 ? OptNumber((*currVal - *net) / *net * 100) : OptNumber();
        insert.insert({r.security, r.symbol, r.xtype, r.currPrice, toVariant(currVal), *total,
                       toVariant(avg), toVariant(gain), toVariant(percent), toVariant(net), r.side,
                       r.highPrice, r.volume, r.lowPrice, r.change1, r.quoteDate, r.bid, r.ask,
                       r.company, r.exchange});
    }
    writeInfoRow(db, value, rememberedOrComputedCash(db, state));
    adjustShortSigns(db);
    tx.commit();
}

void adjustShortSigns(Database& db) {
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE UpdateV SET G_L = G_L * -1 WHERE L_S = 'S'"));
    db.exec(QStringLiteral("UPDATE UpdateV SET XPERCENT = XPERCENT * -1 WHERE L_S = 'S'"));
    tx.commit();
}

double accountValue(Database& db, const FirmFilter& filter) {
    Statement& s = db.cached(
        QStringLiteral("SELECT sum((i.SHARES_SQL + i.NEWSHARES) * f.CURR_PRICE)"
                       " FROM invest i JOIN info f ON f.SECURITY = i.SECURITY WHERE %1")
            .arg(firmCondition(filter)));
    bindFirm(s, 1, filter);
    return singleNumber(s);
}

ShownAmount refreshAccountValue(Database& db, const FirmFilter& filter) {
    return shown(accountValue(db, filter));
}

double cashBalance(Database& db, const FirmFilter& filter) {
    // The first matching rule decides each row's part; rows of one category and security
    // always share a rule, so summing rows equals summing their groups.
    Statement& s = db.cached(QStringLiteral("SELECT sum(CASE"
                                            " WHEN trim(i.CATAGORY) = 'Buy' THEN -i.NETD"
                                            " WHEN trim(i.CATAGORY) = 'Sell' THEN i.NET"
                                            " WHEN trim(i.CATAGORY) = 'Short' THEN i.NETD"
                                            " WHEN trim(i.CATAGORY) = 'Cover' THEN -i.NET"
                                            " WHEN trim(i.SECURITY) = 'Cash Trans' THEN i.NETD"
                                            " WHEN trim(i.CATAGORY) = 'Cash-Div' THEN i.NETD"
                                            " END) FROM invest i WHERE %1")
                                 .arg(firmCondition(filter)));
    bindFirm(s, 1, filter);
    return singleNumber(s);
}

ShownAmount computeCashBalance(Database& db, TotalsState& state) {
    const ShownAmount a = shown(cashBalance(db, state.filter));
    state.rememberedCash = roundAsShown(u"###0.00", a.value);
    return a;
}

void storeAccountTotals(Database& db, const TotalsState& state) {
    Transaction tx(db);
    const double value = accountValue(db, state.filter);
    writeInfoRow(db, value, rememberedOrComputedCash(db, state));
    tx.commit();
}

void storeAccountValue(Database& db, const FirmFilter& filter) {
    Transaction tx(db);
    writeInfoRow(db, accountValue(db, filter), std::nullopt);
    tx.commit();
}

PositionSummary showPositionSummary(Database& db, const CurrentRow& row) {
    Statement& s = db.cached(QStringLiteral(
        "SELECT f.CURR_PRICE, sum(i.SHARES_SQL), sum(i.NEWSHARES), sum(i.NETD)"
        " FROM info f JOIN invest i ON f.SECURITY = i.SECURITY"
        " WHERE i.SECURITY = ? AND i.L_S = ?"));
    s.bindAll({row.security, row.side});
    OptNumber price, total, net;
    if (s.next()) {
        price = s.numberOrNull(0);
        total = plus(s.numberOrNull(1), s.numberOrNull(2));
        net = s.numberOrNull(3);
    }
    s.reset();

    PositionSummary p;
    if (holdsShares(total)) {
        p.open = true;
        p.sellCoverEnabled = true;
        p.currentPrice = price;
        const double shares = *total;
        const double cost = orZero(net);
        const double currVal = orZero(price) * shares;
        const double gain = currVal - cost;
        const double percent = cost != 0 ? gain / cost * 100 : 0.0;
        const bool isShort = row.side == u"S";
        p.avgPrice = formatFloat(u"###0.####", cost / shares);
        p.totalShares = formatFloat(u"#,##0.#####", shares);
        p.totalCost = formatFloat(u"$#,##0.##", cost);
        p.currentValue = formatFloat(u"$#,##0.##", currVal);
        p.side = row.side;
        p.gainLoss = isShort ? formatFloat(u"$#,##0.##", -gain) : formatFloat(u"$#,##0.#0", gain);
        p.percent = (isShort ? formatFloat(u"##.##%", -percent) : formatFloat(u"#0.00%", percent)) +
                    u' ' + p.side;
        return p;
    }

    const QString na = QLatin1StringView(kNotAvailable);
    p.avgPrice = p.totalShares = p.totalCost = p.currentValue = p.gainLoss = p.percent = p.side =
        na;
    if (row.side.isEmpty())
        return p;
    p.totalShares = QLatin1StringView(kClosed);
    p.totalSharesBold = true;
    const QString category = row.category.trimmed();
    if (category == u"Sell" || category == u"Cover") {
        const double gain = orZero(row.sellGl);
        const double basis = orZero(row.sellBasis);
        p.gainLoss = formatFloat(u"$#,##0.#0", gain);
        // A sale recorded without an average has no basis to measure against.
        if (gain == 0 || basis != 0)
            p.percent = formatFloat(u"#0.00%", gain == 0 ? 0.0 : gain / basis * 100) + u' ' +
                        p.side;
    }
    p.totalSharesColour = p.gainLoss.contains(u'-') ? FigureColour::Red : FigureColour::Green;
    return p;
}

void markOpenPositions(Database& db) {
    // One pass over the transactions; rows whose marks already hold the new values are left
    // alone, so a repeated build writes little.
    const QString newCo = QStringLiteral(
        "(CASE WHEN (SECURITY, L_S) IN (SELECT SECURITY, L_S FROM UpdateV) THEN 'O' ELSE 'C' END)");
    const QString newM = QStringLiteral(
        "(CASE WHEN ROWID IN (SELECT * FROM firsts) THEN 'X' WHEN M = 'X' THEN ' ' ELSE M END)");
    Transaction tx(db);
    db.exec(QStringLiteral(
                "WITH firsts AS (SELECT (SELECT j.ROWID FROM invest j"
                " WHERE j.SECURITY = p.SECURITY AND j.L_S = p.L_S"
                " ORDER BY j.XDATE, j.REC_TIME, j.ROWID LIMIT 1)"
                " FROM (SELECT DISTINCT SECURITY, L_S FROM invest"
                " WHERE CATAGORY COLLATE NOCASE IN ('Buy', 'Sell', 'Short', 'Cover')) p)"
                " UPDATE invest SET C_O = %1, M = %2 WHERE C_O IS NOT %1 OR M IS NOT %2")
                .arg(newCo, newM));
    tx.commit();
}

} // namespace holdfolio
