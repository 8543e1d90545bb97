// The holdings rollup and the account totals: what the user holds now, derived from the
// transactions every time it is asked for.
//
// rebuildHoldings refills UpdateV (one row per open security and side) and stores the account's
// value and cash balance in the Info row; the other functions compute the figures the Activity
// page shows. Every function works on the open account database, runs its writes as one
// transaction (a failure leaves the tables as they were) and throws StoreError.
#pragma once

#include "app/store/Database.h"

#include <QList>
#include <QString>
#include <optional>

namespace holdfolio {

// The Activity page's brokerage-firm view. When active, only rows of `firm` count; an empty
// firm name matches no row at all (the view chosen before a firm is picked).
struct FirmFilter {
    bool active = false;
    QString firm;
};

// What the Activity page keeps between the total computations.
struct TotalsState {
    FirmFilter filter;
    // The cash balance last shown, rounded to cents. Unset until computeCashBalance runs;
    // storeAccountTotals then computes it afresh rather than storing a made-up 0.
    std::optional<double> rememberedCash;
};

// An amount as a summary box shows it: "$#,##0.00;(#,##0.00)", red when it holds "(".
struct ShownAmount {
    double value = 0;
    QString text;
    bool red = false;
};

// One security and side of the rollup, with every row's figures summed. Sums of a group in
// which every row leaves the column empty stay empty.
struct RollupRow {
    QString security;
    QString side; // L_S
    std::optional<double> sharesSql, newShares, netd;
    // Σ (SHARES_SQL + NEWSHARES) × CURR_PRICE over the group's rows, for the account value.
    std::optional<double> value;
    bool sideNull = false; // L_S empty in the database, not just blank
    // The security card's columns, as stored.
    QVariant symbol, xtype, currPrice, highPrice, lowPrice, volume, change1, quoteDate, bid, ask,
        company, exchange;

    std::optional<double> totalShares() const; // Σ SHARES_SQL + Σ NEWSHARES
};

// The rollup of every security and side that has a security card, in security then side order:
// the one scan of the transactions that rebuildHoldings makes. With an active filter, `value`
// counts only that firm's rows (the shares and costs never do).
QList<RollupRow> readRollup(Database& db, const FirmFilter& filter = {});

// Empties and refills UpdateV, stores the account totals (storeAccountTotals) and turns the
// gain figures of short rows around (adjustShortSigns). A position whose shares round to 0 or
// less (half a share or less) gets no row. XPERCENT of a position with no net cost is empty.
void rebuildHoldings(Database& db, const TotalsState& state = {});

// Negates G_L and XPERCENT of every short holdings row. A toggle: rebuildHoldings applies it
// once after each refill; nothing else should.
void adjustShortSigns(Database& db);

// Σ (SHARES_SQL + NEWSHARES) × CURR_PRICE over every transaction row of a security with a card
// (short positions count positive, no half-share rule); 0 when no row matches.
double accountValue(Database& db, const FirmFilter& filter);
ShownAmount refreshAccountValue(Database& db, const FirmFilter& filter);

// The cash balance by category rules over NET and NETD; remembers it, rounded to cents, in
// state for storeAccountTotals.
double cashBalance(Database& db, const FirmFilter& filter);
ShownAmount computeCashBalance(Database& db, TotalsState& state);

// The cash balance and the account value from one pass over the transactions, with the same
// figures as computeCashBalance followed by refreshAccountValue (what a posted transaction and
// a change of view show); remembers the cash balance in state as computeCashBalance does.
struct ShownTotals {
    ShownAmount cash, value;
};
ShownTotals refreshAccountTotals(Database& db, TotalsState& state);

// Writes CURR_VALUE (the account value under state's filter) and CASH_BAL (the remembered
// cash balance, computed now when none is remembered) into the Info row.
void storeAccountTotals(Database& db, const TotalsState& state);
// Writes CURR_VALUE only.
void storeAccountValue(Database& db, const FirmFilter& filter);

// The current transaction row, as the position summary needs it.
struct CurrentRow {
    QString security;
    QString side; // L_S; empty for rows without a side
    QString category;
    std::optional<double> sellGl, sellBasis;
};

enum class FigureColour { Black, Green, Red };

// The summary panel's figures for the current row's security and side.
struct PositionSummary {
    bool open = false;
    bool sellCoverEnabled = false; // the four sell and cover commands
    QString avgPrice, totalShares, totalCost, currentValue, gainLoss, percent, side;
    FigureColour totalSharesColour = FigureColour::Black;
    bool totalSharesBold = false;
    // The position's current price (for the entry form's price box); empty when no position.
    std::optional<double> currentPrice;
};

inline constexpr const char* kNotAvailable = "N/A";
inline constexpr const char* kClosed = "CLOSED";

PositionSummary showPositionSummary(Database& db, const CurrentRow& row);

// Sets C_O on every transaction row ("O" where the security and side has a holdings row, "C"
// elsewhere) and M = "X" on the first row, by date then entry time, of each security and side
// that has a Buy, Sell, Short or Cover; an "X" elsewhere becomes a blank.
void markOpenPositions(Database& db);

} // namespace holdfolio
