/*
 * Refreshes a watch list's prices. refreshPrices rebuilds the holdings, downloadQuotes reads the
 * list rows in their shown order, walkBatches cuts them into batches, and sendQuoteBatch fetches
 * each batch, reads the answer through the source and passes every row that has a quote to
 * storeQuote. storeQuote writes the text columns, then the price with a recomputed value, gain and
 * percent, then the same values into the security's info row through writeCard. The whole download
 * runs in one transaction and each batch in its own. Statements are cached in the Database and
 * reused row after row.
 */
#include "app/market/QuoteDownload.h"

#include "app/valuation/Holdings.h"
#include "common/http/HttpClient.h"

#include "common/Text.h"

#include <QElapsedTimer>
#include <array>

namespace holdfolio {
namespace {

// A missing figure binds as SQL NULL, not 0.
QVariant orNull(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}

QString tableName(WatchList list) {
    return QLatin1StringView(watchTable(list).name);
}

// The quote's text columns in the order they are assigned.
constexpr std::array<const char*, 16> kTextColumns = {
    "QUOTE_DATE", "CHANGE1", "VOLUME",    "HIGHPRICE", "LOWPRICE", "BID",      "ASK",     "LOW52",
    "HIGH52",     "OPEN",    "PREVCLOSE", "PERCENTD",  "DIVSHARE", "EXCHANGE", "COMPANY", "QDATE"};

// Same order as kTextColumns: the SET list is built from that array, so the value at index i binds
// to placeholder i + 1. Reordering one without the other writes fields into the wrong columns.
QList<QString> textValues(const Quote& q) {
    return {q.time,   q.change, q.volume,    q.high,    q.low,      q.bid,      q.ask,     q.low52,
            q.high52, q.open,   q.prevClose, q.percent, q.divShare, q.exchange, q.company, q.date};
}

// The list row's columns copied to the card, in the order the card statement binds them.
constexpr std::array<const char*, 17> kCardColumns = {
    "CURR_PRICE", "HIGHPRICE", "VOLUME",   "LOWPRICE", "CHANGE1", "QUOTE_DATE",
    "BID",        "ASK",       "LOW52",    "HIGH52",   "OPEN",    "PREVCLOSE",
    "PERCENTD",   "QDATE",     "DIVSHARE", "COMPANY",  "EXCHANGE"};

} // namespace

// Starts from the row's stored figures and replaces them only when shares are above 0; a missing
// or NaN count counts as none. 10 shares at 5 with NET 40 give value 50, gain 10 and percent 25.
// On a short row (L_S "S") gain and percent become -10 and -25.
HoldingFigures recalculateHoldingRow(const ListRow& row, double price) {
    HoldingFigures f{row.currentValue, row.gain, row.percent};
    const double shares = row.totalShares.value_or(0);
    if (!(shares > 0))
        return f;
    const double net = row.net.value_or(0);
    const double value = price * shares;
    double gain = value - net;
    if (row.side.trimmed() == u"S")
        gain = -gain;
    f.currentValue = value;
    f.gain = gain;
    if (net > 0)
        f.percent = gain / net * 100;
    return f;
}

namespace {

template <size_t N> QString setList(const std::array<const char*, N>& columns) {
    QStringList sets;
    for (const char* c : columns)
        sets << QLatin1StringView(c) + QStringLiteral(" = ?");
    return sets.join(u", ");
}

// Statement texts made once: a download runs them for every row.
const QString& textUpdateSql(WatchList list) {
    static const QString sql[2] = {
        QStringLiteral("UPDATE UpdateV SET %1 WHERE ROWID = ?").arg(setList(kTextColumns)),
        QStringLiteral("UPDATE HotWatch SET %1 WHERE ROWID = ?").arg(setList(kTextColumns))};
    // Index 1 selects the HotWatch text for the Hot list; every other list gets UpdateV at index
    // 0.
    return sql[list == WatchList::Hot];
}

const QString& priceUpdateSql(WatchList list) {
    static const QString sql[2] = {
        QStringLiteral("UPDATE UpdateV SET CURR_PRICE = ?, CURRVAL = ?, G_L = ?, XPERCENT = ? "
                       "WHERE ROWID = ?"),
        QStringLiteral("UPDATE HotWatch SET CURR_PRICE = ?, CURRVAL = ?, G_L = ?, XPERCENT = ? "
                       "WHERE ROWID = ?")};
    return sql[list == WatchList::Hot];
}

// Widths of a column list in a table, looked up once.
template <size_t N>
std::array<int, N> widths(const Table& table, const std::array<const char*, N>& columns) {
    std::array<int, N> w{};
    for (size_t i = 0; i < N; ++i) {
        const Column* c = table.find(QString::fromLatin1(columns[i]));
        // -1, meaning no cut, marks a column the table lacks or one that is not text.
        w[i] = c && c->type == ColumnType::Text ? c->width : -1;
    }
    return w;
}

QVariant fitted(const QVariant& value, int width) {
    // A null value stays null, so the column is set to NULL; anything else is bound as text cut to
    // the width.
    if (width < 0 || value.isNull())
        return value;
    return cutToWidth(value.toString(), width);
}

// The card statement, the row's values given in the order of kCardColumns.
void writeCard(Database& db, const std::array<QVariant, std::size(kCardColumns)>& values,
               const QVariant& security) {
    static const std::array<int, std::size(kCardColumns)> cardWidths =
        widths(schema::info, kCardColumns);
    static const QString sql =
        QStringLiteral("UPDATE info SET %1 WHERE SECURITY = ?").arg(setList(kCardColumns));
    Statement& write = db.cached(sql);
    size_t i = 0;
    for (; i < values.size(); ++i)
        write.bind(int(i) + 1, fitted(values[i], cardWidths[i]));
    // The SECURITY key takes the placeholder after the 17 values.
    write.bind(int(i) + 1, security);
    // run gives the rows changed. With no info row for the security nothing changes and no change
    // is announced.
    if (write.run() > 0)
        db.noteChange(DataChange::Prices);
}

} // namespace

bool storeQuote(Database& db, WatchList list, const ListRow& row, const Quote& quote) {
    // Money-market positions keep their price of 1; a quote service knows nothing of them.
    if (row.xtype.trimmed() == u"Money")
        return false;
    // UpdateV and HotWatch share their columns and widths.
    static const std::array<int, std::size(kTextColumns)> textWidths =
        widths(schema::UpdateV, kTextColumns);
    Statement& text = db.cached(textUpdateSql(list));
    const QList<QString> values = textValues(quote);
    // The cut values are kept so the card later gets exactly what the row received.
    std::array<QVariant, std::size(kTextColumns)> stored;
    for (size_t i = 0; i < stored.size(); ++i) {
        stored[i] = fitted(values.at(qsizetype(i)), textWidths[i]);
        text.bind(int(i) + 1, stored[i]);
    }
    text.bind(int(stored.size()) + 1, row.rowid);
    // The text columns are written before the price is read, so a quote whose price is no number
    // still updates them, and the call returns false.
    text.run();

    const std::optional<double> price = quotePrice(quote.price);
    if (!price)
        return false;
    const HoldingFigures f = recalculateHoldingRow(row, *price);
    Statement& priced = db.cached(priceUpdateSql(list));
    // The order follows priceUpdateSql's placeholders: price, CURRVAL, G_L, XPERCENT, then ROWID.
    priced.bindAll({*price, orNull(f.currentValue), orNull(f.gain), orNull(f.percent), row.rowid});
    priced.run();
    // The card takes what the row now holds (CopyQuoteToSecurityCard), without reading it back.
    const auto at = [&stored](const char* column) {
        // Every card column after CURR_PRICE appears in kTextColumns, so they never take the null
        // fallback; CURR_PRICE gets the parsed price instead.
        for (size_t i = 0; i < std::size(kTextColumns); ++i)
            if (qstrcmp(kTextColumns[i], column) == 0)
                return stored[i];
        return QVariant();
    };
    std::array<QVariant, std::size(kCardColumns)> card;
    card[0] = *price;
    for (size_t i = 1; i < card.size(); ++i)
        card[i] = at(kCardColumns[i]);
    // A null SECURITY binds as NULL, and "SECURITY = NULL" matches no row in SQL, so such a row
    // updates no card.
    writeCard(db, card, row.security.isNull() ? QVariant() : QVariant(row.security));
    return true;
}

void copyQuoteToSecurityCard(Database& db, WatchList list, qint64 rowid) {
    QStringList columns;
    for (const char* c : kCardColumns)
        columns << QLatin1StringView(c);
    // Columns come in kCardColumns order with SECURITY last, at index 17, which the reads below
    // rely on.
    Statement read = db.prepare(QStringLiteral("SELECT %1, SECURITY FROM %2 WHERE ROWID = ?")
                                    .arg(columns.join(u", "), tableName(list)));
    read.bind(1, rowid);
    if (!read.next())
        return;
    std::array<QVariant, std::size(kCardColumns)> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = read.value(int(i));
    writeCard(db, values, read.value(int(values.size())));
}

QList<ListRow> readListRows(Database& db, WatchList list, const ListOrder& order) {
    Statement s = db.prepare(
        QStringLiteral("SELECT ROWID, SYMBOL, XTYPE, SECURITY, TOTSHARES, NET, CURRVAL, G_L, "
                       "XPERCENT, L_S FROM %1")
            .arg(tableName(list)) +
        orderByClause(list, order));
    QList<ListRow> rows;
    while (s.next()) {
        ListRow r;
        r.rowid = s.integer(0);
        r.symbol = s.text(1);
        r.xtype = s.text(2);
        r.security = s.text(3);
        r.totalShares = s.numberOrNull(4);
        r.net = s.numberOrNull(5);
        r.currentValue = s.numberOrNull(6);
        r.gain = s.numberOrNull(7);
        r.percent = s.numberOrNull(8);
        r.side = s.text(9);
        rows << r;
    }
    return rows;
}

QuoteDownload::QuoteDownload(HttpClient& client, QObject* parent)
    : QObject(parent), client_(client) {
    connect(&client_, &HttpClient::aboutToSend, this,
            [this] { emit webStatus(QLatin1StringView(kMsgRetrieving)); });
    connect(&client_, &HttpClient::progress, this, [this](qint64 received) {
        emit webStatus(QString::number(received) + QLatin1StringView(kMsgBytesReceived));
    });
}

void QuoteDownload::downloadQuotes(Database& db, WatchList list, const ListOrder& order,
                                   const QuoteSource& source) {
    // Reset first, so the figures describe this download even when it ends early.
    requests_ = 0;
    networkTime_ = {};
    // A source lacking its login fails before any row is read or request sent.
    if (const QString missing = source.missingLogin(); !missing.isEmpty())
        throw QuoteSourceError(missing);
    const QList<ListRow> rows = readListRows(db, list, order);
    const int limit = source.batchLimit();
    // One commit for the whole download (each commit waits for the disk). A batch that fails
    // to store rolls back alone, and a failure keeps every batch stored before it: the
    // transaction commits on the way out as well.
    DbTransaction all(db);
    try {
        walkBatches(db, list, source, rows, limit);
    } catch (...) {
        // The failure that ended the download is the one to report, not a failed commit.
        try {
            all.commit();
        } catch (const Error&) {
        }
        throw;
    }
    all.commit();
}

void QuoteDownload::walkBatches(Database& db, WatchList list, const QuoteSource& source,
                                const QList<ListRow>& rows, int limit) {
    // counter is one more than the rows in the current batch, so a batch closes after limit - 1
    // rows. With limit 51, rows 0 to 49 go first and first moves to 50; a partial last batch goes
    // out after the loop. oneCharacter is not cleared when a batch closes, so each one-character
    // symbol is passed again with every later batch, while symbols starts afresh.
    QStringList oneCharacter;
    QStringList symbols;
    int counter = 1;
    qsizetype first = 0;
    for (const ListRow& row : rows) {
        const QString symbol = trimControl(row.symbol);
        if (source.repeatsOneCharacterSymbols() && symbol.size() == 1)
            oneCharacter << symbol;
        else
            symbols << symbol;
        if (++counter >= limit) {
            sendQuoteBatch(db, list, source, rows, first, counter - 1, oneCharacter, symbols);
            first += counter - 1;
            symbols.clear();
            counter = 1;
        }
    }
    if (counter > 1)
        sendQuoteBatch(db, list, source, rows, first, counter - 1, oneCharacter, symbols);
}

void QuoteDownload::sendQuoteBatch(Database& db, WatchList list, const QuoteSource& source,
                                   const QList<ListRow>& rows, qsizetype first, qsizetype count,
                                   const QStringList& oneCharacter, const QStringList& symbols) {
    const QString url = source.batchUrl(oneCharacter, symbols);
    // An empty URL skips the batch: no request is made, no row is stored and the count does not
    // rise.
    if (url.isEmpty())
        return;
    // Credentials are set again for every batch, and basic auth is switched off for a source
    // without a login.
    if (const auto login = source.login()) {
        client_.setCredentials(login->first, login->second);
        client_.setBasicAuth(true);
    } else {
        client_.setBasicAuth(false);
    }
    // Only the wait inside getText is timed, not reading or storing.
    QElapsedTimer wait;
    wait.start();
    ++requests_;
    const QString body = client_.getText(url);
    networkTime_ += std::chrono::nanoseconds(wait.nsecsElapsed());
    // A refusal thrown here comes before the batch's transaction opens, so nothing of this batch
    // is written.
    const std::unique_ptr<QuoteAnswer> answer = source.read(body);

    DbTransaction tx(db);
    // The bound on rows.size() keeps a count that overruns the list from reading past its end.
    for (qsizetype i = first; i < first + count && i < rows.size(); ++i) {
        const ListRow& row = rows.at(i);
        const QString lookup = row.symbol.trimmed().toUpper();
        emit symbolStatus(lookup);
        const Quote quote = answer->quoteFor(lookup);
        // A symbol the answer lacks leaves its row as it was; storeQuote's result is not used.
        if (!quote.isEmpty())
            storeQuote(db, list, row, quote);
    }
    tx.commit();
}

QuoteDownload::Outcome QuoteDownload::refreshPrices(Database& db, WatchList list,
                                                    const ListOrder& order,
                                                    const QuoteSource& source) {
    // A nested call, such as a timer tick or a click handled during the transfer, sees running_
    // and leaves at once.
    if (running_)
        return {Outcome::State::AlreadyRunning, {}};
    running_ = true;
    Outcome outcome;
    try {
        valuation::rebuildHoldings(db);
        downloadQuotes(db, list, order, source);
    } catch (const Error& e) {
        outcome = {Outcome::State::Failed, e.text()};
    }
    running_ = false;
    return outcome;
}

} // namespace holdfolio
