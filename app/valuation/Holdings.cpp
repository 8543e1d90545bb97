#include "app/valuation/Holdings.h"

#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "app/valuation/Marks.h"
#include "app/valuation/Values.h"
#include "common/FormatFloat.h"

#include <QByteArrayView>
#include <algorithm>
#include <cmath>
#include <vector>

namespace holdfolio::valuation {
namespace {

// Halves go to the even neighbour, so half a share or less is no position.
bool holdsShares(const OptNumber& totalShares) {
    return totalShares && std::nearbyint(*totalShares) > 0;
}

OptNumber negated(const OptNumber& v) {
    return v ? OptNumber(-*v) : OptNumber();
}

void add(OptNumber& sum, const OptNumber& v) {
    if (v)
        sum = orZero(sum) + *v;
}

bool isAscii(QByteArrayView text) {
    for (const char c : text)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// The engine's trim(): blanks only.
QByteArrayView trimBlanks(QByteArrayView t) {
    while (!t.isEmpty() && t.front() == ' ')
        t = t.sliced(1);
    while (!t.isEmpty() && t.back() == ' ')
        t.chop(1);
    return t;
}

// The firm view as a test of a row's stored FIRM.
class FirmMatch {
public:
    explicit FirmMatch(const FirmFilter& filter)
        : filter_(filter), firm_(filter.firm.toUtf8()), firmAscii_(isAscii(firm_)) {}

    bool matches(const Statement& s, int column) const {
        if (!filter_.active)
            return true;
        if (filter_.firm.isEmpty() || s.isNull(column))
            return false;
        const QByteArrayView rowFirm = s.bytes(column);
        // Folding ASCII letters is the whole case rule for ASCII names; others go to QString.
        if (firmAscii_ && isAscii(rowFirm))
            return equalNoCase(rowFirm, firm_);
        return QString::fromUtf8(rowFirm).compare(filter_.firm, Qt::CaseInsensitive) == 0;
    }

private:
    const FirmFilter& filter_;
    QByteArray firm_;
    bool firmAscii_;
};

// A row's part of the cash balance: the first rule that matches decides. category is trimmed;
// hasCategory is false where it is empty in the database.
OptNumber cashRule(bool hasCategory, QByteArrayView c, bool cashSecurity, const OptNumber& net,
                   const OptNumber& netd) {
    if (hasCategory && c == "Buy")
        return negated(netd);
    if (hasCategory && c == "Sell")
        return net;
    if (hasCategory && c == "Short")
        return netd;
    if (hasCategory && c == "Cover")
        return negated(net);
    if (cashSecurity || (hasCategory && c == "Cash-Div"))
        return netd;
    return std::nullopt;
}

OptNumber cashPart(const Statement& s, int security, int category, int net, int netd) {
    return cashRule(!s.isNull(category), trimBlanks(s.bytes(category)),
                    !s.isNull(security) && trimBlanks(s.bytes(security)) == "Cash Trans",
                    s.numberOrNull(net), s.numberOrNull(netd));
}

// A card's columns as the holdings rows copy them.
struct Card {
    QVariant symbol, xtype, currPrice, highPrice, lowPrice, volume, change1, quoteDate, bid, ask,
        company, exchange;
    OptNumber price;
};

struct Wanted {
    bool groups = false; // the rollup by security and side
    bool cash = false;
    bool value = false;
    bool infoRows = false; // the ROWIDs of the Info rows, for writing the totals
};

struct Scan {
    QList<RollupRow> groups;
    AccountTotals totals;
    std::vector<qint64> infoRows;
};

// The one pass over the transactions: the rollup of every carded security by side, the cash
// balance and the account value, in the table's stored order (no sort and no index lookups,
// which at tens of thousands of rows cost several times the scan itself). Sums skip empty values
// and the rollup's stay empty when all are. The firm view limits the cash and the value, never
// the rollup. Texts are compared as stored bytes.
Scan scanTransactions(Database& db, const FirmFilter& filter, Wanted wanted) {
    std::vector<Card> cards;
    ByteMap<size_t> cardOf;
    if (wanted.groups) {
        Statement& s = db.cached(QStringLiteral(
            "SELECT SECURITY, SYMBOL, XTYPE, CURR_PRICE, HIGHPRICE, LOWPRICE, VOLUME, CHANGE1,"
            " QUOTE_DATE, BID, ASK, COMPANY, EXCHANGE FROM info WHERE SECURITY IS NOT NULL"));
        while (s.next()) {
            cardOf.insert(s.bytes(0), cards.size());
            cards.push_back({s.value(1), s.value(2), s.value(3), s.value(4), s.value(5), s.value(6),
                             s.value(7), s.value(8), s.value(9), s.value(10), s.value(11),
                             s.value(12), s.numberOrNull(3)});
        }
    } else if (wanted.value) {
        Statement& s = db.cached(
            QStringLiteral("SELECT SECURITY, CURR_PRICE FROM info WHERE SECURITY IS NOT NULL"));
        while (s.next()) {
            cardOf.insert(s.bytes(0), cards.size());
            Card c;
            c.price = s.numberOrNull(1);
            cards.push_back(std::move(c));
        }
    }

    // Only the columns the wanted figures read: over a large account each one costs.
    QStringList columns;
    const auto column = [&columns](const char* name) {
        columns << QLatin1StringView(name);
        return int(columns.size() - 1);
    };
    const bool sums = wanted.groups || wanted.value;
    const int Security = column("SECURITY");
    const int Category = wanted.groups || wanted.cash ? column("CATAGORY") : -1;
    const int SharesSql = sums ? column("SHARES_SQL") : -1;
    const int NewShares = sums ? column("NEWSHARES") : -1;
    const int Netd = wanted.groups || wanted.cash ? column("NETD") : -1;
    const int Net = wanted.cash ? column("NET") : -1;
    const int Firm = filter.active && (wanted.cash || wanted.value) ? column("FIRM") : -1;
    const int Side = wanted.groups ? column("L_S") : -1;
    // The Info rows found on the way, with the very test an UPDATE's WHERE would make: writing
    // them by ROWID then spares a second scan of the whole table.
    const int IsInfo = wanted.infoRows ? column("CATAGORY = 'Info'") : -1;
    const int RowId = wanted.infoRows ? column("ROWID") : -1;
    Statement& s = db.cached(QStringLiteral("SELECT %1 FROM invest").arg(columns.join(u", ")));
    const FirmMatch firm(filter);
    Scan out;
    OptNumber cash;
    double value = 0;
    ByteMap<qsizetype> groupOf; // security, then the side with NULL kept apart from ""
    std::vector<size_t> cardOfGroup;
    QByteArray key;
    while (s.next()) {
        if (wanted.infoRows && s.integer(IsInfo) == 1)
            out.infoRows.push_back(s.integer(RowId));
        const bool inView = (wanted.cash || wanted.value) && firm.matches(s, Firm);
        if (wanted.cash && inView)
            add(cash, cashPart(s, Security, Category, Net, Netd));
        if (s.isNull(Security) || (!wanted.groups && !(wanted.value && inView)))
            continue;
        const QByteArrayView security = s.bytes(Security);
        const size_t* card = cardOf.find(security);
        if (!card)
            continue;
        const OptNumber sharesSql = s.numberOrNull(SharesSql);
        const OptNumber newShares = s.numberOrNull(NewShares);
        const OptNumber& price = cards[*card].price;
        if (wanted.value && inView && price && sharesSql && newShares)
            value += (*sharesSql + *newShares) * *price;
        if (!wanted.groups)
            continue;
        const bool sideNull = s.isNull(Side);
        const QByteArrayView side = s.bytes(Side);
        key.clear();
        key.append(security);
        key.append('\0');
        key.append(sideNull ? '\1' : '\2');
        key.append(side);
        qsizetype group;
        if (const qsizetype* found = groupOf.find(key)) {
            group = *found;
        } else {
            group = out.groups.size();
            groupOf.insert(key, group);
            RollupRow r;
            r.security = QString::fromUtf8(security);
            r.side = QString::fromUtf8(side);
            r.sideNull = sideNull;
            out.groups.append(std::move(r));
            cardOfGroup.push_back(*card);
        }
        if (!s.isNull(Category) && s.bytes(Category) != "Info") {
            RollupRow& g = out.groups[group];
            add(g.sharesSql, sharesSql);
            add(g.newShares, newShares);
            add(g.netd, s.numberOrNull(Netd));
        }
    }
    s.reset();

    for (qsizetype i = 0; i < out.groups.size(); ++i) {
        RollupRow& r = out.groups[i];
        const Card& c = cards[cardOfGroup[size_t(i)]];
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
    std::sort(out.groups.begin(), out.groups.end(), [](const RollupRow& a, const RollupRow& b) {
        if (a.security != b.security)
            return a.security < b.security;
        if (a.sideNull != b.sideNull)
            return a.sideNull;
        return a.side < b.side;
    });
    out.totals = {orZero(cash), value};
    return out;
}

// The cash balance as the hidden total keeps it: what later entries start from.
double rememberedCash(double cash) {
    return roundHalfAway(cash, 2);
}

// Writes the account totals into the Info rows the scan found (in the same transaction, so they
// are still the table's Info rows); leaves a row alone, and announces nothing, when it holds
// those figures already.
void writeInfoRow(Database& db, const std::vector<qint64>& infoRows, double value,
                  std::optional<double> cash) {
    Statement& s =
        cash ? db.cached(QStringLiteral("UPDATE invest SET CURR_VALUE = ?1, CASH_BAL = ?2"
                                        " WHERE ROWID = ?3"
                                        " AND (CURR_VALUE IS NOT ?1 OR CASH_BAL IS NOT ?2)"))
             : db.cached(QStringLiteral("UPDATE invest SET CURR_VALUE = ?1"
                                        " WHERE ROWID = ?3 AND CURR_VALUE IS NOT ?1"));
    int changed = 0;
    for (const qint64 row : infoRows) {
        s.reset();
        s.bindNumber(1, value);
        if (cash)
            s.bindNumber(2, *cash);
        s.bind(3, row);
        changed += s.run();
    }
    if (changed > 0)
        db.noteChange(DataChange::Transactions);
}

} // namespace

std::optional<double> RollupRow::totalShares() const {
    return plus(sharesSql, newShares);
}

QList<RollupRow> readRollup(Database& db) {
    return scanTransactions(db, {}, {true, false, false}).groups;
}

PositionFigures positionFigures(OptNumber price, double totalShares, OptNumber net) {
    PositionFigures f;
    if (net)
        f.average = *net / totalShares;
    if (price)
        f.currentValue = *price * totalShares;
    if (f.currentValue && net) {
        f.gain = *f.currentValue - *net;
        // A position with no net cost has no meaningful percentage; it stays empty.
        if (*net != 0)
            f.percent = *f.gain / *net * 100;
    }
    return f;
}

void rebuildHoldings(Database& db, const TotalsState& state) {
    const DerivedTablesWrite derived(db);
    DbTransaction tx(db);
    db.exec(QStringLiteral("DELETE FROM UpdateV"));
    const Scan scan = scanTransactions(db, state.filter, {true, !state.rememberedCash, true, true});

    RowInserter insert(db, schema::UpdateV,
                       {"SECURITY",   "SYMBOL",    "XTYPE",  "CURR_PRICE", "CURRVAL",
                        "TOTSHARES",  "AVGPRICE",  "G_L",    "XPERCENT",   "NET",
                        "L_S",        "HIGHPRICE", "VOLUME", "LOWPRICE",   "CHANGE1",
                        "QUOTE_DATE", "BID",       "ASK",    "COMPANY",    "EXCHANGE"});
    for (const RollupRow& r : scan.groups) {
        const OptNumber total = r.totalShares();
        if (!holdsShares(total))
            continue;
        const OptNumber price =
            r.currPrice.isNull() ? OptNumber() : OptNumber(r.currPrice.toDouble());
        const PositionFigures f = positionFigures(price, *total, r.netd);
        insert.insert({r.security,
                       r.symbol,
                       r.xtype,
                       r.currPrice,
                       toVariant(f.currentValue),
                       *total,
                       toVariant(f.average),
                       toVariant(f.gain),
                       toVariant(f.percent),
                       toVariant(r.netd),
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
    writeInfoRow(db, scan.infoRows, scan.totals.value,
                 state.rememberedCash.value_or(rememberedCash(scan.totals.cash)));
    adjustShortSigns(db);
    tx.commit();
}

void adjustShortSigns(Database& db) {
    DbTransaction tx(db);
    db.exec(QStringLiteral("UPDATE UpdateV SET G_L = G_L * -1 WHERE L_S = 'S'"));
    db.exec(QStringLiteral("UPDATE UpdateV SET XPERCENT = XPERCENT * -1 WHERE L_S = 'S'"));
    tx.commit();
}

AccountTotals refreshAccountTotals(Database& db, TotalsState& state) {
    const AccountTotals t = scanTransactions(db, state.filter, {false, true, true}).totals;
    state.rememberedCash = rememberedCash(t.cash);
    return t;
}

double computeCashBalance(Database& db, TotalsState& state) {
    const double cash = scanTransactions(db, state.filter, {false, true, false}).totals.cash;
    state.rememberedCash = rememberedCash(cash);
    return cash;
}

double refreshAccountValue(Database& db, const FirmFilter& filter) {
    return scanTransactions(db, filter, {false, false, true}).totals.value;
}

void storeAccountTotals(Database& db, const TotalsState& state) {
    DbTransaction tx(db);
    const Scan scan =
        scanTransactions(db, state.filter, {false, !state.rememberedCash, true, true});
    writeInfoRow(db, scan.infoRows, scan.totals.value,
                 state.rememberedCash.value_or(rememberedCash(scan.totals.cash)));
    tx.commit();
}

std::optional<double> cashPartOfRow(const QString& category, const QString& security,
                                    std::optional<double> net, std::optional<double> netd) {
    const QByteArray c = category.trimmed().toUtf8();
    return cashRule(!category.isNull(), c, security.trimmed() == u"Cash Trans", net, netd);
}

AccountTotals refreshAndStoreAccountTotals(Database& db, TotalsState& state) {
    DbTransaction tx(db);
    const Scan scan = scanTransactions(db, state.filter, {false, true, true, true});
    state.rememberedCash = rememberedCash(scan.totals.cash);
    writeInfoRow(db, scan.infoRows, scan.totals.value, state.rememberedCash);
    tx.commit();
    return scan.totals;
}

void storeAccountValue(Database& db, const FirmFilter& filter) {
    DbTransaction tx(db);
    const Scan scan = scanTransactions(db, filter, {false, false, true, true});
    writeInfoRow(db, scan.infoRows, scan.totals.value, std::nullopt);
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
    p.side = row.side;
    if (holdsShares(total)) {
        // The figures the holdings row of this position holds, empty ones read as 0.
        const PositionFigures f = positionFigures(price, *total, net);
        p.state = PositionSummary::State::Open;
        p.currentPrice = price;
        p.averagePrice = orZero(f.average);
        p.totalShares = *total;
        p.totalCost = orZero(net);
        p.currentValue = orZero(f.currentValue);
        p.gain = orZero(p.isShort() ? negated(f.gain) : f.gain);
        p.percent = orZero(p.isShort() ? negated(f.percent) : f.percent);
        return p;
    }
    if (row.side.isEmpty())
        return p;
    p.state = PositionSummary::State::Closed;
    const QString category = row.category.trimmed();
    if (category == u"Sell" || category == u"Cover") {
        const double gain = orZero(row.sellGl);
        const double basis = orZero(row.sellBasis);
        p.saleGain = gain;
        // A sale recorded without an average has no basis to measure against.
        if (gain == 0)
            p.salePercent = 0.0;
        else if (basis != 0)
            p.salePercent = gain / basis * 100;
    }
    return p;
}

void markOpenPositions(Database& db) {
    DbTransaction tx(db);
    markRows(db);
    tx.commit();
}

} // namespace holdfolio::valuation
