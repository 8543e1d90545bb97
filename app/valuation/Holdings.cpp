#include "app/valuation/Holdings.h"

#include "app/store/Rows.h"
#include "app/store/Schema.h"
#include "app/valuation/Marks.h"
#include "app/valuation/Values.h"
#include "common/FormatFloat.h"

#include <QByteArrayView>
#include <algorithm>
#include <cmath>
#include <cstdint>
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

// A card's columns as the holdings rows copy them.
struct Card {
    QVariant symbol, xtype, currPrice, highPrice, lowPrice, volume, change1, quoteDate, bid, ask,
        company, exchange;
};

struct Wanted {
    bool groups = false; // the rollup by security and side
    bool cash = false;
    bool value = false;
    bool infoRows = false; // the ROWIDs of the Info rows, for writing the totals; also counts rows
};

// Where a pass over the transactions stopped: enough to go on over rows appended since and
// reach the very sums a whole pass would (the same additions in the same order).
struct Carried {
    qint64 lastRow = 0; // the highest ROWID passed
    qint64 rows = 0;    // rows passed
    OptNumber cash;
    // Σ (SHARES_SQL + NEWSHARES) of each security's rows in the view, card or none (a card may
    // come later); changed marks those a pass added to.
    struct Held {
        QByteArray security;
        double shares = 0;
        bool changed = false;
    };
    std::vector<Held> held;
    std::vector<qint64> infoRows;
};

struct Scan {
    QList<RollupRow> groups;
    AccountTotals totals;
    Carried end;
};

// The one pass over the transactions: the rollup of every carded security by side, the cash
// balance and the account value, in the table's stored order (no sort and no index lookups,
// which at tens of thousands of rows cost several times the scan itself). Sums skip empty values
// and the rollup's stay empty when all are. The firm view limits the cash and the value, never
// the rollup. Texts are compared as stored bytes. Given from, the pass takes up the totals where
// an earlier one stopped and reads only the rows after it.
Scan scanTransactions(Database& db, const FirmFilter& filter, Wanted wanted,
                      const Carried* from = nullptr) {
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
                             s.value(12)});
        }
    }

    Scan out;
    if (from)
        out.end = *from;
    Carried& end = out.end;
    ByteMap<size_t> heldOf;
    for (size_t i = 0; i < end.held.size(); ++i)
        heldOf.insert(end.held[i].security, i);
    constexpr size_t kNone = SIZE_MAX;
    std::vector<size_t> heldOfCard(cards.size(), kNone);

    // Only the columns the wanted figures read: over a large account each one costs.
    QStringList columns;
    const auto column = [&columns](const char* name) {
        columns << QLatin1StringView(name);
        return int(columns.size() - 1);
    };
    const int Security = column("SECURITY");
    const int Category = wanted.groups || wanted.cash || wanted.infoRows ? column("CATAGORY") : -1;
    // Without the rollup only the shares held are wanted, which the engine adds up (empty when
    // either is, as the value's test wants) for one column less to hand over per row.
    const int SharesSql = wanted.groups ? column("SHARES_SQL") : -1;
    const int NewShares = wanted.groups ? column("NEWSHARES") : -1;
    const int Held = !wanted.groups && wanted.value ? column("SHARES_SQL + NEWSHARES") : -1;
    const int Netd = wanted.groups || wanted.cash ? column("NETD") : -1;
    const int Net = wanted.cash ? column("NET") : -1;
    const int Firm = filter.active && (wanted.cash || wanted.value) ? column("FIRM") : -1;
    const int Side = wanted.groups ? column("L_S") : -1;
    // The Info rows found on the way, by the very test an UPDATE's WHERE would make (the
    // column compares as stored bytes): writing them by ROWID then spares a second scan.
    const int RowId = wanted.infoRows ? column("ROWID") : -1;
    Statement& s = db.cached(
        QStringLiteral("SELECT %1 FROM invest%2")
            .arg(columns.join(u", "), from ? QStringLiteral(" WHERE ROWID > ?1") : QString()));
    if (from)
        s.bind(1, from->lastRow);
    const FirmMatch firm(filter);
    ByteMap<qsizetype> groupOf; // security, then the side with NULL kept apart from ""
    std::vector<size_t> cardOfGroup;
    QByteArray key;
    while (s.next()) {
        // Each column is fetched once: the engine converts and copies on every call.
        const bool hasSecurity = !s.isNull(Security);
        const QByteArrayView security = hasSecurity ? s.bytes(Security) : QByteArrayView();
        const bool hasCategory = Category >= 0 && !s.isNull(Category);
        const QByteArrayView category = hasCategory ? s.bytes(Category) : QByteArrayView();
        if (wanted.infoRows) {
            end.lastRow = s.integer(RowId);
            ++end.rows;
            if (hasCategory && category == "Info")
                end.infoRows.push_back(end.lastRow);
        }
        const bool inView = (wanted.cash || wanted.value) && firm.matches(s, Firm);
        const OptNumber netd = Netd >= 0 ? s.numberOrNull(Netd) : OptNumber();
        if (wanted.cash && inView)
            add(end.cash, cashRule(hasCategory, trimBlanks(category),
                                   hasSecurity && trimBlanks(security) == "Cash Trans",
                                   s.numberOrNull(Net), netd));
        if (!hasSecurity)
            continue;
        OptNumber sharesSql, newShares, held;
        if (wanted.groups) {
            sharesSql = s.numberOrNull(SharesSql);
            newShares = s.numberOrNull(NewShares);
            held = plus(sharesSql, newShares);
        } else if (wanted.value) {
            held = s.numberOrNull(Held);
        }
        // With the rollup the card is looked up anyway; only carded rows count in the value
        // then, and the card remembers where its shares are summed.
        const size_t* card = wanted.groups ? cardOf.find(security) : nullptr;
        if (wanted.value && inView && held && (card || !wanted.groups)) {
            size_t* viaCard = card ? &heldOfCard[*card] : nullptr;
            size_t i = viaCard ? *viaCard : kNone;
            if (i == kNone) {
                const size_t* h = heldOf.find(security);
                i = h ? *h : end.held.size();
                if (!h) {
                    heldOf.insert(security, i);
                    end.held.push_back({security.toByteArray()});
                }
                if (viaCard)
                    *viaCard = i;
            }
            end.held[i].shares += *held;
            end.held[i].changed = true;
        }
        if (!card)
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
        if (hasCategory && category != "Info") {
            RollupRow& g = out.groups[group];
            add(g.sharesSql, sharesSql);
            add(g.newShares, newShares);
            add(g.netd, netd);
        }
    }
    s.reset();

    // The value: each priced card's shares held at its price, the cards in stored order.
    double value = 0;
    if (wanted.value) {
        Statement& c = db.cached(
            QStringLiteral("SELECT SECURITY, CURR_PRICE FROM info WHERE SECURITY IS NOT NULL"));
        while (c.next()) {
            const OptNumber price = c.numberOrNull(1);
            if (!price)
                continue;
            if (const size_t* h = heldOf.find(c.bytes(0)))
                value += end.held[*h].shares * *price;
        }
    }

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
    out.totals = {orZero(end.cash), value};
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

// ---- Totals carried over appended rows ----
//
// Recording an entry appends a few rows to a table of possibly hundreds of thousands, and the
// totals it stores would otherwise cost a pass over all of them. The end of the last pass is
// kept in this connection's temporary tables, which roll back with the data they describe.
// Triggers forget it as soon as a kept row changes in what the totals read (figures, security,
// category, firm) or goes. What they cannot see is caught before use: a schema change (a table
// made anew or compacted may number its rows anew), another view, or a row added among the old
// ones (the count no longer adds up). Prices and cards are read afresh each time.

constexpr int kCarriedTriggers = 2;

// The one number a statement answers.
qint64 integerOf(Database& db, const QString& sql) {
    Statement& s = db.cached(sql);
    s.next();
    const qint64 n = s.integer(0);
    s.reset();
    return n;
}

// Creates what is missing; false when anything was, so that nothing kept is trusted.
bool watchTotalsInputs(Database& db) {
    if (integerOf(db, QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type ="
                                     " 'trigger' AND name LIKE 'holdfolio_carried_%'")) ==
        kCarriedTriggers)
        return true;
    db.exec(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS holdfolio_carried"
                       " (schema_version, filter_active, firm, last_row, row_count, cash);"
                       "CREATE TEMP TABLE IF NOT EXISTS holdfolio_carried_held"
                       " (security PRIMARY KEY, shares);"
                       "CREATE TEMP TABLE IF NOT EXISTS holdfolio_carried_info (row);"
                       "DELETE FROM temp.holdfolio_carried;"
                       "CREATE TEMP TRIGGER IF NOT EXISTS holdfolio_carried_update"
                       " AFTER UPDATE OF SECURITY, CATAGORY, SHARES_SQL, NEWSHARES, NET, NETD, FIRM"
                       " ON main.invest BEGIN DELETE FROM holdfolio_carried; END;"
                       "CREATE TEMP TRIGGER IF NOT EXISTS holdfolio_carried_delete"
                       " AFTER DELETE ON main.invest BEGIN DELETE FROM holdfolio_carried; END;"));
    return false;
}

qint64 schemaVersion(Database& db) {
    return integerOf(db, QStringLiteral("PRAGMA main.schema_version"));
}

std::optional<Carried> readCarried(Database& db, const FirmFilter& filter) {
    Statement& s = db.cached(
        QStringLiteral("SELECT schema_version, filter_active, firm, last_row, row_count, cash"
                       " FROM temp.holdfolio_carried"));
    std::optional<Carried> c;
    if (s.next() && s.integer(0) == schemaVersion(db) && (s.integer(1) != 0) == filter.active &&
        s.text(2) == filter.firm) {
        c.emplace();
        c->lastRow = s.integer(3);
        c->rows = s.integer(4);
        c->cash = s.numberOrNull(5);
    }
    s.reset();
    if (!c)
        return c;
    Statement& held =
        db.cached(QStringLiteral("SELECT security, shares FROM temp.holdfolio_carried_held"));
    while (held.next())
        c->held.push_back({held.bytes(0).toByteArray(), held.number(1)});
    held.reset();
    Statement& info =
        db.cached(QStringLiteral("SELECT row FROM temp.holdfolio_carried_info ORDER BY ROWID"));
    while (info.next())
        c->infoRows.push_back(info.integer(0));
    info.reset();
    return c;
}

// Keeps where a pass stopped; whole when it went over every row.
void storeCarried(Database& db, const FirmFilter& filter, const Carried& c, bool whole) {
    db.exec(whole ? QStringLiteral("DELETE FROM temp.holdfolio_carried;"
                                   "DELETE FROM temp.holdfolio_carried_held;"
                                   "DELETE FROM temp.holdfolio_carried_info")
                  : QStringLiteral("DELETE FROM temp.holdfolio_carried;"
                                   "DELETE FROM temp.holdfolio_carried_info"));
    Statement& s = db.cached(
        QStringLiteral("INSERT INTO temp.holdfolio_carried VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    s.bind(1, schemaVersion(db));
    s.bind(2, filter.active ? 1 : 0);
    s.bind(3, filter.firm);
    s.bind(4, c.lastRow);
    s.bind(5, c.rows);
    if (c.cash)
        s.bindNumber(6, *c.cash);
    else
        s.bindNull(6);
    s.run();
    s.reset();
    Statement& held = db.cached(
        QStringLiteral("INSERT OR REPLACE INTO temp.holdfolio_carried_held VALUES (?1, ?2)"));
    for (const Carried::Held& h : c.held) {
        if (!whole && !h.changed)
            continue;
        held.reset();
        held.bindText(1, h.security);
        held.bindNumber(2, h.shares);
        held.run();
    }
    held.reset();
    Statement& info =
        db.cached(QStringLiteral("INSERT INTO temp.holdfolio_carried_info VALUES (?1)"));
    for (const qint64 row : c.infoRows) {
        info.reset();
        info.bind(1, row);
        info.run();
    }
    info.reset();
}

qint64 transactionRows(Database& db) {
    return integerOf(db, QStringLiteral("SELECT count(*) FROM main.invest"));
}

// The cash balance, the account value and the Info rows, from the end of the last pass when
// nothing but appended rows came since, else from a whole pass.
Scan totalsScan(Database& db, const FirmFilter& filter) {
    const Wanted all{false, true, true, true};
    if (db.isReadOnly())
        return scanTransactions(db, filter, all);
    DbTransaction tx(db);
    std::optional<Carried> from;
    if (watchTotalsInputs(db))
        from = readCarried(db, filter);
    Scan scan;
    if (from) {
        scan = scanTransactions(db, filter, all, &*from);
        if (scan.end.rows != transactionRows(db))
            from.reset();
    }
    if (!from)
        scan = scanTransactions(db, filter, all);
    storeCarried(db, filter, scan.end, !from);
    tx.commit();
    return scan;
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
    writeInfoRow(db, scan.end.infoRows, scan.totals.value,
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
    const AccountTotals t = totalsScan(db, state.filter).totals;
    state.rememberedCash = rememberedCash(t.cash);
    return t;
}

double computeCashBalance(Database& db, TotalsState& state) {
    const double cash = totalsScan(db, state.filter).totals.cash;
    state.rememberedCash = rememberedCash(cash);
    return cash;
}

double refreshAccountValue(Database& db, const FirmFilter& filter) {
    return totalsScan(db, filter).totals.value;
}

void storeAccountTotals(Database& db, const TotalsState& state) {
    DbTransaction tx(db);
    const Scan scan = totalsScan(db, state.filter);
    writeInfoRow(db, scan.end.infoRows, scan.totals.value,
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
    const Scan scan = totalsScan(db, state.filter);
    state.rememberedCash = rememberedCash(scan.totals.cash);
    writeInfoRow(db, scan.end.infoRows, scan.totals.value, state.rememberedCash);
    tx.commit();
    return scan.totals;
}

void storeAccountValue(Database& db, const FirmFilter& filter) {
    DbTransaction tx(db);
    const Scan scan = totalsScan(db, filter);
    writeInfoRow(db, scan.end.infoRows, scan.totals.value, std::nullopt);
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
