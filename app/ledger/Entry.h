// The entry of one transaction, before it is stored: what was typed into each box of the entry
// form and what the main window knew when the entry started (the selected security and side,
// its position, the row being corrected). From it come the figures the form shows while typing,
// the checks made when a box is left, and the messages that say why OK stores nothing.
//
// Everything here reads the draft only; storing is Recording.h. A window fills an EntryDraft,
// shows the texts these functions return, and hands the draft to recordEntry.
#pragma once

#include "app/ledger/SecurityCards.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace holdfolio {

class Database;

namespace ledger {

inline constexpr const char* kCashTrans = "Cash Trans";

enum class EntryKind {
    Buy,
    Sell,
    Short,
    Cover,
    ReinvestedDividend,
    CashDividend,
    PaidInShares,
    Split,
    Interest
};
enum class CashKind { Deposit, Withdrawal, MarginInterest, Fees, CashAdjust };

// The form's caption for the kind, which is also the stored CATAGORY (a split's is made from
// its ratio): "Buy", "Re-Div", "Cash-Div", "PdInShares", "Split", "Interest".
QString caption(EntryKind kind);
// The cash kind's name: "Deposit", "Withdrawal", "Margin Interest" (stored cut to "Margin Int"),
// "Fees", "Cash Adj".
QString cashKindName(CashKind kind);
bool isTrade(EntryKind kind);
bool isSale(EntryKind kind); // Sell and Cover

// The position of the selected security and side, as the position summary shows it.
struct Position {
    bool open = false; // the average price reads "N/A" when not
    double totalShares = 0, carriedCost = 0, currentValue = 0;
    double averagePrice = 0;            // full precision; what is shown and used is averageText()
    std::optional<double> currentPrice; // the card's, as the Activity page's price box holds it

    // "###0.####", or "N/A" when the position is not open.
    QString averageText() const;
    // The Activity page's current price box: four decimals, empty for no price or 0.
    QString currentPriceText() const;
};

// The position summary of a security and side, from the account.
Position loadPosition(Database& db, const QString& security, const QString& side);

// The row a correction changes, as it was stored.
struct CorrectedRow {
    qint64 rowid = 0;
    QString security; // as stored
    QString category; // trimmed
    double storedShares = 0;
    QString storedDate, recTime; // XDATE and REC_TIME as stored
};

struct EntryMessage {
    enum class Kind { Warning, Information };
    Kind kind = Kind::Warning;
    QString text;

    bool operator==(const EntryMessage&) const = default;
};

// One entry as the form holds it. Boxes hold text as typed; the kind's panel decides which
// boxes count.
struct EntryDraft {
    EntryKind kind = EntryKind::Buy;
    QString security; // the security box
    QDate date;
    // Trades: shares, price, commission, other. Reinvested and paid-in dividends: shares,
    // price, commission, discount. Cash dividends and interest: amount.
    QString shares, price, commission, other, discount, amount;
    // A split: splitNew new shares for splitOld old ones.
    QString splitNew, splitOld;
    QString memo, firm, taxStatus;

    // What the main window held when the entry started.
    QString side = QStringLiteral("L"); // L_S of the selected row
    Position position;
    std::optional<CorrectedRow> correction; // set when a stored row is being corrected
    // The card the caller made for a security that has none (recordEntry asks for it).
    std::optional<SecurityCard> newCard;
    // The moment of OK: a new row's REC_TIME and the time of day the sequence checks use.
    QDateTime now;
};

// A cash transaction of the cash panel.
struct CashDraft {
    CashKind kind = CashKind::Deposit;
    QDate date;
    QString amount; // "New Cash Balance" for a balance adjustment
    QString memo, firm;
    // "Cash Adjust Selected Firm Only": the previous balance is the firm's own.
    bool selectedFirmOnly = false;
    // The previous balance a balance adjustment shows; computed when recorded if not given.
    std::optional<double> previousBalance;
    std::optional<CorrectedRow> correction;
    QDateTime now;
};

// Whether a new entry of this kind may start from the selected row (its category trimmed) and
// the position summary: a sale needs an open position (otherwise nothing happens), and a sale,
// dividend or split started on a "Cash-Div" row gives kMsgStartNeedsPosition. Entries started
// from the watch grid skip the position rule.
struct StartCheck {
    bool allowed = true;
    std::optional<QString> warning;
};
StartCheck startEntryCheck(EntryKind kind, const QString& selectedCategory,
                           const Position& position, bool fromWatchGrid = false);
// The help topic of the form for its caption.
int helpTopic(const QString& caption);

// The live figures of the trade panel. Position figures are shown for Sell and Cover only.
struct TradeFigures {
    QString gross, tradingCost, net; // "Gross Amt", "Commission", "Net Amount"
    bool showPosition = false;
    QString totalShares, totalCost, averagePrice, value;
    bool otherGreyed = false; // a correction: "Other" reads "0" and cannot be typed into
};
TradeFigures computeTradeAmounts(const EntryDraft& draft);

// The dividends panel: "Gross Amt", "Commission", "Net Amount", "Total W Discount".
struct DividendFigures {
    QString gross, commission, net, totalWithDiscount;
};
DividendFigures computeDividendAmounts(const EntryDraft& draft);

// The split panel: "Adjusted Shares", "Average Price", "Total Cost" and the hidden
// "Extra Shares".
struct SplitFigures {
    QString adjustedShares, averagePrice, totalCost, extraShares;
};
SplitFigures computeSplitAmounts(const EntryDraft& draft);
// A split box's text replaced by the whole number it holds ("" when it holds none).
QString wholeNumberText(const QString& typed);
// The stored category of a split: "Split a/b". Nothing when it cannot be stored whole in the
// column's 10 characters (100 for 1); splitTooLong then says so.
std::optional<QString> splitCategory(const QString& splitNew, const QString& splitOld);

// The checks made when a box is left, each returning its warning; none of them stops OK.
// The price and shares boxes: "Maximum decimal place allowed is 5".
std::optional<EntryMessage> checkDecimals(const QString& boxText);
// The security box: "Apostrophe not allowed!"; the name is cut before the apostrophe.
std::optional<EntryMessage> checkApostrophe(QString& security);
// The shares box of a Sell or Cover: more shares than the position (with the corrected row's
// own) holds.
std::optional<EntryMessage> checkSharesOwned(const EntryDraft& draft);

// The sequence checks that keep the cost basis of closed trades: each returns the warning
// that cancels the entry, nothing when the entry may go on.
// A new trade dated before a sale that closed part of the same position.
std::optional<QString> closedTradeCheck(Database& db, const EntryDraft& draft);
// A correction of a trade that a later sale of the same position follows.
std::optional<QString> correctionCheck(Database& db, const EntryDraft& draft);
// A Sell or Cover dated before the position's first Buy or Short. The form puts back the date
// it opened with; recordEntry refuses.
std::optional<QString> purchaseDateCheck(Database& db, const EntryDraft& draft);

// Whether OK stores the entry: the kind's conditions (other than the card).
bool entryConditionsHold(const EntryDraft& draft);
// Why OK stores nothing, in the order the messages are shown.
QList<EntryMessage> showEntryErrors(const EntryDraft& draft);

// Texts of refusals that are not the form's leave checks.
inline constexpr const char* kMsgStartNeedsPosition =
    "Select a \"Buy\" or \"Sell\"  category first total shares must not show N/A!";
inline constexpr const char* kMsgSplitFraction =
    "Please enter a fraction for example 2 for 1 stock split!";
inline constexpr const char* kMsgNoSplitCorrection =
    "You must first delete split adjustment then enter a new one";
inline constexpr const char* kMsgNoCashAdjCorrection =
    "Must first Delete Cash Adjustment then Enter New One";
inline constexpr const char* kMsgNoSecurity =
    "You must enter a new security first or click on a valid security name";
// The column keeps 10 characters and readers need the whole "Split a/b".
QString splitTooLong(const QString& splitNew, const QString& splitOld);
// A box holding text that is no number.
QString notANumber(const QString& box, const QString& text);

} // namespace ledger
} // namespace holdfolio
