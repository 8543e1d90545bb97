#include "app/valuation/Fifo.h"

#include "app/valuation/Values.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace holdfolio::valuation {

using valuation::dayNumber;
using valuation::OptNumber;
using valuation::orZero;

SplitRatioError::SplitRatioError(const QString& security, const QString& date,
                                 const QString& category)
    : Error(Kind::BadData,
            QStringLiteral("The split of %1 on %2 (\"%3\") has no usable ratio: it must read "
                           "\"Split a/b\" with a and b numbers above 0")
                .arg(security, date.left(10), category)),
      security_(security), date_(date), category_(category) {}

std::optional<double> splitRatio(const QString& category) {
    const int blank = category.indexOf(u' ');
    const QString part = blank < 0 ? category : category.mid(blank);
    const int partSlash = part.indexOf(u'/');
    const int slash = category.indexOf(u'/');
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

namespace {

enum class Role : quint8 { Lot, Sale, Split, OtherSp };

// What the build needs of a category; worked out once per distinct text.
struct Category {
    QString text;
    QByteArray utf8;
    Role role = Role::Lot;
    bool cover = false; // "Cover" once trimmed
    bool used = false;  // a lot, sale or split category of the build
    // Position among the build's categories in case-blind order; equal ranks compare equal.
    int rank = 0;
};

// One transaction row of a security and side that the build looks at.
struct Row {
    qint64 rowid = 0;
    QByteArrayView date, recTime; // in the build's text pool
    const Category* category = nullptr;
    QByteArrayView firm; // sales only
    bool firmNull = true;
    OptNumber shares, net;
    double day = 0;
    Role role = Role::Lot;
    // Derived by the split restatement.
    OptNumber restatedShares, unitAvg, unadjShares, unadjUnitAvg;
};

struct Split {
    size_t position; // in the walk order
    double day;
    double ratio;
};

struct Pair {
    QString security, side;
    QByteArray securityUtf8;
    std::vector<Row> rows;
    std::vector<size_t> walk, lots, sales; // walk: lots and split rows
    std::vector<Split> splits;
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

// What one build read: the pairs, and the texts and categories their rows point into.
struct Reading {
    valuation::TextPool texts;
    std::vector<std::unique_ptr<Category>> categories;
    std::vector<Pair> pairs;
};

bool byDateThenEntry(const Row& a, const Row& b) {
    if (const int c = valuation::compareText(a.date, b.date))
        return c < 0;
    if (const int c = valuation::compareText(a.recTime, b.recTime))
        return c < 0;
    return a.rowid < b.rowid;
}

// Every security and side that has a sale, in security then side order, with its lots, sales
// and split rows. One pass over invest in its stored order, grouped here rather than by an
// ordered query, which would visit the table through the index row by row. Texts are kept as
// the stored bytes; QStrings are made once per pair and per category, not per row.
void readPairs(Database& db, Reading& in) {
    Statement s = db.prepare(QStringLiteral(
        "SELECT ROWID, SECURITY, L_S, XDATE, REC_TIME, CATAGORY, SHARES, NET, FIRM FROM invest"));
    std::vector<Pair>& pairs = in.pairs;
    valuation::ByteMap<size_t> index;
    valuation::ByteMap<const Category*> categoryOf;
    QByteArray key;
    while (s.next()) {
        // The rows with a security, a side and a category the build uses; the categories are
        // told apart here, once each, which costs less than a condition on every row. A null
        // view is an empty value.
        const QByteArrayView categoryText = s.bytes(5);
        if (categoryText.isNull())
            continue;
        const Category* const* known = categoryOf.find(categoryText);
        const Category* category = known ? *known : nullptr;
        if (!category) {
            auto c = std::make_unique<Category>();
            c->text = QString::fromUtf8(categoryText);
            c->utf8 = categoryText.toByteArray();
            c->used = usedCategory(categoryText);
            c->role = roleOf(c->text);
            c->cover = c->text.trimmed() == u"Cover";
            category = c.get();
            categoryOf.insert(categoryText, category);
            in.categories.push_back(std::move(c));
        }
        if (!category->used)
            continue;
        const QByteArrayView security = s.bytes(1);
        const QByteArrayView side = s.bytes(2);
        if (security.isNull() || side.isNull())
            continue;
        key.clear();
        key.append(security);
        key.append('\0');
        key.append(side);
        size_t pairIndex;
        if (const size_t* found = index.find(key)) {
            pairIndex = *found;
        } else {
            pairIndex = pairs.size();
            index.insert(key, pairIndex);
            Pair p;
            p.security = QString::fromUtf8(security);
            p.side = QString::fromUtf8(side);
            p.securityUtf8 = security.toByteArray();
            pairs.push_back(std::move(p));
        }
        Row r;
        r.rowid = s.integer(0);
        r.date = in.texts.add(s.bytes(3));
        r.recTime = in.texts.add(s.bytes(4));
        r.category = category;
        r.shares = s.numberOrNull(6);
        r.net = s.numberOrNull(7);
        r.role = category->role;
        if (r.role == Role::Sale) {
            r.firm = in.texts.add(s.bytes(8));
            r.firmNull = r.firm.isNull();
        }
        r.day = orZero(dayNumber(r.date));
        pairs[pairIndex].rows.push_back(r);
    }
    // Case-blind ranks of the categories, so the sort below compares numbers.
    std::vector<Category*> sorted;
    for (const auto& c : in.categories)
        sorted.push_back(c.get());
    std::sort(sorted.begin(), sorted.end(), [](const Category* a, const Category* b) {
        return a->text.compare(b->text, Qt::CaseInsensitive) < 0;
    });
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i]->rank =
            i > 0 && sorted[i]->text.compare(sorted[i - 1]->text, Qt::CaseInsensitive) == 0
                ? sorted[i - 1]->rank
                : int(i);

    std::erase_if(pairs, [](const Pair& p) {
        return std::none_of(p.rows.begin(), p.rows.end(),
                            [](const Row& r) { return r.role == Role::Sale; });
    });
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return a.security != b.security ? a.security < b.security : a.side < b.side;
    });
    for (Pair& p : pairs) {
        const auto dateThenEntry = [&p](size_t x, size_t y) {
            return byDateThenEntry(p.rows[x], p.rows[y]);
        };
        // A split dated the same day as a purchase restates it: split categories sort after
        // the lots' categories.
        const auto byDateCategoryEntry = [&p](size_t x, size_t y) {
            const Row& a = p.rows[x];
            const Row& b = p.rows[y];
            if (const int c = valuation::compareText(a.date, b.date))
                return c < 0;
            if (a.category->rank != b.category->rank)
                return a.category->rank < b.category->rank;
            if (const int c = valuation::compareText(a.recTime, b.recTime))
                return c < 0;
            return a.rowid < b.rowid;
        };
        for (size_t i = 0; i < p.rows.size(); ++i) {
            if (p.rows[i].role == Role::Sale) {
                p.sales.push_back(i);
                continue;
            }
            p.walk.push_back(i);
            if (p.rows[i].role == Role::Lot)
                p.lots.push_back(i);
        }
        std::sort(p.walk.begin(), p.walk.end(), byDateCategoryEntry);
        std::sort(p.lots.begin(), p.lots.end(), dateThenEntry);
        std::sort(p.sales.begin(), p.sales.end(), dateThenEntry);
    }
}

// Restates every lot of the pair into the units after all its splits: a lot bought before a
// split has its shares multiplied by the ratio and its cost per share recomputed, while the
// figures as recorded are kept beside them.
void splitAdjustLots(Pair& pair) {
    for (size_t k = 0; k < pair.walk.size(); ++k) {
        Row& row = pair.rows[pair.walk[k]];
        row.restatedShares = row.shares;
        if (orZero(row.net) != 0 && orZero(row.shares) != 0)
            row.unitAvg = *row.net / *row.shares;
        row.unadjShares = row.shares;
        row.unadjUnitAvg = row.unitAvg;
        if (row.role != Role::Split)
            continue;
        const std::optional<double> ratio = splitRatio(row.category->text);
        if (!ratio)
            throw SplitRatioError(pair.security, QString::fromUtf8(row.date), row.category->text);
        pair.splits.push_back(Split{k, row.day, *ratio});
        for (size_t j = 0; j < k; ++j) {
            Row& earlier = pair.rows[pair.walk[j]];
            if (orZero(earlier.restatedShares) > 0)
                earlier.restatedShares = *earlier.restatedShares * *ratio;
            if (orZero(earlier.net) != 0 && orZero(earlier.restatedShares) != 0)
                earlier.unitAvg = *earlier.net / *earlier.restatedShares;
        }
    }
}

// The derived columns of one restated row, for the copy into adjust.
struct Restated {
    qint64 rowid;
    double values[4]; // SHARES, UNITAVG, UNADJSHARES, UNADJUNITAVG
    quint8 present;   // bit n set when values[n] is not empty
};

// holdfolio_restated(ROWID, n): the n-th derived column of a restated row, NULL for other rows
// and empty figures. The copy asks for every invest row in ROWID order, four times each, so the
// cursor only ever steps forward; a search is the fallback for any other order.
struct RestatedCursor {
    const std::vector<Restated>* rows;
    size_t at = 0;
};

void restatedValue(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* cursor = static_cast<RestatedCursor*>(sqlite3_user_data(context));
    const std::vector<Restated>& rows = *cursor->rows;
    const qint64 rowid = sqlite3_value_int64(argv[0]);
    const int column = sqlite3_value_int(argv[1]);
    size_t at = cursor->at;
    if (at < rows.size() && rows[at].rowid < rowid) {
        while (at < rows.size() && rows[at].rowid < rowid)
            ++at;
    } else if (at > 0 && rows[at - 1].rowid >= rowid) {
        at = size_t(std::lower_bound(rows.begin(), rows.end(), rowid,
                                     [](const Restated& r, qint64 id) { return r.rowid < id; }) -
                    rows.begin());
    }
    cursor->at = at;
    if (at < rows.size() && rows[at].rowid == rowid && column >= 0 && column < 4 &&
        (rows[at].present & (1u << column)))
        sqlite3_result_double(context, rows[at].values[column]);
    else
        sqlite3_result_null(context);
}

// Registers holdfolio_restated on the connection for the life of the object, which may end by
// an exception: the function must not outlive the rows it reads.
class RestatedFunction {
public:
    RestatedFunction(Database& db, const std::vector<Restated>& rows)
        : handle_(db.handle()), cursor_{&rows} {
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
void copyTransactionsToAdjust(Database& db, const std::vector<Pair>& pairs) {
    std::vector<Restated> derived;
    for (const Pair& p : pairs)
        for (size_t i : p.walk) {
            const Row& r = p.rows[i];
            Restated d{r.rowid, {}, 0};
            const OptNumber* figures[4] = {&r.restatedShares, &r.unitAvg, &r.unadjShares,
                                           &r.unadjUnitAvg};
            for (int n = 0; n < 4; ++n)
                if (*figures[n]) {
                    d.values[n] = **figures[n];
                    d.present |= quint8(1u << n);
                }
            derived.push_back(d);
        }
    std::sort(derived.begin(), derived.end(),
              [](const Restated& a, const Restated& b) { return a.rowid < b.rowid; });
    const RestatedFunction restated(db, derived);
    db.exec(QStringLiteral("DELETE FROM adjust"));
    db.exec(QStringLiteral(
        "INSERT INTO adjust (ROWID, SECURITY, XDATE, REC_TIME, SHARES, CATAGORY, PRICE,"
        " COMMISSION, NET, L_S, FIRM, UNITAVG, UNADJSHARES, UNADJUNITAVG)"
        " SELECT ROWID, SECURITY, XDATE, REC_TIME, coalesce(holdfolio_restated(ROWID, 0), SHARES),"
        " CATAGORY, PRICE, COMMISSION, NET, L_S, FIRM, holdfolio_restated(ROWID, 1),"
        " holdfolio_restated(ROWID, 2), holdfolio_restated(ROWID, 3) FROM invest"));
}

struct Piece {
    double shares = 0, basis = 0, proceeds = 0;
};

// One FIFO row; the texts point into the build's reading, which outlives the writing.
struct FifoRow {
    QByteArrayView security, firm, category, buy, sold;
    double shares, basis, proceeds, gain;
    OptNumber percent;
    bool longTerm;
};

void writeFifoRow(std::vector<FifoRow>& out, const QByteArray& security, const Row& sale,
                  const Row& lot, const Piece& piece) {
    if (piece.shares == 0)
        return;
    double gain = piece.proceeds - piece.basis;
    OptNumber percent;
    if (gain != 0 && piece.basis != 0)
        percent = gain / piece.basis * 100;
    // A cover that buys back below the short sale's price is a gain.
    if (sale.category->cover) {
        gain = -gain;
        if (percent)
            percent = -*percent;
    }
    out.push_back(FifoRow{security, sale.firmNull ? QByteArrayView() : sale.firm,
                          sale.category->utf8, lot.date, sale.date, piece.shares, piece.basis,
                          piece.proceeds, gain, percent, sale.day - lot.day > 365});
}

// Appends the rows to FIFO in order, many to a statement: one statement per row would spend
// more on running statements than on storing the rows. The texts are bound without copies.
void insertFifoRows(Database& db, const std::vector<FifoRow>& rows) {
    constexpr size_t kBatch = 64;
    constexpr int kColumns = 11;
    const auto insertFor = [](size_t count) {
        QString sql = QStringLiteral(
            "INSERT INTO FIFO (SECURITY, FIRM, CATAGORY, BUY, SOLD, SHARES, BASIS, PROCEEDS,"
            " SELLGL, PERCENT, TSTAT) VALUES ");
        for (size_t i = 0; i < count; ++i)
            sql += i == 0 ? QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)")
                          : QStringLiteral(",(?,?,?,?,?,?,?,?,?,?,?)");
        return sql;
    };
    std::optional<Statement> full;
    for (size_t from = 0; from < rows.size(); from += kBatch) {
        const size_t count = std::min(kBatch, rows.size() - from);
        std::optional<Statement> last;
        Statement* insert;
        if (count == kBatch) {
            if (!full)
                full.emplace(db, insertFor(kBatch));
            insert = &*full;
            insert->reset();
        } else {
            last.emplace(db, insertFor(count));
            insert = &*last;
        }
        for (size_t i = 0; i < count; ++i) {
            const FifoRow& r = rows[from + i];
            const int at = int(i) * kColumns;
            insert->bindStaticText(at + 1, r.security);
            if (r.firm.isNull())
                insert->bindNull(at + 2);
            else
                insert->bindStaticText(at + 2, r.firm);
            insert->bindStaticText(at + 3, r.category);
            insert->bindStaticText(at + 4, r.buy);
            insert->bindStaticText(at + 5, r.sold);
            insert->bindNumber(at + 6, r.shares);
            insert->bindNumber(at + 7, r.basis);
            insert->bindNumber(at + 8, r.proceeds);
            insert->bindNumber(at + 9, r.gain);
            if (r.percent)
                insert->bindNumber(at + 10, *r.percent);
            else
                insert->bindNull(at + 10);
            insert->bindStaticText(at + 11, r.longTerm ? "LT" : "ST");
        }
        insert->run();
    }
}

// Matches the pair's sales to its lots, oldest first. A sale's shares are in the units of its
// own date (after the splits dated on or before it), so each lot is taken in those units: its
// recorded shares times the ratios of the splits between the lot and the sale. What is left of
// a lot carries to the next sale, converted by the splits between the two sales.
void matchSellsToLots(std::vector<FifoRow>& out, Pair& pair) {
    std::vector<size_t> walkPosition(pair.rows.size());
    for (size_t k = 0; k < pair.walk.size(); ++k)
        walkPosition[pair.walk[k]] = k;
    const auto lot = [&](size_t li) -> const Row& { return pair.rows[pair.lots[li]]; };
    const auto sale = [&](size_t si) -> const Row& { return pair.rows[pair.sales[si]]; };

    // The lot's shares in the units of a sale dated `day`.
    const auto lotShares = [&](size_t li, double day) {
        double shares = orZero(lot(li).shares);
        if (shares <= 0)
            return shares;
        const size_t position = walkPosition[pair.lots[li]];
        for (const Split& s : pair.splits) {
            const bool afterLot = s.position > position;
            if (afterLot && s.day <= day)
                shares *= s.ratio;
            else if (!afterLot && s.day > day)
                shares /= s.ratio;
        }
        return shares;
    };
    const auto unitCost = [&](size_t li, double day) {
        const double net = orZero(lot(li).net);
        const double shares = lotShares(li, day);
        return net != 0 && shares != 0 ? net / shares : 0.0;
    };
    const auto unitsBetween = [&](double fromDay, double toDay) {
        double factor = 1;
        for (const Split& s : pair.splits)
            if (s.day > fromDay && s.day <= toDay)
                factor *= s.ratio;
        return factor;
    };
    const auto salePrice = [](const Row& r) {
        const double net = orZero(r.net);
        return net == 0 ? 0.0 : net / orZero(r.shares);
    };

    const size_t saleCount = pair.sales.size();
    const size_t lotCount = pair.lots.size();
    size_t si = 0, li = 0;
    double saleRemainder = orZero(sale(0).shares);
    double lotRemainder = lotCount > 0 ? lotShares(0, sale(0).day) : 0.0;
    while (saleRemainder > 0) {
        if (saleRemainder <= lotRemainder) {
            const Row& current = sale(si);
            Piece piece;
            piece.shares = saleRemainder;
            piece.proceeds = piece.shares * salePrice(current);
            piece.basis = piece.shares * unitCost(li, current.day);
            lotRemainder -= piece.shares;
            writeFifoRow(out, pair.securityUtf8, current, lot(li), piece);
            if (++si < saleCount) {
                lotRemainder *= unitsBetween(current.day, sale(si).day);
                saleRemainder = orZero(sale(si).shares);
            } else {
                saleRemainder = 0;
            }
        }
        if (saleRemainder > lotRemainder && si < saleCount) {
            const Row& current = sale(si);
            Piece piece;
            piece.shares = lotRemainder;
            saleRemainder -= piece.shares;
            if (li < lotCount) {
                piece.basis = piece.shares * unitCost(li, current.day);
                piece.proceeds = piece.shares * salePrice(current);
                writeFifoRow(out, pair.securityUtf8, current, lot(li), piece);
            }
            if (++li < lotCount)
                lotRemainder = lotShares(li, current.day);
            else
                saleRemainder = 0;
        }
    }
}

} // namespace

void buildFifoReport(Database& db) {
    DbTransaction tx(db);
    Reading reading;
    readPairs(db, reading);
    std::vector<Pair>& pairs = reading.pairs;
    for (Pair& p : pairs)
        splitAdjustLots(p);
    copyTransactionsToAdjust(db, pairs);
    std::vector<FifoRow> rows;
    for (Pair& p : pairs)
        matchSellsToLots(rows, p);
    db.exec(QStringLiteral("DELETE FROM FIFO"));
    insertFifoRows(db, rows);
    tx.commit();
}

} // namespace holdfolio::valuation
