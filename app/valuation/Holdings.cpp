#include "app/valuation/Holdings.h"

#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "app/valuation/Marks.h"
#include "app/valuation/Values.h"
#include "common/FormatFloat.h"

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace holdfolio {

using valuation::OptNumber;
using valuation::orZero;
using valuation::plus;
using valuation::toVariant;

namespace {

// The cash balance as the hidden total keeps it: what later entries start from.
constexpr QStringView kCashTotalPicture = u"###0.00";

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
    a.text = formatFloat(kMoneyPattern, value);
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
    return roundAsShown(kCashTotalPicture, cashBalance(db, state.filter));
}

} // namespace

std::optional<double> RollupRow::totalShares() const {
    return plus(sharesSql, newShares);
}

namespace {

// A card's columns as the holdings rows copy them.
struct Card {
    QVariant symbol, xtype, currPrice, highPrice, lowPrice, volume, change1, quoteDate, bid, ask,
        company, exchange;
    OptNumber price;
};

QHash<QString, Card> readCards(Database& db) {
    Statement& s = db.cached(QStringLiteral(
        "SELECT SECURITY, SYMBOL, XTYPE, CURR_PRICE, HIGHPRICE, LOWPRICE, VOLUME, CHANGE1,"
        " QUOTE_DATE, BID, ASK, COMPANY, EXCHANGE FROM info WHERE SECURITY IS NOT NULL"));
    QHash<QString, Card> cards;
    while (s.next()) {
        Card c{s.value(1),  s.value(2),  s.value(3),       s.value(4), s.value(5),
               s.value(6),  s.value(7),  s.value(8),       s.value(9), s.value(10),
               s.value(11), s.value(12), s.numberOrNull(3)};
        cards.insert(s.text(0), std::move(c));
    }
    return cards;
}

bool firmMatches(const FirmFilter& filter, const Statement& s, int column) {
    if (!filter.active)
        return true;
    return !filter.firm.isEmpty() && !s.isNull(column) &&
           s.text(column).compare(filter.firm, Qt::CaseInsensitive) == 0;
}

void add(OptNumber& sum, const OptNumber& v) {
    if (v)
        sum = orZero(sum) + *v;
}

// The transactions of every carded security, summed by security and side in one pass over the
// table in its stored order: no sort and no index lookups, which at tens of thousands of rows
// costs several times the scan itself. Rows are matched to cards and groups by their stored
// bytes; QStrings are made once per group. Sums skip empty values and stay empty when all are.
// With `grouped` false only the account value is summed.
QList<RollupRow> scanPositions(Database& db, const FirmFilter& filter, bool grouped,
                               double& value) {
    const QHash<QString, Card> cards = readCards(db);
    valuation::ByteMap<const Card*> cardOf;
    for (auto it = cards.cbegin(); it != cards.cend(); ++it)
        cardOf.insert(it.key().toUtf8(), &it.value());
    Statement& s = db.cached(QStringLiteral(
        "SELECT SECURITY, L_S, CATAGORY, SHARES_SQL, NEWSHARES, NETD, FIRM FROM invest"));
    valuation::ByteMap<qsizetype> groupOf; // security, then 1 (no side) or 2, then the side
    QByteArray key;
    QList<RollupRow> groups;
    double total = 0;
    while (s.next()) {
        if (s.isNull(0))
            continue;
        const QByteArrayView security = s.bytes(0);
        const Card* const* card = cardOf.find(security);
        if (!card)
            continue;
        const OptNumber sharesSql = s.numberOrNull(3);
        const OptNumber newShares = s.numberOrNull(4);
        OptNumber rowValue;
        if ((*card)->price && sharesSql && newShares && firmMatches(filter, s, 6))
            rowValue = (*sharesSql + *newShares) * *(*card)->price;
        if (rowValue)
            total += *rowValue;
        if (grouped) {
            // A NULL side and an empty one are different groups, as the database groups them.
            const bool sideNull = s.isNull(1);
            const QByteArrayView side = s.bytes(1);
            key.truncate(0);
            key.append(security);
            key.append(sideNull ? '\1' : '\2');
            key.append(side);
            const qsizetype* at = groupOf.find(key);
            if (!at) {
                RollupRow r;
                r.security = QString::fromUtf8(security);
                r.side = QString::fromUtf8(side);
                r.sideNull = sideNull;
                at = &groupOf.insert(key, groups.size());
                groups.append(std::move(r));
            }
            RollupRow& g = groups[*at];
            add(g.value, rowValue);
            if (!s.isNull(2) && s.bytes(2) != "Info") {
                add(g.sharesSql, sharesSql);
                add(g.newShares, newShares);
                add(g.netd, s.numberOrNull(5));
            }
        }
    }
    s.reset();
    std::sort(groups.begin(), groups.end(), [](const RollupRow& a, const RollupRow& b) {
        if (a.security != b.security)
            return a.security < b.security;
        if (a.sideNull != b.sideNull)
            return a.sideNull;
        return a.side < b.side;
    });
    for (RollupRow& r : groups) {
        const Card& c = cards[r.security];
        r.symbol = c.symbol;
        r.xtype = c.xtype;
        r.currPrice = c.currPrice;
        r.highPrice = c.highPrice;
        r.lowPrice = c.lowPrice;
        r.volume = c.volume;
        r.change1 = c.change1;
        r.quoteDate = c.quoteDate;
        r.bid = c.bid;
        r.ask = c.ask;
        r.company = c.company;
        r.exchange = c.exchange;
    }
    value = total;
    return groups;
}

} // namespace

QList<RollupRow> readRollup(Database& db, const FirmFilter& filter) {
    double value = 0;
    return scanPositions(db, filter, true, value);
}

void rebuildHoldings(Database& db, const TotalsState& state) {
    const DerivedTablesWrite derived(db);
    DbTransaction tx(db);
    db.exec(QStringLiteral("DELETE FROM UpdateV"));
    double value = 0;
    const QList<RollupRow> rollup = scanPositions(db, state.filter, true, value);

    RowInserter insert(db, schema::UpdateV,
                       {"SECURITY",   "SYMBOL",    "XTYPE",  "CURR_PRICE", "CURRVAL",
                        "TOTSHARES",  "AVGPRICE",  "G_L",    "XPERCENT",   "NET",
                        "L_S",        "HIGHPRICE", "VOLUME", "LOWPRICE",   "CHANGE1",
                        "QUOTE_DATE", "BID",       "ASK",    "COMPANY",    "EXCHANGE"});
    for (const RollupRow& r : rollup) {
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
        insert.insert({r.security,
                       r.symbol,
                       r.xtype,
                       r.currPrice,
                       toVariant(currVal),
                       *total,
                       toVariant(avg),
                       toVariant(gain),
                       toVariant(percent),
                       toVariant(net),
                       r.sideNull ? QVariant() : QVariant(r.side),
                       r.highPrice,
                       r.volume,
                       r.lowPrice,
                       r.change1,
                       r.quoteDate,
                       r.bid,
                       r.ask,
                       r.company,
                       r.exchange});
    }
    writeInfoRow(db, value, rememberedOrComputedCash(db, state));
    adjustShortSigns(db);
    tx.commit();
}

void adjustShortSigns(Database& db) {
    DbTransaction tx(db);
    db.exec(QStringLiteral("UPDATE UpdateV SET G_L = G_L * -1 WHERE L_S = 'S'"));
    db.exec(QStringLiteral("UPDATE UpdateV SET XPERCENT = XPERCENT * -1 WHERE L_S = 'S'"));
    tx.commit();
}

namespace {

bool isAscii(QByteArrayView text) {
    for (const char c : text)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

OptNumber negated(const OptNumber& v) {
    return v ? OptNumber(-*v) : OptNumber();
}

// The engine's trim(): blanks only.
QByteArrayView trimBlanks(QByteArrayView t) {
    while (!t.isEmpty() && t.front() == ' ')
        t = t.sliced(1);
    while (!t.isEmpty() && t.back() == ' ')
        t.chop(1);
    return t;
}

// One pass over the transactions giving the cash balance of cashBalance's statement and the
// account value of scanPositions, term for term and in the same order, so the sums come out
// the same to the last bit. Texts are compared as stored bytes; the firm filter keeps each
// figure's own comparison (the engine's NOCASE for the cash, QString's for the value).
void scanTotals(Database& db, const FirmFilter& filter, double* cash, double* value) {
    valuation::ByteMap<OptNumber> prices;
    {
        Statement& cards = db.cached(
            QStringLiteral("SELECT SECURITY, CURR_PRICE FROM info WHERE SECURITY IS NOT NULL"));
        while (cards.next())
            prices.insert(cards.bytes(0), cards.numberOrNull(1));
    }
    const QByteArray firm = filter.firm.toUtf8();
    const bool firmAscii = isAscii(firm);
    const bool noFirm = filter.active && filter.firm.isEmpty(); // matches no row at all
    Statement& s = db.cached(QStringLiteral(
        "SELECT SECURITY, CATAGORY, NET, NETD, SHARES_SQL, NEWSHARES, FIRM FROM invest"));
    OptNumber cashSum;
    double total = 0;
    while (s.next()) {
        bool cashFirm = !filter.active, valueFirm = !filter.active;
        if (filter.active && !noFirm && !s.isNull(6)) {
            const QByteArrayView rowFirm = s.bytes(6);
            cashFirm = valuation::equalNoCase(rowFirm, firm);
            valueFirm =
                firmAscii && isAscii(rowFirm)
                    ? cashFirm
                    : QString::fromUtf8(rowFirm).compare(filter.firm, Qt::CaseInsensitive) == 0;
        }
        if (cash && cashFirm) {
            OptNumber part;
            const QByteArrayView category = trimBlanks(s.bytes(1));
            const bool hasCategory = !s.isNull(1);
            if (hasCategory && category == "Buy")
                part = negated(s.numberOrNull(3));
            else if (hasCategory && category == "Sell")
                part = s.numberOrNull(2);
            else if (hasCategory && category == "Short")
                part = s.numberOrNull(3);
            else if (hasCategory && category == "Cover")
                part = negated(s.numberOrNull(2));
            else if ((!s.isNull(0) && trimBlanks(s.bytes(0)) == "Cash Trans") ||
                     (hasCategory && category == "Cash-Div"))
                part = s.numberOrNull(3);
            if (part)
                cashSum = orZero(cashSum) + *part;
        }
        if (value && valueFirm && !s.isNull(0)) {
            const OptNumber* price = prices.find(s.bytes(0));
            if (price && *price) {
                const OptNumber sharesSql = s.numberOrNull(4);
                const OptNumber newShares = s.numberOrNull(5);
                if (sharesSql && newShares)
                    total += (*sharesSql + *newShares) * **price;
            }
        }
    }
    s.reset();
    if (cash)
        *cash = orZero(cashSum);
    if (value)
        *value = total;
}

} // namespace

double accountValue(Database& db, const FirmFilter& filter) {
    double value = 0;
    scanTotals(db, filter, nullptr, &value);
    return value;
}

ShownTotals refreshAccountTotals(Database& db, TotalsState& state) {
    double cash = 0, value = 0;
    scanTotals(db, state.filter, &cash, &value);
    ShownTotals t{shown(cash), shown(value)};
    state.rememberedCash = roundAsShown(kCashTotalPicture, t.cash.value);
    return t;
}

ShownAmount refreshAccountValue(Database& db, const FirmFilter& filter) {
    return shown(accountValue(db, filter));
}

double cashBalance(Database& db, const FirmFilter& filter) {
    // The first matching rule decides each row's part; rows of one category and security
    // always share a rule, so summing rows equals summing their groups.
    Statement& s = db.cached(QStringLiteral("SELECT sum(CASE trim(i.CATAGORY)"
                                            " WHEN 'Buy' THEN -i.NETD WHEN 'Sell' THEN i.NET"
                                            " WHEN 'Short' THEN i.NETD WHEN 'Cover' THEN -i.NET"
                                            " ELSE CASE WHEN trim(i.SECURITY) = 'Cash Trans'"
                                            " OR trim(i.CATAGORY) = 'Cash-Div' THEN i.NETD END END)"
                                            " FROM invest i WHERE %1")
                                 .arg(firmCondition(filter)));
    bindFirm(s, 1, filter);
    return singleNumber(s);
}

ShownAmount computeCashBalance(Database& db, TotalsState& state) {
    const ShownAmount a = shown(cashBalance(db, state.filter));
    state.rememberedCash = roundAsShown(kCashTotalPicture, a.value);
    return a;
}

void storeAccountTotals(Database& db, const TotalsState& state) {
    DbTransaction tx(db);
    const double value = accountValue(db, state.filter);
    writeInfoRow(db, value, rememberedOrComputedCash(db, state));
    tx.commit();
}

void storeAccountValue(Database& db, const FirmFilter& filter) {
    DbTransaction tx(db);
    writeInfoRow(db, accountValue(db, filter), std::nullopt);
    tx.commit();
}

PositionSummary showPositionSummary(Database& db, const CurrentRow& row) {
    Statement& s = db.cached(
        QStringLiteral("SELECT f.CURR_PRICE, sum(i.SHARES_SQL), sum(i.NEWSHARES), sum(i.NETD)"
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
            p.percent =
                formatFloat(u"#0.00%", gain == 0 ? 0.0 : gain / basis * 100) + u' ' + p.side;
    }
    p.totalSharesColour = p.gainLoss.contains(u'-') ? FigureColour::Red : FigureColour::Green;
    return p;
}

void markOpenPositions(Database& db) {
    DbTransaction tx(db);
    valuation::markRows(db);
    tx.commit();
}

} // namespace holdfolio
