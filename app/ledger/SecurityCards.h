// Security cards: one row of info per security, keyed by its name. Making, loading, editing
// (with the rename carried into the transactions and the holdings rows) and deleting a card,
// the lists the card window offers, and the texts its refusals and questions show.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace holdfolio {

class Database;

// What a phone box holds when nothing was typed into it; stored as it stands.
inline constexpr const char* kEmptyPhone = "(   )   -    ";

inline constexpr const char* kMsgApostrophe = "Apostrophe not allowed!";
inline constexpr const char* kMsgNeedSymbol = "Please enter a symbol!";
inline constexpr const char* kMsgIncomplete = "Incomplete Information!";

struct SecurityCard {
    QString security;
    QString type;
    QString symbol;
    QString industry;
    QString exchange;
    QString phone;
};

// A row of the card list.
struct CardListRow {
    QString security; // as stored
    QString type;
    QString symbol;
};

// The type list of the card window, the empty entry last.
const QStringList& securityTypes();
// The entry of securityTypes() that a stored type stands for ("Money " is "Money Market");
// the stored text trimmed when no entry fits.
QString typeEntryFor(const QString& stored);
const QStringList& industryNames();
// Several entries end in blanks; they are part of the entry.
const QStringList& exchangeNames();

// A name is cut before its first apostrophe; names never carry one.
QString cutAtApostrophe(const QString& name);
QString symbolText(const QString& typed); // in capitals
// The stored phone: kEmptyPhone for a box without digits.
QString phoneText(const QString& typed);

// The card of that name (matched trimmed), each field trimmed; nothing when there is none.
std::optional<SecurityCard> loadCard(Database& db, const QString& name);
// Every card, ordered by name.
std::vector<CardListRow> listCards(Database& db);
// Transactions that name the security.
int transactionCount(Database& db, const QString& name);

// Why a card cannot be saved (missing fields, a name another card has); nothing when it can.
// entryMode: made from the entry form, where only the symbol is asked for.
std::optional<QString> cardRefusal(Database& db, const SecurityCard& card, bool entryMode,
                                   const std::optional<QString>& oldName = std::nullopt);

// Saves a new card; returns the refusal instead when there is one.
std::optional<QString> insertCard(Database& db, const SecurityCard& card, bool entryMode = false);
// Saves the card named oldName with the fields given, and when the name changes renames the
// security in its transactions and holdings rows. All or nothing. Returns the refusal instead
// when there is one, and "no card" when oldName has none.
std::optional<QString> updateSecurityInfo(Database& db, const QString& oldName,
                                          const SecurityCard& card);
// The question asked before deleting; it says what happens to a security that has transactions.
QString deleteCardQuestion(Database& db, const QString& name);
// Deletes the card of exactly that name; the transactions stay. Returns whether one went.
bool deleteCard(Database& db, const QString& name);

} // namespace holdfolio
