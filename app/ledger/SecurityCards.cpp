/*
 * Keeps the security cards, one row of info per security, keyed by the name as stored (no
 * surrounding blanks, nothing from the first apostrophe on, cut to the column). insertCard and
 * updateSecurityInfo first pass cardRefusal, which checks the required fields and that no other
 * card has the same trimmed name; only then do they write. A rename carries the new name into
 * invest, info and UpdateV under one DbTransaction, so transactions and holdings rows still join
 * to the card by name. Each successful write reports its kind of change through db.noteChange, and
 * the fixed lists supply the card window's choices.
 */
#include "app/ledger/SecurityCards.h"

#include "app/store/Database.h"
#include "app/store/Schema.h"

#include <algorithm>

namespace holdfolio {
namespace {

// Hands the text to schema::fitToColumn with the column name as Latin-1; callers either bind the
// returned QVariant directly or take its string.
QVariant cut(const Table& table, const char* column, const QString& text) {
    return schema::fitToColumn(table, QString::fromLatin1(column), text);
}

// The name as stored: no surrounding blanks, no apostrophe, cut to the column.
QString storedName(const QString& name) {
    // The apostrophe cut comes before the trim, so the blank left in front of the apostrophe goes
    // too: " O'Neil Fund " becomes " O", then "O". A name that starts with an apostrophe becomes
    // empty.
    return cut(schema::info, "SECURITY", cutAtApostrophe(name).trimmed()).toString();
}

// The card whose name equals `name` trimmed, other than the card named `except`.
std::optional<QString> otherCardNamed(Database& db, const QString& name,
                                      const std::optional<QString>& except) {
    // SQL trim() lets a stored name with blanks around it still match; the caller passes the name
    // already in stored form.
    Statement s = db.prepare(QStringLiteral("SELECT SECURITY FROM info WHERE trim(SECURITY) = ?"));
    s.bind(1, name);
    while (s.next()) {
        const QString found = s.text(0);
        // With no `except`, the first match is returned. With one, rows whose trimmed name equals
        // it are passed over, so a card being edited never clashes with itself. The name is
        // returned as stored, untrimmed.
        if (!except || found.trimmed() != except->trimmed())
            return found;
    }
    return std::nullopt;
}

} // namespace

// Built once on first call; the empty entry lets the window offer a blank type.
const QStringList& securityTypes() {
    static const QStringList types = {QStringLiteral("Bond"),
                                      QStringLiteral("Money Market"),
                                      QStringLiteral("Mutual Fund"),
                                      QStringLiteral("Option"),
                                      QStringLiteral("Other"),
                                      QStringLiteral("Stock"),
                                      QString()};
    return types;
}

// Each entry is cut to the XTYPE column and trimmed before comparing, so a type that the column
// shortened on saving maps back to the full entry. When two entries cut to the same text, the
// earlier one wins. An empty stored type matches no entry, the empty one included, and comes back
// empty.
QString typeEntryFor(const QString& stored) {
    QString want = stored.trimmed();
    for (const QString& entry : securityTypes())
        if (!want.isEmpty() && cut(schema::info, "XTYPE", entry).toString().trimmed() == want)
            return entry;
    return want;
}

// One static list, built on first call; the reference stays valid for the rest of the program, and
// the order here is the order returned.
const QStringList& industryNames() {
    static const QStringList names = {QStringLiteral("Air Transportion"),
                                      QStringLiteral("American Gold"),
                                      QStringLiteral("Automotive"),
                                      QStringLiteral("Biotechnology"),
                                      QStringLiteral("Broadcast Media"),
                                      QStringLiteral("Brokerage"),
                                      QStringLiteral("Chemicals"),
                                      QStringLiteral("Computers"),
                                      QStringLiteral("Construction"),
                                      QStringLiteral("Consumer Products"),
                                      QStringLiteral("Defense Aerosopace"),
                                      QStringLiteral("Electric Utilities"),
                                      QStringLiteral("Energy"),
                                      QStringLiteral("Environmental Services"),
                                      QStringLiteral("Financial"),
                                      QStringLiteral("Food & Agriculture"),
                                      QStringLiteral("Health Care"),
                                      QStringLiteral("Industrial"),
                                      QStringLiteral("Insurance"),
                                      QStringLiteral("Leisure"),
                                      QStringLiteral("Money Market"),
                                      QStringLiteral("N/A"),
                                      QStringLiteral("Natural Gas"),
                                      QStringLiteral("Other"),
                                      QStringLiteral("Paper & Forest"),
                                      QStringLiteral("Pharmaceutical"),
                                      QStringLiteral("Precious Metals"),
                                      QStringLiteral("Retailing"),
                                      QStringLiteral("Software"),
                                      QStringLiteral("Technology"),
                                      QStringLiteral("Telecommunications"),
                                      QStringLiteral("Transportation"),
                                      QStringLiteral("Utilities")};
    return names;
}

// The order here is the order returned, the first five entries included; the list is built once,
// like the others.
const QStringList& exchangeNames() {
    static const QStringList names = {QStringLiteral("AMERICAN  "),
                                      QStringLiteral("NASDAQ "),
                                      QStringLiteral("NYSE "),
                                      QStringLiteral("OTC  "),
                                      QStringLiteral("PINK"),
                                      QStringLiteral("Argentina "),
                                      QStringLiteral("Australia"),
                                      QStringLiteral("Austria "),
                                      QStringLiteral("Bilbao Stock"),
                                      QStringLiteral("Brazil "),
                                      QStringLiteral("Bremen"),
                                      QStringLiteral("Calcutta"),
                                      QStringLiteral("Canada "),
                                      QStringLiteral("Chile  "),
                                      QStringLiteral("China"),
                                      QStringLiteral("Denmark"),
                                      QStringLiteral("Dusseldorf "),
                                      QStringLiteral("France"),
                                      QStringLiteral("Frankfurt"),
                                      QStringLiteral("Germany"),
                                      QStringLiteral("Hamburg"),
                                      QStringLiteral("Hanover"),
                                      QStringLiteral("Hong Kong "),
                                      QStringLiteral("India Bombay"),
                                      QStringLiteral("Indonesia "),
                                      QStringLiteral("Israel Tel Aviv "),
                                      QStringLiteral("Italy Milan "),
                                      QStringLiteral("Korea Korea"),
                                      QStringLiteral("KOSDAQ (KOE)"),
                                      QStringLiteral("Madrid Fixed"),
                                      QStringLiteral("Madrid SE "),
                                      QStringLiteral("Madrid Stock "),
                                      QStringLiteral("Malaysia Kuala "),
                                      QStringLiteral("Mexico Mexico "),
                                      QStringLiteral("Munich "),
                                      QStringLiteral("National India"),
                                      QStringLiteral("Netherlands"),
                                      QStringLiteral("New Zealand "),
                                      QStringLiteral("Norway Oslo"),
                                      QStringLiteral("Peru Lima"),
                                      QStringLiteral("Shenzhen"),
                                      QStringLiteral("Singapore"),
                                      QStringLiteral("Spain Barcelona"),
                                      QStringLiteral("Stuttgart "),
                                      QStringLiteral("Sweden Stockholm "),
                                      QStringLiteral("Switzerland "),
                                      QStringLiteral("Taiwan(TAI)"),
                                      QStringLiteral("Thailand (SET)"),
                                      QStringLiteral("TSX "),
                                      QStringLiteral("United Kingdom "),
                                      QStringLiteral("XETRA")};
    return names;
}

// Only the first apostrophe counts and everything from it on is dropped: "Bob's Fund" gives "Bob".
// A name without one comes back unchanged.
QString cutAtApostrophe(const QString& name) {
    const qsizetype at = name.indexOf(u'\'');
    return at < 0 ? name : name.left(at);
}

// Upper-cases only, without trimming; updateSecurityInfo trims before calling, while insertCard
// passes the symbol as given and only cuts it to the column.
QString symbolText(const QString& typed) {
    return typed.toUpper();
}

QString phoneText(const QString& typed) {
    // A box shown trimmed ("(   )   -") and saved again is still an empty phone.
    const bool hasDigit =
        std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); });
    // Any digit keeps the typed text whole, mask characters included; a text with no digit, the
    // empty text included, is stored as kEmptyPhone.
    return hasDigit ? typed : QString::fromLatin1(kEmptyPhone);
}

// Only the argument is trimmed; SECURITY is compared as stored, without the SQL trim that
// otherCardNamed uses. Only the first matching row is read.
std::optional<SecurityCard> loadCard(Database& db, const QString& name) {
    Statement s = db.prepare(
        QStringLiteral("SELECT SECURITY, XTYPE, SYMBOL, INDUSTRY, EXCHANGE, PHONE FROM info "
                       "WHERE SECURITY = ?"));
    s.bind(1, name.trimmed());
    if (!s.next())
        return std::nullopt;
    return SecurityCard{s.text(0).trimmed(), s.text(1).trimmed(), s.text(2).trimmed(),
                        s.text(3).trimmed(), s.text(4).trimmed(), s.text(5).trimmed()};
}

// Names, types and symbols are kept exactly as stored, blanks included.
std::vector<CardListRow> listCards(Database& db) {
    std::vector<CardListRow> rows;
    Statement s =
        db.prepare(QStringLiteral("SELECT SECURITY, XTYPE, SYMBOL FROM info ORDER BY SECURITY"));
    while (s.next())
        rows.push_back({s.text(0), s.text(1), s.text(2)});
    return rows;
}

int transactionCount(Database& db, const QString& name) {
    Statement s = db.prepare(QStringLiteral("SELECT count(*) FROM invest WHERE SECURITY = ?"));
    s.bind(1, name.trimmed());
    // count(*) always yields one row, so the result of next() needs no check.
    s.next();
    return int(s.integer(0));
}

// The checks run in order, and only the first one that fails is reported. In entryMode an empty
// symbol gets kMsgNeedSymbol; otherwise an empty name or symbol gets kMsgIncomplete. For example,
// symbol "ABC" with an empty name is incomplete in either mode.
std::optional<QString> cardRefusal(Database& db, const SecurityCard& card, bool entryMode,
                                   const std::optional<QString>& oldName) {
    // The name is checked in the form it would be stored in, so "'x" counts as empty.
    const QString name = storedName(card.security);
    if (entryMode && card.symbol.trimmed().isEmpty())
        return QString::fromLatin1(kMsgNeedSymbol);
    if (name.isEmpty() || card.symbol.trimmed().isEmpty())
        return QString::fromLatin1(kMsgIncomplete);
    // One card per security: the holdings join cards to transactions by name.
    if (const auto other = otherCardNamed(db, name, oldName))
        return QStringLiteral("A security card named \"%1\" exists already. Edit that card, or "
                              "choose another name.")
            .arg(other->trimmed());
    return std::nullopt;
}

std::optional<QString> insertCard(Database& db, const SecurityCard& card, bool entryMode) {
    // No oldName is given, so any existing card whose trimmed name equals the new one refuses the
    // insert.
    if (auto refusal = cardRefusal(db, card, entryMode))
        return refusal;
    const Table& t = schema::info;
    Statement s = db.prepare(QStringLiteral(
        "INSERT INTO info (SECURITY, XTYPE, SYMBOL, INDUSTRY, EXCHANGE, PHONE) VALUES (?, ?, ?, "
        "?, ?, ?)"));
    // The name goes through storedName and the symbol is upper-cased; the other fields are only
    // cut to their columns, not trimmed.
    s.bindAll({storedName(card.security), cut(t, "XTYPE", card.type),
               cut(t, "SYMBOL", symbolText(card.symbol)), cut(t, "INDUSTRY", card.industry),
               cut(t, "EXCHANGE", card.exchange), cut(t, "PHONE", phoneText(card.phone))});
    s.run();
    // Reached only after the insert has run; a refusal returns above with no change noted.
    db.noteChange(DataChange::Cards);
    return std::nullopt;
}

std::optional<QString> updateSecurityInfo(Database& db, const QString& oldName,
                                          const SecurityCard& card) {
    const QString old = oldName.trimmed();
    // The clash check comes before the existence check, so a missing old card with a new name that
    // clashes reports the clash, not "no card".
    if (auto refusal = cardRefusal(db, card, false, old))
        return refusal;
    // loadCard matches the stored name exactly against `old`, which is trimmed already.
    if (!loadCard(db, old))
        return QStringLiteral("There is no security card for \"%1\".").arg(old);
    const QString name = storedName(card.security);
    const QString symbol = symbolText(card.symbol.trimmed());
    // The type is trimmed once and written to both info and UpdateV, each time cut to that table's
    // own column.
    const QString type = card.type.trimmed();
    // The transactions, the card and the holdings rows change together or not at all.
    DbTransaction tx(db);
    // The transactions are renamed first, matching `old` exactly; this runs even when the name is
    // unchanged and then rewrites the same value.
    Statement trades =
        db.prepare(QStringLiteral("UPDATE invest SET SECURITY = ? WHERE SECURITY = ?"));
    trades.bindAll({name, old});
    trades.run();
    const Table& t = schema::info;
    Statement info = db.prepare(
        QStringLiteral("UPDATE info SET SECURITY = ?, XTYPE = ?, SYMBOL = ?, INDUSTRY = ?, "
                       "EXCHANGE = ?, PHONE = ? WHERE SECURITY = ?"));
    info.bindAll({name, cut(t, "XTYPE", type), cut(t, "SYMBOL", symbol),
                  cut(t, "INDUSTRY", card.industry.trimmed()),
                  cut(t, "EXCHANGE", card.exchange.trimmed()),
                  cut(t, "PHONE", phoneText(card.phone)), old});
    info.run();
    // The holdings rows keep their copies of the name, symbol and type in step with the card;
    // SYMBOL and XTYPE are cut to UpdateV's columns, which may differ from info's.
    const Table& h = schema::UpdateV;
    Statement holdings = db.prepare(QStringLiteral(
        "UPDATE UpdateV SET SECURITY = ?, SYMBOL = ?, XTYPE = ? WHERE SECURITY = ?"));
    holdings.bindAll({name, cut(h, "SYMBOL", symbol), cut(h, "XTYPE", type), old});
    holdings.run();
    // Transactions are flagged as well as Cards because the invest rows were rewritten; the flags
    // are set before the commit.
    db.noteChange(DataChange::Cards | DataChange::Transactions);
    tx.commit();
    return std::nullopt;
}

QString deleteCardQuestion(Database& db, const QString& name) {
    QString question = QStringLiteral("Delete \"%1\" ?").arg(name.trimmed());
    const int count = transactionCount(db, name);
    // The paragraph about dropping out of the holdings appears only when transactions name the
    // security: with 3 of them it says "Its 3 transaction(s) stay".
    if (count > 0)
        question += QStringLiteral("\n\nIts %1 transaction(s) stay, but \"%2\" drops out of the "
                                   "holdings and the account value until a card of that name "
                                   "exists again.")
                        .arg(count)
                        .arg(name.trimmed());
    return question;
}

bool deleteCard(Database& db, const QString& name) {
    // The name is not trimmed here: only a row stored with exactly that text is deleted.
    Statement s = db.prepare(QStringLiteral("DELETE FROM info WHERE SECURITY = ?"));
    s.bind(1, name);
    // run() gives the number of rows deleted, and the change is noted only when at least one went.
    const bool gone = s.run() > 0;
    if (gone)
        db.noteChange(DataChange::Cards);
    return gone;
}

} // namespace holdfolio
