#include "app/valuation/Fifo.h"

#include "app/valuation/Values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <sqlcipher/sqlite3.h>

namespace holdfolio::valuation {

using valuation::dayNumber;
using valuation::orZero;

SplitRatioError::SplitRatioError(const QString& security, const QString& date,
                                 const QString& category)
    : Error(Kind::BadData,
            QStringLiteral("The split of %1 on %2 (\"%3\") has no usable ratio: it must read "
                           "\"Split a/b\" with a and b numbers above 0")
                .arg(security, date.left(10), category)),
      security_(security), date_(date), category_(category) {}

std::optional<double> splitRatio(const QString& category) {
    const qsizetype blank = category.indexOf(u' ');
    const QString part = blank < 0 ? category : category.mid(blank);
    const qsizetype partSlash = part.indexOf(u'/');
    const qsizetype slash = category.indexOf(u'/');
    if (partSlash < 0 || slash < 0)
        return std::nullopt;
    bool okA = false, okB = false;
    const double a = part.left(partSlash).trimmed().toDouble(&okA);
    const double b = category.mid(slash + 1).trimmed().toDouble(&okB);
    if (!okA || !okB || b == 0)
        return std::nullopt;
    const double ratio = a / b;
    if (!std::isfinite(ratio) || ratio <= 0)
        return std::nullopt;
    return ratio;
}

LotMatching matchFirstInFirstOut(std::span<const LotMove> moves) {
    // What is left of a lot and its whole size, both in the units of the moment.
    struct OpenLot {
        size_t move;
        double left, size;
    };
    // What is left of a sale that found no lot, in the units of the moment, and how many of the
    // sale's own units one share of the moment makes.
    struct WaitingSale {
        size_t move;
        double left, toSaleUnits;
    };
    std::deque<OpenLot> lots;
    std::deque<WaitingSale> waiting;
    LotMatching out;

    const auto take = [&](OpenLot& lot, WaitingSale& sale) {
        // The rest of the sale fits the lot when it exceeds it by no more than the tolerance:
        // the rounding of a sold-off fractional holding must not become a piece of its own.
        const double shares = sale.left <= lot.left + kShareTolerance ? sale.left : lot.left;
        lot.left -= shares;
        sale.left -= shares;
        const double pieceShares = shares * sale.toSaleUnits;
        if (pieceShares <= kShareTolerance)
            return;
        const LotMove& l = moves[lot.move];
        const LotMove& s = moves[sale.move];
        const double unitCost = l.net == 0 ? 0.0 : l.net / (lot.size * sale.toSaleUnits);
        const double salePrice = s.net == 0 ? 0.0 : s.net / s.shares;
        out.pieces.push_back(
            {sale.move, lot.move, pieceShares, pieceShares * unitCost, pieceShares * salePrice});
    };

    for (size_t i = 0; i < moves.size(); ++i) {
        const LotMove& m = moves[i];
        switch (m.kind) {
        case LotMove::Kind::Split:
            for (OpenLot& l : lots) {
                l.left *= m.ratio;
                l.size *= m.ratio;
            }
            for (WaitingSale& s : waiting) {
                s.left *= m.ratio;
                s.toSaleUnits /= m.ratio;
            }
            break;
        case LotMove::Kind::Lot: {
            if (m.shares <= kShareTolerance)
                break;
            OpenLot lot{i, m.shares, m.shares};
            while (lot.left > kShareTolerance && !waiting.empty()) {
                take(lot, waiting.front());
                if (waiting.front().left <= kShareTolerance)
                    waiting.pop_front();
            }
            if (lot.left > kShareTolerance)
                lots.push_back(lot);
            break;
        }
        case LotMove::Kind::Sale: {
            if (m.shares <= kShareTolerance)
                break;
            WaitingSale sale{i, m.shares, 1};
            while (sale.left > kShareTolerance && !lots.empty()) {
                take(lots.front(), sale);
                if (lots.front().left <= kShareTolerance)
                    lots.pop_front();
            }
            if (sale.left > kShareTolerance)
                waiting.push_back(sale);
            break;
        }
        }
    }
    for (const OpenLot& l : lots)
        out.openShares += l.left;
    for (const WaitingSale& s : waiting)
        out.unmatchedShares += s.left;
    return out;
}

namespace {

enum class Role : quint8 { Lot, Sale, Split, OtherSp };

// What the build needs of a category; worked out once per distinct text.
struct Category {
    QString text;
    QByteArray utf8;
    Role role = Role::Lot;
    bool cover = false;          // "Cover" once trimmed
    bool used = false;           // a lot, sale or split category of the build
    std::optional<double> ratio; // of a split
};

// One transaction row of a security and side that the build looks at. Kept small: a large
// account has a million of them.
struct Row {
    qint64 rowid = 0;
    QByteArrayView recTime;     // in the build's text pool
    double shares = 0, net = 0; // 0 when empty
    // A restated row's SHARES is multiplied by this: the product of the later splits' ratios.
    double factor = 1;
    const Category* category = nullptr;
    quint32 pair = 0, date = 0, firm = 0; // firm 0: empty
    bool hasShares = false, hasNet = false, restated = false;
};

// Held in blocks: a large account has a million rows, and a vector that grows holds its old
// copy and its new one at once.
using Rows = std::deque<Row>;

struct Pair {
    QString security, side;
    QByteArray securityUtf8;
    bool hasSale = false;
    std::vector<quint32> rows; // positions in Reading::rows, by date then entry
};

// What one build read. Rows point into the texts and categories, which live as long.
struct Reading {
    valuation::TextPool texts;
    std::vector<std::unique_ptr<Category>> categories;
    std::vector<QByteArrayView> dates; // distinct XDATE texts; an empty one stands for NULL too
    std::vector<quint32> dateRank;     // each date's place in text order
    std::vector<double> days;          // each date's day number; 0 when unreadable
    std::vector<QByteArrayView> firms; // distinct FIRM texts of sales; the first is empty
    Rows rows;                         // in ROWID order
    std::vector<Pair> pairs;
    std::vector<quint32> sold; // the pairs with a sale, in security then side order
};

// The categories compare without regard to case, as the report's selections always have.
Role roleOf(const QString& c) {
    if (c.compare(u"Sell", Qt::CaseInsensitive) == 0 ||
        c.compare(u"Cover", Qt::CaseInsensitive) == 0)
        return Role::Sale;
    if (c.startsWith(u"Split"))
        return Role::Split;
    if (c.startsWith(u"sp", Qt::CaseInsensitive))
        return Role::OtherSp;
    return Role::Lot;
}

// The categories the build reads: those starting "Sp" in any case (as LIKE 'Sp%' matches) and
// the trades, reinvestments and paid-in shares in any ASCII case (as NOCASE compares).
bool usedCategory(QByteArrayView c) {
    if (c.size() >= 2 && (c[0] == 'S' || c[0] == 's') && (c[1] == 'P' || c[1] == 'p'))
        return true;
    for (const char* name : {"Buy", "Short", "Re-Div", "PDInShares", "Sell", "Cover"})
        if (valuation::equalNoCase(c, name))
            return true;
    return false;
}

const Category* categoryOf(Reading& in, valuation::ByteMap<const Category*>& known,
                           QByteArrayView text) {
    if (const Category* const* found = known.find(text))
        return *found;
    auto c = std::make_unique<Category>();
    c->text = QString::fromUtf8(text);
    c->utf8 = text.toByteArray();
    c->used = usedCategory(text);
    c->role = roleOf(c->text);
    c->cover = c->text.trimmed() == u"Cover";
    if (c->role == Role::Split)
        c->ratio = splitRatio(c->text);
    const Category* category = c.get();
    known.insert(text, category);
    in.categories.push_back(std::move(c));
    return category;
}

// The number standing for a text in `texts`, adding it when new.
quint32 intern(valuation::TextPool& pool, valuation::ByteMap<quint32>& ids,
               std::vector<QByteArrayView>& texts, QByteArrayView text) {
    if (const quint32* id = ids.find(text))
        return *id;
    const auto id = quint32(texts.size());
    texts.push_back(text.isNull() ? QByteArrayView("", 0) : pool.add(text));
    ids.insert(text, id);
    return id;
}

// The lots, sales and split rows of every security and side, and each pair with a sale in
// entry order. One pass over invest in its stored order, grouped here rather than by an ordered
// query, which would visit the table through the index row by row. Texts are kept as the
// stored bytes, each date and firm once; QStrings are made once per pair and per category.
void readRows(Database& db, Reading& in) {
    Statement s = db.prepare(QStringLiteral(
        "SELECT ROWID, SECURITY, L_S, XDATE, REC_TIME, CATAGORY, SHARES, NET, FIRM FROM invest"));
    valuation::ByteMap<const Category*> categories;
    valuation::ByteMap<quint32> pairOf, dateOf, firmOf;
    in.firms.push_back({});
    QByteArray key;
    bool inRowidOrder = true;
    while (s.next()) {
        // Only rows with a category the build uses, a security and a side; a null view is an
        // empty value.
        const QByteArrayView categoryText = s.bytes(5);
        if (categoryText.isNull())
            continue;
        const Category* category = categoryOf(in, categories, categoryText);
        if (!category->used)
            continue;
        const QByteArrayView security = s.bytes(1);
        const QByteArrayView side = s.bytes(2);
        if (security.isNull() || side.isNull())
            continue;
        key.truncate(0);
        key.append(security);
        key.append('\0');
        key.append(side);
        quint32 pairIndex;
        if (const quint32* found = pairOf.find(key)) {
            pairIndex = *found;
        } else {
            pairIndex = quint32(in.pairs.size());
            pairOf.insert(key, pairIndex);
            Pair p;
            p.security = QString::fromUtf8(security);
            p.side = QString::fromUtf8(side);
            p.securityUtf8 = security.toByteArray();
            in.pairs.push_back(std::move(p));
        }
        Row r;
        r.rowid = s.integer(0);
        r.pair = pairIndex;
        r.category = category;
        r.date = intern(in.texts, dateOf, in.dates, s.bytes(3));
        r.recTime = in.texts.add(s.bytes(4));
        r.hasShares = !s.isNull(6);
        r.shares = s.number(6);
        r.hasNet = !s.isNull(7);
        r.net = s.number(7);
        if (category->role == Role::Sale) {
            in.pairs[pairIndex].hasSale = true;
            if (!s.isNull(8))
                r.firm = intern(in.texts, firmOf, in.firms, s.bytes(8));
        }
        inRowidOrder = inRowidOrder && (in.rows.empty() || in.rows.back().rowid < r.rowid);
        in.rows.push_back(r);
    }
    if (!inRowidOrder)
        std::sort(in.rows.begin(), in.rows.end(),
                  [](const Row& a, const Row& b) { return a.rowid < b.rowid; });

    std::vector<quint32> byText(in.dates.size());
    for (quint32 i = 0; i < byText.size(); ++i)
        byText[i] = i;
    std::sort(byText.begin(), byText.end(), [&in](quint32 a, quint32 b) {
        return valuation::compareText(in.dates[a], in.dates[b]) < 0;
    });
    in.dateRank.resize(in.dates.size());
    for (quint32 i = 0; i < byText.size(); ++i)
        in.dateRank[byText[i]] = i;
    in.days.reserve(in.dates.size());
    for (const QByteArrayView date : in.dates)
        in.days.push_back(orZero(dayNumber(date)));

    for (quint32 i = 0; i < in.rows.size(); ++i)
        if (Pair& p = in.pairs[in.rows[i].pair]; p.hasSale)
            p.rows.push_back(i);
    for (quint32 i = 0; i < in.pairs.size(); ++i) {
        Pair& p = in.pairs[i];
        if (!p.hasSale)
            continue;
        in.sold.push_back(i);
        // By date, then in the order of entry: the order in which a split's new shares were
        // counted from the position, whatever the category of the rows around it.
        std::sort(p.rows.begin(), p.rows.end(), [&in](quint32 x, quint32 y) {
            const Row& a = in.rows[x];
            const Row& b = in.rows[y];
            if (a.date != b.date)
                return in.dateRank[a.date] < in.dateRank[b.date];
            if (const int c = valuation::compareText(a.recTime, b.recTime))
                return c < 0;
            return a.rowid < b.rowid;
        });
    }
    std::sort(in.sold.begin(), in.sold.end(), [&in](quint32 a, quint32 b) {
        const Pair& x = in.pairs[a];
        const Pair& y = in.pairs[b];
        return x.security != y.security ? x.security < y.security : x.side < y.side;
    });
}

// Restates every lot of the pair into the units after all its splits: a lot entered before a
// split has its shares multiplied by the ratio (and its cost per share follows), while the
// figures as recorded are kept beside them. Sales are never restated. Throws SplitRatioError
// for the first split without a usable ratio.
void splitAdjustLots(Reading& in, const Pair& pair) {
    for (const quint32 i : pair.rows) {
        const Row& r = in.rows[i];
        if (r.category->role == Role::Split && !r.category->ratio)
            throw SplitRatioError(pair.security, QString::fromUtf8(in.dates[r.date]),
                                  r.category->text);
    }
    double factor = 1;
    for (auto it = pair.rows.rbegin(); it != pair.rows.rend(); ++it) {
        Row& r = in.rows[*it];
        if (r.category->role == Role::Sale)
            continue;
        r.restated = true;
        r.factor = factor;
        if (r.category->role == Role::Split)
            factor *= *r.category->ratio;
    }
}

// The derived columns of a restated row: SHARES (only lots of positive shares are restated),
// UNITAVG, UNADJSHARES, UNADJUNITAVG. Empty where a figure is empty or a division has no
// divisor.
std::optional<double> restatedColumn(const Row& r, int column) {
    const double shares = r.shares > 0 ? r.shares * r.factor : r.shares;
    switch (column) {
    case 0:
        return r.hasShares ? std::optional(shares) : std::nullopt;
    case 1:
        return r.net != 0 && shares != 0 ? std::optional(r.net / shares) : std::nullopt;
    case 2:
        return r.hasShares ? std::optional(r.shares) : std::nullopt;
    case 3:
        return r.net != 0 && r.shares != 0 ? std::optional(r.net / r.shares) : std::nullopt;
    default:
        return std::nullopt;
    }
}

// holdfolio_restated(ROWID, n): the n-th derived column of a restated row, NULL for other rows
// and empty figures. The copy asks for every invest row in ROWID order, four times each, so the
// cursor only ever steps forward; a search is the fallback for any other order.
struct RestatedCursor {
    const Rows* rows;
    size_t at = 0;
};

void restatedValue(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* cursor = static_cast<RestatedCursor*>(sqlite3_user_data(context));
    const Rows& rows = *cursor->rows;
    const qint64 rowid = sqlite3_value_int64(argv[0]);
    size_t at = cursor->at;
    if (at < rows.size() && rows[at].rowid < rowid) {
        while (at < rows.size() && rows[at].rowid < rowid)
            ++at;
    } else if (at > 0 && rows[at - 1].rowid >= rowid) {
        at = size_t(std::lower_bound(rows.begin(), rows.end(), rowid,
                                     [](const Row& r, qint64 id) { return r.rowid < id; }) -
                    rows.begin());
    }
    cursor->at = at;
    std::optional<double> value;
    if (at < rows.size() && rows[at].rowid == rowid && rows[at].restated)
        value = restatedColumn(rows[at], sqlite3_value_int(argv[1]));
    if (value)
        sqlite3_result_double(context, *value);
    else
        sqlite3_result_null(context);
}

// Registers holdfolio_restated on the connection for the life of the object, which may end by
// an exception: the function must not outlive the rows it reads.
class RestatedFunction {
public:
    RestatedFunction(Database& db, const Rows& rows) : handle_(db.handle()), cursor_{&rows} {
        if (sqlite3_create_function_v2(handle_, kName, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       &cursor_, restatedValue, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw StoreError(QString::fromUtf8(sqlite3_errmsg(handle_)));
    }
    ~RestatedFunction() {
        sqlite3_create_function_v2(handle_, kName, 2, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    RestatedFunction(const RestatedFunction&) = delete;
    RestatedFunction& operator=(const RestatedFunction&) = delete;

private:
    static constexpr const char* kName = "holdfolio_restated";
    sqlite3* handle_;
    RestatedCursor cursor_;
};

// Replaces adjust with a copy of every invest row, the restated lots carrying their derived
// columns. One statement: writing the derived columns row by row afterwards would cost more
// than the copy itself. A restated row's SHARES is empty exactly when the recorded one is, so
// the copy falls back to the recorded figure only for rows without a restatement.
// The rows go into an emptied table and cannot conflict; OR FAIL tells the engine so, and it
// then keeps no statement journal, which for a large account would hold a copy of every page
// the statement rewrites, in memory.
void copyTransactionsToAdjust(Database& db, const Rows& rows) {
    const RestatedFunction restated(db, rows);
    db.exec(QStringLiteral("DELETE FROM adjust"));
    db.exec(QStringLiteral(
        "INSERT OR FAIL INTO adjust (ROWID, SECURITY, XDATE, REC_TIME, SHARES, CATAGORY, PRICE,"
        " COMMISSION, NET, L_S, FIRM, UNITAVG, UNADJSHARES, UNADJUNITAVG)"
        " SELECT ROWID, SECURITY, XDATE, REC_TIME, coalesce(holdfolio_restated(ROWID, 0), SHARES),"
        " CATAGORY, PRICE, COMMISSION, NET, L_S, FIRM, holdfolio_restated(ROWID, 1),"
        " holdfolio_restated(ROWID, 2), holdfolio_restated(ROWID, 3) FROM invest"));
}

// Appends rows to FIFO in order, many to a statement: one statement per row would spend more
// on running statements than on storing the rows. The texts are bound without copies from the
// build's reading, which outlives the writer. OR FAIL as for adjust: the table was emptied.
class FifoWriter {
public:
    explicit FifoWriter(Database& db, const Reading& in) : db_(db), in_(in) {}

    void add(const Pair& pair, const Row& sale, const Row& lot, const MatchedPiece& piece) {
        buffer_[count_++] = {&pair, &sale, &lot, piece};
        if (count_ == kBatch)
            flush();
    }
    // Writes what is still buffered.
    void finish() {
        if (count_ > 0)
            flush();
    }

private:
    static constexpr size_t kBatch = 64;
    static constexpr int kColumns = 11;
    struct Buffered {
        const Pair* pair;
        const Row* sale;
        const Row* lot;
        MatchedPiece piece;
    };

    static QString insertFor(size_t count) {
        QString sql = QStringLiteral("INSERT OR FAIL INTO FIFO (SECURITY, FIRM, CATAGORY, BUY, "
                                     "SOLD, SHARES, BASIS, PROCEEDS,"
                                     " SELLGL, PERCENT, TSTAT) VALUES ");
        for (size_t i = 0; i < count; ++i)
            sql += i == 0 ? QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)")
                          : QStringLiteral(",(?,?,?,?,?,?,?,?,?,?,?)");
        return sql;
    }

    void flush() {
        std::optional<Statement> last;
        Statement* insert;
        if (count_ == kBatch) {
            if (!full_)
                full_.emplace(db_, insertFor(kBatch));
            insert = &*full_;
            insert->reset();
        } else {
            last.emplace(db_, insertFor(count_));
            insert = &*last;
        }
        for (size_t i = 0; i < count_; ++i) {
            const Buffered& b = buffer_[i];
            const Row& sale = *b.sale;
            const Row& lot = *b.lot;
            double gain = b.piece.proceeds - b.piece.basis;
            std::optional<double> percent;
            if (gain != 0 && b.piece.basis != 0)
                percent = gain / b.piece.basis * 100;
            // A cover that buys back below the short sale's price is a gain.
            if (sale.category->cover) {
                gain = -gain;
                if (percent)
                    percent = -*percent;
            }
            const int at = int(i) * kColumns;
            insert->bindStaticText(at + 1, b.pair->securityUtf8);
            if (sale.firm == 0)
                insert->bindNull(at + 2);
            else
                insert->bindStaticText(at + 2, in_.firms[sale.firm]);
            insert->bindStaticText(at + 3, sale.category->utf8);
            insert->bindStaticText(at + 4, in_.dates[lot.date]);
            insert->bindStaticText(at + 5, in_.dates[sale.date]);
            insert->bindNumber(at + 6, b.piece.shares);
            insert->bindNumber(at + 7, b.piece.basis);
            insert->bindNumber(at + 8, b.piece.proceeds);
            insert->bindNumber(at + 9, gain);
            if (percent)
                insert->bindNumber(at + 10, *percent);
            else
                insert->bindNull(at + 10);
            const bool longTerm = in_.days[sale.date] - in_.days[lot.date] > 365;
            insert->bindStaticText(at + 11, longTerm ? "LT" : "ST");
        }
        insert->run();
        count_ = 0;
    }

    Database& db_;
    const Reading& in_;
    std::array<Buffered, kBatch> buffer_{};
    size_t count_ = 0;
    std::optional<Statement> full_;
};

// Matches the pair's sales to its lots and writes the pieces.
FifoPosition matchSellsToLots(const Reading& in, const Pair& pair, FifoWriter& writer) {
    std::vector<LotMove> moves;
    std::vector<quint32> rowOf; // the row of each move
    moves.reserve(pair.rows.size());
    rowOf.reserve(pair.rows.size());
    for (const quint32 i : pair.rows) {
        const Row& r = in.rows[i];
        switch (r.category->role) {
        case Role::OtherSp:
            continue;
        case Role::Split:
            moves.push_back({LotMove::Kind::Split, 0, 0, *r.category->ratio});
            break;
        case Role::Lot:
            moves.push_back({LotMove::Kind::Lot, r.shares, r.net, 1});
            break;
        case Role::Sale:
            moves.push_back({LotMove::Kind::Sale, r.shares, r.net, 1});
            break;
        }
        rowOf.push_back(i);
    }
    const LotMatching matching = matchFirstInFirstOut(moves);
    for (const MatchedPiece& piece : matching.pieces)
        writer.add(pair, in.rows[rowOf[piece.sale]], in.rows[rowOf[piece.lot]], piece);
    return {pair.security, pair.side, matching.openShares, matching.unmatchedShares};
}

} // namespace

std::vector<FifoPosition> buildFifoReport(Database& db) {
    const DerivedTablesWrite derived(db);
    DbTransaction tx(db);
    Reading in;
    readRows(db, in);
    for (const quint32 p : in.sold)
        splitAdjustLots(in, in.pairs[p]);
    copyTransactionsToAdjust(db, in.rows);
    db.exec(QStringLiteral("DELETE FROM FIFO"));
    FifoWriter writer(db, in);
    std::vector<FifoPosition> positions;
    positions.reserve(in.sold.size());
    for (const quint32 p : in.sold)
        positions.push_back(matchSellsToLots(in, in.pairs[p], writer));
    writer.finish();
    tx.commit();
    return positions;
}

} // namespace holdfolio::valuation
