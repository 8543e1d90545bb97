/*
 * Computes each invest row's C_O and M marks in one read of the table, then writes back only the
 * rows whose marks differ, through a SQL function backed by the computed rows. Rows are grouped
 * into pairs by security and side. A pair is open when UpdateV has a row for it, and its earliest
 * row gets M "X" when the pair has any trade category. Whether a row is first is known only after
 * every row has been seen, so each row's old marks wait in PairRow for a second loop. Sell and
 * Cover rows are kept, with their texts in the result's pool, for the rate-of-return build.
 */
#include "app/valuation/Marks.h"

#include "app/valuation/Holdings.h"
#include "app/valuation/RowFunction.h"

#include <QSet>
#include <algorithm>

namespace holdfolio::valuation {

// A strict order. Dates are compared first and entry times next, both with compareText, and ROWID
// decides only when both texts are equal, so two distinct rows never tie.
bool earlier(QByteArrayView dateA, QByteArrayView recTimeA, qint64 rowidA, QByteArrayView dateB,
             QByteArrayView recTimeB, qint64 rowidB) {
    if (const int c = compareText(dateA, dateB))
        return c < 0;
    if (const int c = compareText(recTimeA, recTimeB))
        return c < 0;
    return rowidA < rowidB;
}

namespace {

// The NUL keeps pairs apart whose texts run together: "AB" with "C" and "A" with "BC" give
// different keys.
QString pairKey(const QString& security, const QString& side) {
    return security + QChar(0) + side;
}

// Rows without a security or a side are skipped here, as markRows skips them too, so those rows
// never count as open.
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

// What the marks need of a category; worked out once per distinct text.
struct CategoryKind {
    bool trade = false; // Buy, Sell, Short or Cover, in any case
    bool sale = false;  // Sell or Cover once trimmed
};

// Trade compares the text untrimmed and ignoring case, while sale trims it and compares
// case-sensitively. So "SELL" is a trade but not a sale, and " Sell " is a sale but not a trade.
CategoryKind kindOf(const QString& category) {
    CategoryKind k;
    for (const char16_t* t : {u"Buy", u"Sell", u"Short", u"Cover"})
        if (category.compare(QStringView(t), Qt::CaseInsensitive) == 0)
            k.trade = true;
    const QString trimmed = category.trimmed();
    k.sale = trimmed == u"Sell" || trimmed == u"Cover";
    return k;
}

// Only the exact stored text "X" counts as First; NULL or any other text is Other.
enum class OldMark : quint8 { Other, First }; // M as stored: "X" or anything else

// One row of a pair, as the change check after the pass needs it.
struct PairRow {
    qint64 rowid;
    quint32 pair;
    // True when the stored C_O is NULL or differs from the pair's open mark. It is decided during
    // the pass because a pair's open flag is fixed when the pair is first seen.
    bool coChanged;
    OldMark m;
};

} // namespace

MarkedRows markRows(Database& db) {
    const QSet<QString> held = heldPairs(db);
    const QSet<QString> cards = cardedSecurities(db);
    // Texts the engine gets as they are: no conversion per row.
    const QByteArray open("O"), closed("C"), firstMark("X"), cleared(" ");
    // The flag read as value 2. The UPDATE's CASE replaces M only when it is true, so rows that
    // leave it invalid keep their stored M.
    const QVariant setMark(1.0);

    MarkedRows out;
    std::vector<PairRow> pairRows;
    std::vector<ComputedRow> changed;
    ByteMap<quint32> pairOf;
    ByteMap<CategoryKind> kinds;
    QByteArray key;
    Statement s = db.prepare(QStringLiteral(
        "SELECT ROWID, SECURITY, L_S, XDATE, REC_TIME, CATAGORY, C_O, M, SHARES, PRICE,"
        " COMMISSION, SELLBASIS, SELLGL FROM invest"));
    while (s.next()) {
        const qint64 rowid = s.integer(0);
        // Needed by both branches below, so it is read before the null check.
        const bool oldFirst = !s.isNull(7) && s.bytes(7) == "X";
        // An unpaired row is written only when its C_O is not already "C" or its M is "X". It is
        // then set closed, and a stale "X" is cleared to a single space.
        if (s.isNull(1) || s.isNull(2)) {
            // No security and side: never open, never first.
            if (s.isNull(6) || s.bytes(6) != "C" || oldFirst)
                changed.push_back(
                    {rowid, {closed, oldFirst ? QVariant(cleared) : QVariant(), {}, {}}});
            // Whenever oldFirst holds, the condition above has pushed this row, so back() is this
            // row's entry.
            if (oldFirst)
                changed.back().values[2] = setMark;
            continue;
        }
        const QByteArrayView security = s.bytes(1);
        // One reused buffer builds the key, so looking up a known pair allocates nothing.
        key.clear();
        key.append(security);
        key.append('\0');
        key.append(s.bytes(2));
        quint32 pairIndex;
        if (const quint32* found = pairOf.find(key)) {
            pairIndex = *found;
        } else {
            // Pair indexes follow the order in which pairs first appear. Seeding the first fields
            // with this row makes the comparison below false for it, since a row's ROWID is not
            // less than itself.
            pairIndex = quint32(out.pairs.size());
            pairOf.insert(key, pairIndex);
            MarkedPair p;
            p.security = QString::fromUtf8(security);
            p.side = s.text(2);
            p.open = held.contains(pairKey(p.security, p.side));
            p.carded = cards.contains(p.security);
            p.firstRowid = rowid;
            p.firstDate = s.bytes(3).toByteArray();
            p.firstRecTime = s.bytes(4).toByteArray();
            out.pairs.push_back(std::move(p));
        }
        MarkedPair& pair = out.pairs[pairIndex];
        const QByteArrayView date = s.bytes(3);
        const QByteArrayView recTime = s.bytes(4);
        if (earlier(date, recTime, rowid, pair.firstDate, pair.firstRecTime, pair.firstRowid)) {
            pair.firstRowid = rowid;
            pair.firstDate = date.toByteArray();
            pair.firstRecTime = recTime.toByteArray();
        }
        const QByteArrayView category = s.bytes(5);
        // kindOf runs once per distinct category text, and later rows with the same bytes reuse
        // its result.
        const CategoryKind* kind = kinds.find(category);
        if (!kind)
            kind = &kinds.insert(category, kindOf(s.text(5)));
        pair.hasTrade = pair.hasTrade || kind->trade;
        if (kind->sale) {
            MarkedSale sale;
            sale.rowid = rowid;
            sale.pair = pairIndex;
            // The sale holds views into out.texts, which lives as long as the returned result.
            sale.date = out.texts.add(date);
            sale.recTime = out.texts.add(recTime);
            sale.category = s.value(5);
            sale.shares = s.value(8);
            sale.price = s.value(9);
            sale.commission = s.value(10);
            // A NULL basis or gain is stored as 0.
            sale.sellBasis = orZero(s.numberOrNull(11));
            sale.sellGl = orZero(s.numberOrNull(12));
            out.sales.push_back(std::move(sale));
        }
        const bool coChanged = s.isNull(6) || s.bytes(6) != (pair.open ? "O" : "C");
        pairRows.push_back(
            {rowid, pairIndex, coChanged, oldFirst ? OldMark::First : OldMark::Other});
    }
    // The second loop runs only now, because every pair's firstRowid is final only after the whole
    // table has been read.
    for (const PairRow& r : pairRows) {
        const MarkedPair& p = out.pairs[r.pair];
        const bool first = p.hasTrade && p.firstRowid == r.rowid;
        // M changes only to set a first mark or to clear one that is no longer first; any
        // other M stays as it is.
        const bool mChanged = first ? r.m != OldMark::First : r.m == OldMark::First;
        // The values are C_O, M, and the flag that lets M be written. The fourth slot stays empty.
        if (r.coChanged || mChanged)
            changed.push_back({r.rowid,
                               {p.open ? open : closed,
                                first ? firstMark : cleared,
                                mChanged ? setMark : QVariant(),
                                {}}});
    }
    // The RowFunction constructor sorts changed by ROWID in place, so front() and back() below are
    // the lowest and highest changed ROWIDs, not the order in which rows were pushed.
    if (!changed.empty()) {
        const RowFunction marks(db, "holdfolio_marks", changed);
        // Argument -1 yields 1 only for ROWIDs that have values, so rows absent from changed are
        // not updated. The BETWEEN bounds narrow the scan to the span of ROWIDs that changed.
        db.exec(QStringLiteral("UPDATE invest SET C_O = holdfolio_marks(ROWID, 0),"
                               " M = CASE WHEN holdfolio_marks(ROWID, 2) THEN"
                               " holdfolio_marks(ROWID, 1) ELSE M END"
                               " WHERE ROWID BETWEEN %1 AND %2 AND holdfolio_marks(ROWID, -1)")
                    .arg(changed.front().rowid)
                    .arg(changed.back().rowid));
        // The change is noted only when some row was written.
        db.noteChange(DataChange::Transactions);
    }
    return out;
}

} // namespace holdfolio::valuation
