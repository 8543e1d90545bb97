#include "app/ledger/Import.h"

#include "app/store/Database.h"
#include "common/PriceText.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace holdfolio::ledger {
namespace {

// One record of the file and the line it starts on.
struct Record {
    int line = 0;
    QStringList fields;
};

// RFC 4180: fields split at commas, quoted fields may hold commas, doubled quotes and line
// breaks; lines end in LF or CRLF. Blank lines are skipped.
QList<Record> parseCsv(const QByteArray& bytes, int maxRecords) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<Record> out;
    Record current;
    QString field;
    bool quoted = false, fieldStarted = false;
    int line = 1;
    current.line = 1;
    const auto endField = [&] {
        current.fields << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        if (!(current.fields.size() == 1 && current.fields.first().isEmpty()))
            out << current;
        current = Record{};
        current.line = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (maxRecords >= 0 && out.size() >= maxRecords)
            return out;
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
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
            continue;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (!field.isEmpty() || !current.fields.isEmpty())
        endRecord();
    if (maxRecords >= 0 && out.size() > maxRecords)
        out.resize(maxRecords);
    return out;
}

const QStringList kRequired = {"kind",  "date",       "security", "symbol", "shares",
                               "price", "commission", "amount",   "ratio"};
const QStringList kOptional = {"firm", "memo"};

// The names import files may use besides record's.
QString kindName(const QString& typed) {
    const QString k = typed.trimmed().toLower();
    if (k == u"dividend")
        return QStringLiteral("cash-div");
    if (k == u"reinvest")
        return QStringLiteral("re-div");
    if (k == u"fee")
        return QStringLiteral("fees");
    return k;
}

bool isTradeName(const QString& k) {
    return k == u"buy" || k == u"sell" || k == u"short" || k == u"cover" || k == u"re-div";
}

// The side of a dividend or split: the long position, unless only a short one is open.
QString incomeSide(Database& db, const QString& security) {
    if (loadPosition(db, security, QStringLiteral("L")).open)
        return QStringLiteral("L");
    if (loadPosition(db, security, QStringLiteral("S")).open)
        return QStringLiteral("S");
    return QStringLiteral("L");
}

// The "price" kind: no transaction, the card's current price.
std::optional<QString> importPrice(Database& db, const TypedEntry& t) {
    const QString security = t.security.value_or(QString()).trimmed();
    if (security.isEmpty())
        return QStringLiteral("Please enter a company names!");
    const auto price = parsePrice(t.price.value_or(QString()).trimmed());
    if (!price || *price <= 0)
        return QStringLiteral("Price: \"%1\" is not a price greater than zero!")
            .arg(t.price.value_or(QString()));
    if (setSecurityPrice(db, security, *price))
        return std::nullopt;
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
    setSecurityPrice(db, security, *price);
    return std::nullopt;
}

} // namespace

QList<QStringList> readCsvRecords(const QByteArray& data, int maxRecords) {
    QList<QStringList> out;
    for (const Record& r : parseCsv(data, maxRecords))
        out << r.fields;
    return out;
}

ImportResult importCsv(Database& db, const QByteArray& data, valuation::TotalsState& totals,
                       const QDateTime& now, const ImportProgress& progress) {
    ImportResult result;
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
    std::vector<Row> rows;
    rows.reserve(size_t(records.size()));
    for (qsizetype r = 1; r < records.size(); ++r) {
        const Record& rec = records.at(r);
        if (rec.fields.size() > header.size())
            return refuse(rec.line, QStringLiteral("%1 fields where the header has %2")
                                        .arg(rec.fields.size())
                                        .arg(header.size()));
        const auto field = [&](const char* name) -> std::optional<QString> {
            const qsizetype i = column.value(QLatin1StringView(name), -1);
            if (i < 0 || i >= rec.fields.size() || rec.fields.at(i).trimmed().isEmpty())
                return std::nullopt;
            return rec.fields.at(i).trimmed();
        };
        Row row;
        row.line = rec.line;
        row.kind = kindName(field("kind").value_or(QString()));
        if (row.kind != u"price" && !isTypedKind(row.kind))
            return refuse(
                rec.line,
                QStringLiteral("unknown kind \"%1\"").arg(field("kind").value_or(QString())));
        TypedEntry& t = row.entry;
        t.kind = row.kind;
        t.date = field("date");
        row.date = now.date();
        if (t.date) {
            row.date = QDate::fromString(*t.date, Qt::ISODate);
            if (!row.date.isValid())
                return refuse(rec.line,
                              QStringLiteral("\"%1\" is not a date (YYYY-MM-DD)").arg(*t.date));
        }
        t.security = field("security");
        t.symbol = field("symbol");
        t.shares = field("shares");
        t.price = field("price");
        t.commission = field("commission");
        t.ratio = field("ratio");
        t.firm = field("firm");
        t.memo = field("memo");
        // For trades and reinvested dividends the amount checks the computed net.
        if (!isTradeName(row.kind))
            t.amount = field("amount");
        else if ((row.netCheck = field("amount")) && !readBoxNumber(*row.netCheck).isNumber())
            return refuse(rec.line,
                          QStringLiteral("Amount: \"%1\" is not a number!").arg(*row.netCheck));
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.date < b.date; });

    DbTransaction tx(db);
    const int total = int(rows.size());
    Statement& net = db.cached(QStringLiteral("SELECT NET FROM invest WHERE ROWID = ?"));
    for (int i = 0; i < total; ++i) {
        Row& row = rows[size_t(i)];
        if (progress && i % 1000 == 0)
            progress(i, total);
        if (row.kind == u"price") {
            if (auto refusal = importPrice(db, row.entry))
                return refuse(row.line, *refusal);
            continue;
        }
        TypedEntry& t = row.entry;
        const bool income = row.kind == u"re-div" || row.kind == u"cash-div" ||
                            row.kind == u"paid-in" || row.kind == u"split";
        if (income && t.security)
            t.side = incomeSide(db, t.security->trimmed());
        const EntryResult r = recordTypedEntry(db, t, totals, now, AfterStore::Skip);
        // What only warns on the form refuses a file: it would be stored unseen.
        if (!r.warnings.isEmpty())
            return refuse(row.line, r.warnings.first().text);
        if (!r.stored())
            return refuse(row.line, r.messages.isEmpty() ? QStringLiteral("refused")
                                                         : r.messages.first().text);
        if (row.netCheck) {
            net.bind(1, r.rowid);
            const double stored = net.next() ? net.number(0) : 0;
            net.reset();
            const double given = std::fabs(readBoxNumber(*row.netCheck).value);
            if (std::fabs(given - stored) > 0.01 + 1e-9)
                return refuse(row.line, QStringLiteral("the amount %1 differs from the net %2 the "
                                                       "entry gives")
                                            .arg(*row.netCheck, plainNumberText(stored)));
        }
        ++result.rows;
    }
    afterStoreSteps(db, totals);
    tx.commit();
    if (progress)
        progress(total, total);
    return result;
}

} // namespace holdfolio::ledger
