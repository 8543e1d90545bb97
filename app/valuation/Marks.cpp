#include "app/valuation/Marks.h"

#include "app/valuation/Holdings.h"
#include "app/valuation/RowFunction.h"
#include "app/valuation/Values.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace holdfolio::valuation {
namespace {

QString pairKey(const QString& security, const QString& side) {
    return security + QChar(0) + side;
}

QSet<QString> heldPairs(Database& db) {
    Statement& s = db.cached(QStringLiteral(
        "SELECT SECURITY, L_S FROM UpdateV WHERE SECURITY IS NOT NULL AND L_S IS NOT NULL"));
    QSet<QString> held;
    while (s.next())
        held.insert(pairKey(s.text(0), s.text(1)));
    return held;
}

QSet<QString> cardedSecurities(Database& db) {
    Statement& s =
        db.cached(QStringLiteral("SELECT SECURITY FROM info WHERE SECURITY IS NOT NULL"));
    QSet<QString> cards;
    while (s.next())
        cards.insert(s.text(0));
    return cards;
}

bool isTrade(const QString& category) {
    for (const char16_t* t : {u"Buy", u"Sell", u"Short", u"Cover"})
        if (category.compare(QStringView(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool earlier(const MarkedRow& a, const MarkedRow& b) {
    if (a.date != b.date)
        return a.date < b.date;
    if (a.recTime != b.recTime)
        return a.recTime < b.recTime;
    return a.rowid < b.rowid;
}

struct PairState {
    size_t first = 0; // index into the rows
    bool hasTrade = false;
};

} // namespace

std::vector<MarkedRow> markRows(Database& db) {
    const QSet<QString> held = heldPairs(db);
    const QSet<QString> cards = cardedSecurities(db);
    const QString open = QStringLiteral("O"), closed = QStringLiteral("C");
    const QString firstMark = QStringLiteral("X"), cleared = QStringLiteral(" ");

    std::vector<MarkedRow> rows;
    std::vector<QVariant> oldCo, oldM; // beside rows
    std::vector<RowValues> changed;
    QHash<QString, PairState> pairs;
    Statement s = db.prepare(QStringLiteral(
        "SELECT ROWID, SECURITY, L_S, XDATE, REC_TIME, CATAGORY, C_O, M, SHARES, PRICE,"
        " COMMISSION, SELLBASIS, SELLGL FROM invest"));
    while (s.next()) {
        const qint64 rowid = s.value(0).toLongLong();
        if (s.isNull(1) || s.isNull(2)) {
            // No security and side: never open, never first.
            const QVariant co = s.value(6), m = s.value(7);
            const bool clear = m.toString() == firstMark;
            if (co.toString() != closed || co.isNull() || clear)
                changed.push_back({rowid, {closed, clear ? QVariant(cleared) : m, {}, {}}});
            continue;
        }
        MarkedRow r;
        r.rowid = rowid;
        r.security = s.text(1);
        r.side = s.text(2);
        r.date = s.text(3);
        r.recTime = s.text(4);
        const QString key = pairKey(r.security, r.side);
        r.open = held.contains(key);
        r.carded = cards.contains(r.security);
        const QString category = s.text(5);
        const QString trimmed = category.trimmed();
        r.sale = trimmed == u"Sell" || trimmed == u"Cover";
        if (r.sale) {
            r.category = s.value(5);
            r.shares = s.value(8);
            r.price = s.value(9);
            r.commission = s.value(10);
            r.sellBasis = orZero(s.numberOrNull(11));
            r.sellGl = orZero(s.numberOrNull(12));
        }
        const size_t index = rows.size();
        auto pair = pairs.find(key);
        if (pair == pairs.end())
            pair = pairs.insert(key, PairState{index, false});
        else if (earlier(r, rows[pair->first]))
            pair->first = index;
        pair->hasTrade = pair->hasTrade || isTrade(category);
        rows.push_back(std::move(r));
        oldCo.push_back(s.value(6));
        oldM.push_back(s.value(7));
    }
    for (const PairState& p : std::as_const(pairs))
        if (p.hasTrade)
            rows[p.first].first = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        const MarkedRow& r = rows[i];
        const QString& co = r.open ? open : closed;
        QVariant m = oldM[i];
        if (r.first)
            m = firstMark;
        else if (m.toString() == firstMark)
            m = cleared;
        if (oldCo[i].isNull() || oldCo[i].toString() != co || m != oldM[i])
            changed.push_back({r.rowid, {co, m, {}, {}}});
    }
    if (!changed.empty()) {
        const RowFunction marks(db, "holdfolio_marks", changed);
        db.exec(QStringLiteral("UPDATE invest SET C_O = holdfolio_marks(ROWID, 0),"
                               " M = holdfolio_marks(ROWID, 1) WHERE ROWID BETWEEN %1 AND %2"
                               " AND holdfolio_marks(ROWID, -1)")
                    .arg(changed.front().rowid)
                    .arg(changed.back().rowid));
    }
    return rows;
}

} // namespace holdfolio::valuation
