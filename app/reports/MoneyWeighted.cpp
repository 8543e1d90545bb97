/*
 * Builds the cash-flow series for XIRR and solves them. One series covers the whole account, built
 * from deposits and withdrawals in the invest table and ending with today's worth from the account
 * totals. The other series are one per security, built from its buys, sales, short sales, covers
 * and cash dividends and ending with its current value from UpdateV. Flows are read in date then
 * row order, and only securities with a Buy or Short row get a rate.
 */
#include "app/reports/MoneyWeighted.h"

#include "app/valuation/Holdings.h"
#include "common/DateText.h"

#include <map>

namespace holdfolio::reports {
namespace {

// Text that is not a stored date gives an invalid QDate; the flow is still kept.
QDate storedDay(const QString& text) {
    const std::optional<QDateTime> d = fromStoredDate(text);
    return d ? d->date() : QDate();
}

} // namespace

std::vector<CashFlow> accountFlows(Database& db, const QDate& today) {
    std::vector<CashFlow> flows;
    Statement s = db.prepare(QStringLiteral(
        "SELECT XDATE, NETD, trim(CATAGORY) FROM invest WHERE trim(CATAGORY) IN ('Deposit', "
        "'Withdrawal') ORDER BY XDATE, ROWID"));
    while (s.next())
        flows.push_back({storedDay(s.text(0)), -s.number(1)});
    valuation::TotalsState state;
    // A fresh TotalsState is used on each call, so the worth is recomputed from the database
    // rather than reused.
    const valuation::AccountTotals totals = valuation::refreshAccountTotals(db, state);
    const double worth = totals.value + totals.cash;
    flows.push_back({today, worth});
    return flows;
}

MoneyWeightedReturns moneyWeightedReturns(Database& db, const QDate& today) {
    MoneyWeightedReturns out;
    out.account = xirr(accountFlows(db, today));

    std::map<QString, std::vector<CashFlow>> bySecurity;
    std::map<QString, bool> traded;
    Statement s = db.prepare(QStringLiteral(
        "SELECT SECURITY, XDATE, trim(CATAGORY), NET FROM invest WHERE SECURITY <> 'Cash Trans' "
        "AND trim(CATAGORY) IN ('Buy', 'Sell', 'Short', 'Cover', 'Cash-Div') "
        "ORDER BY XDATE, ROWID"));
    while (s.next()) {
        const QString category = s.text(2);
        const double net = s.number(3);
        // What the investor paid (negative) or received (positive).
        const bool paid = category == u"Buy" || category == u"Cover";
        bySecurity[s.text(0)].push_back({storedDay(s.text(1)), paid ? -net : net});
        // Only a Buy or a Short marks a security as traded. A security with only sales or
        // dividends gets no rate, even though its flows are collected.
        if (category == u"Buy" || category == u"Short")
            traded[s.text(0)] = true;
    }
    // What is held now comes back as the last flow; a short position is owed, not owned.
    Statement held = db.prepare(QStringLiteral(
        "SELECT SECURITY, sum(CASE WHEN L_S = 'S' THEN -CURRVAL ELSE CURRVAL END) FROM UpdateV "
        "GROUP BY SECURITY"));
    // Every holdings row adds one final flow dated today, including securities that have no trade
    // rows.
    while (held.next())
        bySecurity[held.text(0)].push_back({today, held.number(1)});
    // std::map iterates in name order, so the securities come out sorted by name.
    for (const auto& [security, flows] : bySecurity)
        if (traded.count(security))
            out.securities.push_back({security, xirr(flows)});
    return out;
}

} // namespace holdfolio::reports
