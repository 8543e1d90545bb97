// The two lists the Update page shows, "Account Watch" (the holdings, UpdateV) and "Hot Watch"
// (HotWatch): their statements and sort order, the edits a person makes in them, and setting a
// security's price by hand.
#pragma once

#include "app/store/Database.h"
#include "app/store/Schema.h"

#include <QString>
#include <optional>

namespace holdfolio {

enum class WatchList { Account, Hot };

inline constexpr const char* kAccountWatchCaption = "Account Watch";
inline constexpr const char* kHotWatchCaption = "Hot Watch";
inline constexpr const char* kHotWatchType = "Stock";

const Table& watchTable(WatchList list);

// The sort of a list: a column of the list and " ASC", " DESC" or nothing.
struct ListOrder {
    QString column = QStringLiteral("Symbol");
    QString direction;
};

// " ORDER BY column direction" for the list. The column must be one of the list's (any case) and
// the direction one of the three: anything else sorts by Symbol without a direction, so nothing
// from outside reaches the statement's text.
QString orderByClause(WatchList list, const ListOrder& order);
// Every column of the list and its ROWID (column 0), in the order given.
QString listQuerySql(WatchList list, const ListOrder& order);

// "Delete "%S" ?", %S being the trimmed symbol, a comma and the trimmed company name.
QString deleteHotWatchQuestion(const QString& symbol, const QString& company);

// A new Hot Watch row for symbol (upper case, type "Stock"); returns its ROWID.
qint64 addHotWatch(Database& db, const QString& symbol);
// Deletes the Hot Watch row; returns whether there was one.
bool deleteHotWatch(Database& db, qint64 rowid);

// A cell of a list row typed by hand. In Hot Watch the row's SYMBOL is upper-cased and its type
// set to "Stock" as it is posted; in Account Watch the symbol cannot be changed (false, nothing
// written). A price (CURR_PRICE) or a security name (SECURITY) recomputes the row's value,
// gain and percentage and is copied to the security card of the row's security. Returns whether
// the row was written.
bool editWatchCell(Database& db, WatchList list, qint64 rowid, const QString& column,
                   const QVariant& value);

// "Change current price " NAME " from " PRICE "  to " TEXT "?": the question before a price set
// by hand on the Activity page. The current price shows "#.00##".
QString changePriceQuestion(const QString& security, double currentPrice, const QString& entered);
// The security's price as its card holds it; 0 when it has none.
double currentCardPrice(Database& db, const QString& security);
// Sets the card's price of the security (the name as stored) from typed text. Text that is not
// a number throws Error (Kind::BadData) with the conversion's message, and nothing changes.
void changePriceByHand(Database& db, const QString& security, const QString& entered);

} // namespace holdfolio
