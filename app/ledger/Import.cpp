/*
 * Reads a CSV file into records and records each row as a typed entry, all inside one database
 * transaction. parseCsv splits the text into records, each with the line it starts on. importCsv
 * checks the header and builds a Row for every record before anything is written, then takes the
 * rows in date order and passes each to recordTypedEntry. It also passes an AccountView backed by
 * a PositionBook, which add updates after each stored row, so later rows see the positions and
 * cash of earlier ones. Any refusal returns before tx.commit(), and afterStoreSteps runs only
 * once, after the last row.
 */
#include "app/ledger/Import.h"

#include "app/store/Database.h"
#include "app/valuation/Values.h"
#include "common/FormatFloat.h"
#include "common/PriceText.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace holdfolio::ledger {
namespace {

// One record of the file and the line it starts on.
struct Record {
    // Set from the parser's line count, so a record after a quoted field holding line breaks
    // starts further down than its record index suggests.
    int line = 0;
    QStringList fields;
};

// RFC 4180: fields split at commas, quoted fields may hold commas, doubled quotes and line
// breaks; lines end in LF or CRLF. Blank lines are skipped.
QList<Record> parseCsv(const QByteArray& bytes, int maxRecords) {
    // The bytes are decoded as UTF-8 and a leading byte-order mark is dropped, so the first header
    // name compares equal to its plain spelling.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<Record> out;
    Record current;
    QString field;
    // fieldStarted makes a quote count as opening only at a field's start: for ab"c the quote is
    // kept and the field is ab"c.
    bool quoted = false, fieldStarted = false;
    // Counts newline characters inside and outside quotes, so a record's line is the file line it
    // begins on.
    int line = 1;
    current.line = 1;
    const auto endField = [&] {
        current.fields << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        // A record that is a single empty field is a blank line and is dropped, but a line holding
        // only "," gives two empty fields and is kept.
        if (!(current.fields.size() == 1 && current.fields.first().isEmpty()))
            out << current;
        current = Record{};
        // line was already increased for the newline that ended the record, so the next record
        // starts on the following line.
        current.line = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Checked before each character: once maxRecords records are out, parsing stops and the
        // rest of the text is ignored.
        if (maxRecords >= 0 && out.size() >= maxRecords)
            return out;
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // Inside quotes, a doubled quote gives one literal quote and skips its second
                // character.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    // The closing quote only leaves quoted mode. Characters up to the next comma
                    // join the same field, so "a"b gives ab.
                    quoted = false;
                }
            } else {
                // Line breaks inside quotes stay in the field but still count, so the line numbers
                // of later records match the file.
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n') {
            ++line;
            endRecord();
        } else if (c == u'\r') {
            // A CR outside quotes is dropped, so CRLF ends a record like LF. Inside quotes the
            // quoted branch keeps it in the field.
            continue;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Flushes a last record that has no trailing newline: "a,b" ends with field "b", and "a," ends
    // with current already holding "a".
    if (!field.isEmpty() || !current.fields.isEmpty())
        endRecord();
    if (maxRecords >= 0 && out.size() > maxRecords)
        out.resize(maxRecords);
    return out;
}

// The header must name every kRequired column. kOptional columns may appear, and any other name
// refuses the file.
const QStringList kRequired = {"kind",  "date",       "security", "symbol", "shares",
                               "price", "commission", "amount",   "ratio"};
const QStringList kOptional = {"firm", "memo"};

// The names import files may use besides record's.
QString kindName(const QString& typed) {
    // Matched trimmed and lowercased. Other names pass through lowercased, so "BUY" becomes "buy"
    // and is checked later by isTypedKind.
    QString k = typed.trimmed().toLower();
    if (k == u"dividend")
        return QStringLiteral("cash-div");
    if (k == u"reinvest")
        return QStringLiteral("re-div");
    if (k == u"fee")
        return QStringLiteral("fees");
    return k;
}

// The kinds whose amount column is checked against the net the entry computes, rather than given
// to the entry.
bool isTradeName(const QString& k) {
    return k == u"buy" || k == u"sell" || k == u"short" || k == u"cover" || k == u"re-div";
}

// The positions of the account kept up to date row by row, so that an import need not sum a
// security's rows again for every entry. Figures as the position summary gives them: only
// securities with a card count, and empty sums stay empty.
class PositionBook {
public:
    // Sums only rows with a side (L_S not NULL) whose security has an info card. Keys are security
    // and side, so a security open both long and short has two entries.
    explicit PositionBook(Database& db) : db_(db) {
        Statement s = db.prepare(QStringLiteral(
            "SELECT i.SECURITY, i.L_S, sum(i.SHARES_SQL), sum(i.NEWSHARES), sum(i.NETD)"
            " FROM invest i JOIN info f ON f.SECURITY = i.SECURITY"
            " WHERE i.L_S IS NOT NULL GROUP BY i.SECURITY, i.L_S"));
        while (s.next())
            sums_.insert(key(s.text(0), s.text(1)),
                         {s.numberOrNull(2), s.numberOrNull(3), s.numberOrNull(4)});
        valuation::TotalsState whole;
        // The starting cash comes from computeCashBalance with a fresh, unfiltered TotalsState.
        // Rows stored later are added to it in add.
        cash_ = valuation::computeCashBalance(db, whole);
    }

    // The account's cash balance as computeCashBalance remembers it: rounded to cents.
    double cashBalance() const { return roundHalfAway(cash_, 2); }

    // Gives a closed Position when there are no sums, no card, or the shares round to zero or
    // below. For example, 0.4 shares is closed and 0.6 is open.
    Position position(const QString& security, const QString& side) {
        Position p;
        const auto it = sums_.constFind(key(security, side));
        if (it == sums_.constEnd() || !cardPrice(security))
            return p;
        const valuation::OptNumber total = valuation::plus(it->sharesSql, it->newShares);
        // Held when the shares round to at least one, as the holdings count them.
        if (!total || std::nearbyint(*total) <= 0)
            return p;
        // The card exists here but its price may be empty. The figures then come back empty and
        // value_or turns them into 0.
        const valuation::OptNumber price = *cardPrice(security);
        const valuation::PositionFigures f = valuation::positionFigures(price, *total, it->netd);
        p.open = true;
        p.totalShares = *total;
        // The summed NETD, 0 when no row of the position had one.
        p.carriedCost = it->netd.value_or(0);
        p.averagePrice = f.average.value_or(0);
        p.currentValue = f.currentValue.value_or(0);
        p.currentPrice = price;
        return p;
    }

    // The stored row's movements, and its security's price as the entry left it.
    void add(qint64 rowid) {
        // Reads the just-stored row back, so the book follows what the entry actually wrote rather
        // than the typed fields.
        Statement& s =
            db_.cached(QStringLiteral("SELECT SECURITY, L_S, SHARES_SQL, NEWSHARES,"
                                      " NETD, CATAGORY, NET FROM invest WHERE ROWID = ?"));
        s.bind(1, rowid);
        // The row is not found: the cached statement is reset for reuse and the book is left
        // unchanged.
        if (!s.next()) {
            s.reset();
            return;
        }
        // CATAGORY may be NULL, and it is then passed as an empty string. A row's cash part is
        // added whether or not the row has a side.
        cash_ += valuation::cashPartOfRow(s.isNull(5) ? QString() : s.text(5), s.text(0),
                                          s.numberOrNull(6), s.numberOrNull(4))
                     .value_or(0);
        if (!s.isNull(1)) {
            // operator[] creates empty sums for a security and side seen for the first time.
            Sums& sums = sums_[key(s.text(0), s.text(1))];
            addTo(sums.sharesSql, s.numberOrNull(2));
            addTo(sums.newShares, s.numberOrNull(3));
            addTo(sums.netd, s.numberOrNull(4));
            // The entry may have set a new card price or made the card itself, and a cached "no
            // card" result must not hide it.
            prices_.remove(s.text(0));
        }
        s.reset();
    }
    // Called after a price row, which changes CURR_PRICE without storing a transaction row.
    void priceChanged(const QString& security) { prices_.remove(security); }

private:
    struct Sums {
        valuation::OptNumber sharesSql, newShares, netd;
    };
    static QString key(const QString& security, const QString& side) {
        // The 0x1f separator keeps the security and side parts of the key apart.
        return security + QChar(0x1f) + side;
    }
    static void addTo(valuation::OptNumber& sum, const valuation::OptNumber& v) {
        // An empty value leaves the sum alone. The first number turns an empty sum into that
        // number, so a sum stays empty until some row gives a number, as a SQL sum of only NULLs
        // does.
        if (v)
            sum = sum.value_or(0) + *v;
    }
    // Nothing when the security has no card; an empty price otherwise.
    std::optional<valuation::OptNumber> cardPrice(const QString& security) {
        // The cache also holds misses: a security without a card is cached as nullopt until add or
        // priceChanged removes it.
        const auto it = prices_.constFind(security);
        if (it != prices_.constEnd())
            return *it;
        Statement& s = db_.cached(QStringLiteral("SELECT CURR_PRICE FROM info WHERE SECURITY = ?"));
        s.bind(1, security);
        std::optional<valuation::OptNumber> price;
        // A matching info row gives a present, possibly empty, price. No row leaves nullopt,
        // meaning no card.
        if (s.next())
            price = s.numberOrNull(0);
        s.reset();
        prices_.insert(security, price);
        return price;
    }

    Database& db_;
    double cash_ = 0;
    // Per security and side, under the key() form. Updated in place by add.
    QHash<QString, Sums> sums_;
    // Card prices by security. Entries are dropped by add and priceChanged so they are re-read.
    QHash<QString, std::optional<valuation::OptNumber>> prices_;
};

// The side of a dividend or split: the long position, unless only a short one is open.
QString incomeSide(PositionBook& book, const QString& security) {
    // A short position is used only when no long one is open. With both open or neither, the side
    // is "L".
    if (book.position(security, QStringLiteral("L")).open)
        return QStringLiteral("L");
    if (book.position(security, QStringLiteral("S")).open)
        return QStringLiteral("S");
    return QStringLiteral("L");
}

// The "price" kind: no transaction, the card's current price.
std::optional<QString> importPrice(Database& db, const TypedEntry& t) {
    // The security must be non-blank and the price must parse as greater than zero, before any
    // write.
    const QString security = t.security.value_or(QString()).trimmed();
    if (security.isEmpty())
        return QStringLiteral("Please enter a company names!");
    const auto price = parsePrice(t.price.value_or(QString()).trimmed());
    if (!price || *price <= 0)
        return QStringLiteral("Price: \"%1\" is not a price greater than zero!")
            .arg(t.price.value_or(QString()));
    // A card already exists, and its price is now set.
    if (setSecurityPrice(db, security, *price))
        return std::nullopt;
    // A card can be made only when the row gives a symbol. The new card's type is always "Stock".
    if (!t.symbol || t.symbol->trimmed().isEmpty())
        return QStringLiteral("There is no security card for \"%1\": give its symbol (and type) "
                              "to make one.")
            .arg(security);
    SecurityCard card;
    card.security = security;
    card.symbol = *t.symbol;
    card.type = QStringLiteral("Stock");
    if (auto refusal = insertCard(db, card, true))
        return refusal;
    db.noteChange(DataChange::Cards);
    // The card now exists, so this update reaches it. Its result is not checked.
    setSecurityPrice(db, security, *price);
    return std::nullopt;
}

} // namespace

// The same parsing as importCsv, with each record's line number dropped.
QList<QStringList> readCsvRecords(const QByteArray& data, int maxRecords) {
    QList<QStringList> out;
    for (const Record& r : parseCsv(data, maxRecords))
        out << r.fields;
    return out;
}

ImportResult importCsv(Database& db, const QByteArray& data, valuation::TotalsState& totals,
                       const QDateTime& now, const ImportProgress& progress) {
    ImportResult result;
    // rows goes back to 0 because a refusal returns before the transaction commits. line and
    // refusal carry the row that stopped the file.
    const auto refuse = [&](int line, const QString& reason) {
        result.rows = 0;
        result.line = line;
        result.refusal = QStringLiteral("line %1: %2").arg(line).arg(reason);
        return result;
    };
    const QList<Record> records = parseCsv(data, -1);
    if (records.isEmpty())
        return refuse(1, QStringLiteral("the file is empty; it needs a header row"));
    QHash<QString, qsizetype> column;
    const QStringList& header = records.first().fields;
    for (qsizetype i = 0; i < header.size(); ++i) {
        // Header names are trimmed and lowercased. If a name repeats, insert keeps the later
        // column.
        const QString name = header.at(i).trimmed().toLower();
        if (!kRequired.contains(name) && !kOptional.contains(name))
            return refuse(records.first().line,
                          QStringLiteral("unknown column \"%1\"").arg(header.at(i)));
        column.insert(name, i);
    }
    for (const QString& name : kRequired)
        if (!column.contains(name))
            return refuse(records.first().line,
                          QStringLiteral("the header lacks the column \"%1\"").arg(name));

    // Every row read and its date checked before anything is recorded.
    struct Row {
        int line;
        QDate date;
        QString kind;
        TypedEntry entry;
        std::optional<QString> netCheck; // a trade's amount
    };
    // Each column's place, looked up once rather than once a field.
    struct Columns {
        qsizetype kind, date, security, symbol, shares, price, commission, ratio, firm, memo,
            amount;
    };
    // An optional column missing from the header gives -1, which field() treats as absent.
    const auto at = [&column](const char* name) {
        return column.value(QLatin1StringView(name), -1);
    };
    const Columns c{at("kind"),   at("date"),  at("security"),   at("symbol"),
                    at("shares"), at("price"), at("commission"), at("ratio"),
                    at("firm"),   at("memo"),  at("amount")};
    std::vector<Row> rows;
    rows.reserve(size_t(records.size()));
    for (qsizetype r = 1; r < records.size(); ++r) {
        const Record& rec = records.at(r);
        // Only extra fields refuse the row. A short row reads its missing columns as absent.
        if (rec.fields.size() > header.size())
            return refuse(rec.line, QStringLiteral("%1 fields where the header has %2")
                                        .arg(rec.fields.size())
                                        .arg(header.size()));
        // A blank or whitespace-only cell counts as not given, so the entry gets nullopt rather
        // than an empty text.
        const auto field = [&](qsizetype i) -> std::optional<QString> {
            if (i < 0 || i >= rec.fields.size() || rec.fields.at(i).trimmed().isEmpty())
                return std::nullopt;
            return rec.fields.at(i).trimmed();
        };
        Row row;
        row.line = rec.line;
        row.kind = kindName(field(c.kind).value_or(QString()));
        if (row.kind != u"price" && !isTypedKind(row.kind))
            return refuse(
                rec.line,
                QStringLiteral("unknown kind \"%1\"").arg(field(c.kind).value_or(QString())));
        TypedEntry& t = row.entry;
        t.kind = row.kind;
        t.date = field(c.date);
        // A row without a date is dated today. A given date must be exactly YYYY-MM-DD.
        row.date = now.date();
        if (t.date) {
            row.date = QDate::fromString(*t.date, Qt::ISODate);
            if (!row.date.isValid())
                return refuse(rec.line,
                              QStringLiteral("\"%1\" is not a date (YYYY-MM-DD)").arg(*t.date));
        }
        t.security = field(c.security);
        t.symbol = field(c.symbol);
        t.shares = field(c.shares);
        t.price = field(c.price);
        t.commission = field(c.commission);
        t.ratio = field(c.ratio);
        t.firm = field(c.firm);
        t.memo = field(c.memo);
        // For trades and reinvested dividends the amount checks the computed net.
        if (!isTradeName(row.kind))
            t.amount = field(c.amount);
        else if ((row.netCheck = field(c.amount)) && !readBoxNumber(*row.netCheck).isNumber())
            return refuse(rec.line,
                          QStringLiteral("Amount: \"%1\" is not a number!").arg(*row.netCheck));
        rows.push_back(std::move(row));
    }
    // Entered in date order, rows of one date as the file has them. The rows stay where they
    // are and only their numbers are sorted: moving 100,000 entries' texts costs more than
    // recording them.
    std::vector<size_t> order(rows.size());
    // Only indexes are sorted. stable_sort keeps the file order within a date: dates d2, d1, d1
    // give the order 1, 2, 0.
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&rows](size_t a, size_t b) { return rows[a].date < rows[b].date; });

    // The book is built after the transaction opens, so its sums and cash start from the same
    // state the rows are written into.
    DbTransaction tx(db);
    PositionBook book(db);
    AccountView view;
    // The view's functions hold the book by reference, so it must live until the last
    // recordTypedEntry call, which it does as a local of this function.
    view.position = [&book](const QString& security, const QString& side) {
        return book.position(security, side);
    };
    view.cashBalance = [&book] { return book.cashBalance(); };
    const int total = int(rows.size());
    // Prepared once and rebound for each row that checks its amount.
    Statement& net = db.cached(QStringLiteral("SELECT NET FROM invest WHERE ROWID = ?"));
    for (int i = 0; i < total; ++i) {
        Row& row = rows[order[size_t(i)]];
        // Reports at rows 0, 1000, 2000 and so on, then once more with total after the commit.
        if (progress && i % 1000 == 0)
            progress(i, total);
        if (row.kind == u"price") {
            // Price rows skip recordTypedEntry and the book's add. They only drop the book's
            // cached price, so later rows value the position at the new price.
            if (auto refusal = importPrice(db, row.entry))
                return refuse(row.line, *refusal);
            book.priceChanged(row.entry.security.value_or(QString()).trimmed());
            continue;
        }
        TypedEntry& t = row.entry;
        const bool income = row.kind == u"re-div" || row.kind == u"cash-div" ||
                            row.kind == u"paid-in" || row.kind == u"split";
        // Dividends, splits and paid-in shares go to the side that holds the security now, which
        // depends on the earlier rows of the file.
        if (income && t.security)
            t.side = incomeSide(book, t.security->trimmed());
        // AfterStore::Skip leaves the entry without its own transaction or after-store steps. Both
        // are done once here for the whole file.
        const EntryResult r = recordTypedEntry(db, t, totals, now, AfterStore::Skip, view);
        // What only warns on the form refuses a file: it would be stored unseen.
        if (!r.warnings.isEmpty())
            return refuse(row.line, r.warnings.first().text);
        if (!r.stored())
            return refuse(row.line, r.messages.isEmpty() ? QStringLiteral("refused")
                                                         : r.messages.first().text);
        // Must run before the next row, or that row would see positions and cash without this one.
        book.add(r.rowid);
        if (row.netCheck) {
            net.bind(1, r.rowid);
            const double stored = net.next() ? net.number(0) : 0;
            net.reset();
            // Signs are ignored. The 1e-9 lets exactly one cent through despite float error: a
            // given 1005.00 against a stored 1005.01 passes, against 1005.02 it refuses.
            const double given = std::fabs(readBoxNumber(*row.netCheck).value);
            if (std::fabs(given - stored) > 0.01 + 1e-9)
                return refuse(row.line, QStringLiteral("the amount %1 differs from the net %2 the "
                                                       "entry gives")
                                            .arg(*row.netCheck, plainNumberText(stored)));
        }
        ++result.rows;
    }
    // Runs once for the whole file, inside the same transaction, before the commit.
    afterStoreSteps(db, totals);
    tx.commit();
    if (progress)
        progress(total, total);
    return result;
}

} // namespace holdfolio::ledger
