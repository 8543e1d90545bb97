// How each command starts an entry on the entry form: the kind's caption, panel and date label,
// the boxes filled from the list row that was current, whether the security box may be changed,
// and the refusals that keep the form from opening. Corrections start from the stored row.
// The row and its position are read from the account when the entry starts, so a list shown
// before another change still starts on what the file holds.
#pragma once

#include "app/ledger/Recording.h"
#include "app/store/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace holdfolio {

// The commands that start a new entry: the Transaction menu, the Activity tab strip and the
// list's pop-up menu. A dividend starts as a reinvested one.
enum class StartKind { Buy, Sell, Short, Cover, Dividend, Split, Cash };
// The pop-up menu names its row's security; the menu and the tab strip start from the pick.
enum class StartOrigin { Menu, TabStrip, PopUp };

// The list row current when the entry starts, as the file holds it now; empty when none.
struct SelectedRow {
    QString security, side, firm, category; // trimmed
};
SelectedRow selectedRow(Database& db, qint64 rowid);

// What the form shows first.
struct EntrySetup {
    bool cash = false;        // the cash panel, with `cashDraft`; else `draft`'s kind's panel
    ledger::EntryDraft draft; // kind, boxes, side and position
    ledger::CashDraft cashDraft;
    QString caption;   // "Buy" … "Dividends", "Split", "Cash Transaction"
    QString dateLabel; // "Date", "Date Short", "Date Covered"
    bool securityEnabled = true;
    bool correction = false;
    // From the watch grid: what a new security card starts with.
    QString cardSymbol, cardExchange;
};

struct EntryStart {
    std::optional<EntrySetup> setup;
    // A warning that keeps the form closed; neither set: the command does nothing.
    std::optional<QString> refusal;
};

// A new entry of `kind` on `today`. pickHasValue: the Activity page's security pick holds a
// security (a Buy then takes the row's security).
EntryStart startEntry(Database& db, StartKind kind, const SelectedRow& row, StartOrigin origin,
                      bool pickHasValue, const QDate& today);
// The Update page's watch-grid row a trade command hands over, trimmed: the security the entry
// is for (a holding's own name in Account Watch, where the quote's company name may differ;
// the company name in Hot Watch), symbol, side, memo, exchange, and the price as the grid
// shows it.
struct WatchHandOver {
    QString security, symbol, side, memo, exchange, price;
};

// A Buy, Sell, Short or Cover started from the watch grid (any other kind starts nothing). It
// runs as the menu command of its kind with the grid row's security in the security box; a Buy
// or Short also takes the row's price and memo. A Sell or Cover skips the open-position rule:
// `row` is then the Activity list's current row once the list shows the security (the caller
// hands the trade over to the list first), for its firm.
EntryStart startWatchEntry(Database& db, StartKind kind, const WatchHandOver& watch,
                           const SelectedRow& row, const QDate& today);
// The stored row opened for correction; nothing set when the row is gone.
EntryStart startCorrection(Database& db, qint64 rowid);

// The date label of a trade kind.
QString dateLabel(ledger::EntryKind kind);
// The three tax status boxes' choices.
QStringList taxStatuses();
// The cash panel's type list, in order; Interest turns the entry into an interest entry.
QStringList cashTypeItems();

} // namespace holdfolio
