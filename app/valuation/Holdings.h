// The holdings rollup and the account totals: what the user holds now, derived from the
// transactions every time it is asked for.
//
// rebuildHoldings refills UpdateV (one row per open security and side) and stores the account's
// value and cash balance in the Info row; the other functions compute the figures the Activity
// page shows, as numbers (app/session turns them into texts and colours). Every function works
// on the open account database, runs its writes as one transaction (a failure leaves the tables
// as they were) and throws StoreError. A write of the Info row that changes it is a change of
// the transactions (DataChange::Transactions); UpdateV is scratch and announces nothing.
#pragma once

#include "app/store/Database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace holdfolio::valuation {

// The Activity page's brokerage-firm view. When active, only rows of `firm` count; an empty
// firm name matches no row at all (the view chosen before a firm is picked). Firm names compare
// without regard to case, as names typed into a firm box do.
struct FirmFilter {
    bool active = false;
    QString firm;
};

// What the Activity page keeps between the total computations.
struct TotalsState {
    FirmFilter filter;
    // The cash balance last shown, rounded to cents. Unset until a cash balance is computed;
    // storeAccountTotals then computes it afresh rather than storing a made-up 0.
    std::optional<double> rememberedCash;
};

// One security and side of the rollup, with every row's figures summed. Sums of a group in
// which every row leaves the column empty stay empty.
struct RollupRow {
    QString security;
    QString side;          // L_S
    bool sideNull = false; // L_S empty in the database, not just blank
    std::optional<double> sharesSql, newShares, netd;
    // The security card's columns, as stored.
    QVariant symbol, xtype, currPrice, highPrice, lowPrice, volume, change1, quoteDate, bid, ask,
        company, exchange;

    std::optional<double> totalShares() const; // Σ SHARES_SQL + Σ NEWSHARES
};

// The rollup of every security and side that has a security card, in security then side order:
// the one scan of the transactions that rebuildHoldings makes.
QList<RollupRow> readRollup(Database& db);

// A position's figures as its holdings row holds them, from the card's price, the total shares
// and the net cost: AVGPRICE, CURRVAL, G_L (CURRVAL − NET) and XPERCENT (G_L / NET × 100), each
// empty where an input is, XPERCENT also where NET is 0. Short signs are not turned here.
struct PositionFigures {
    std::optional<double> average, currentValue, gain, percent;
};
PositionFigures positionFigures(std::optional<double> price, double totalShares,
                                std::optional<double> net);

// Empties and refills UpdateV, stores the account totals (as storeAccountTotals) and turns the
// gain figures of short rows around (adjustShortSigns). A position whose shares round to 0 or
// less (half a share or less) gets no row.
void rebuildHoldings(Database& db, const TotalsState& state = {});

// Negates G_L and XPERCENT of every short holdings row. A toggle: rebuildHoldings applies it
// once after each refill; nothing else should.
void adjustShortSigns(Database& db);

// The two account totals the Activity page shows.
struct AccountTotals {
    // By category rules over NET and NETD: Buy −NETD, Sell +NET, Short +NETD, Cover −NET,
    // "Cash Trans" rows and Cash-Div +NETD (the first rule that matches), 0 when none does.
    double cash = 0;
    // Σ (SHARES_SQL + NEWSHARES) × CURR_PRICE over every transaction row of a security with a
    // card (each card's shares summed, then priced): short positions count positive and no
    // half-share rule applies; 0 when none.
    double value = 0;
};

// The totals functions below go over the transactions once; a connection then keeps where the
// pass ended and, while nothing but appended rows come, later calls read only those rows. The
// figures are the same to the last bit.

// Both totals from one pass over the transactions; remembers the cash balance, rounded to
// cents, in state for storeAccountTotals. What a posted transaction or a change of view shows.
AccountTotals refreshAccountTotals(Database& db, TotalsState& state);
// The cash balance alone, remembered as refreshAccountTotals does.
double computeCashBalance(Database& db, TotalsState& state);
// The account value alone.
double refreshAccountValue(Database& db, const FirmFilter& filter);

// Writes CURR_VALUE (the account value under state's filter) and CASH_BAL (the remembered
// cash balance, computed now when none is remembered) into the Info row.
void storeAccountTotals(Database& db, const TotalsState& state);
// One transaction row's part of the cash balance by the rules of AccountTotals::cash; empty when
// no rule takes the row. A null category is an empty one in the database.
std::optional<double> cashPartOfRow(const QString& category, const QString& security,
                                    std::optional<double> net, std::optional<double> netd);
// Both totals from one pass, remembered as refreshAccountTotals does and written into the Info
// row as storeAccountTotals writes them: what a posted transaction shows and leaves stored.
AccountTotals refreshAndStoreAccountTotals(Database& db, TotalsState& state);
// Writes CURR_VALUE only.
void storeAccountValue(Database& db, const FirmFilter& filter);

// The current transaction row, as the position summary needs it.
struct CurrentRow {
    QString security;
    QString side; // L_S; empty for rows without a side
    QString category;
    std::optional<double> sellGl, sellBasis;
};

// The summary panel's figures for the current row's security and side.
struct PositionSummary {
    enum class State {
        NoSide, // the row has no side (cash rows): nothing to show
        Closed, // no shares held, or half a share or less
        Open,   // the sell and cover commands apply
    };
    State state = State::NoSide;
    QString side; // the row's L_S

    // An open position, with the figures of its holdings row (empty ones read as 0): gain and
    // percent turned around on a short position, as the holdings table turns them.
    double averagePrice = 0, totalShares = 0, totalCost = 0, currentValue = 0, gain = 0,
           percent = 0;
    // The card's current price (for the entry form's price box); empty when not open or none.
    std::optional<double> currentPrice;

    // A closed position whose row is a Sell or Cover: the sale's recorded gain, and that gain as
    // a percentage of its basis (0 for no gain; empty when a gain has no basis to measure by).
    std::optional<double> saleGain, salePercent;

    bool open() const { return state == State::Open; }
    bool isShort() const { return side == u"S"; }
};

PositionSummary showPositionSummary(Database& db, const CurrentRow& row);

// Sets C_O on every transaction row ("O" where the security and side has a holdings row, "C"
// elsewhere) and M = "X" on the first row, by date then entry time, of each security and side
// that has a Buy, Sell, Short or Cover; an "X" elsewhere becomes a blank. A change of the
// transactions when any mark changed.
void markOpenPositions(Database& db);

} // namespace holdfolio::valuation
