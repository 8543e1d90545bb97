/*
 * Builds the statements and edits for the two watch lists and the hand-typed price of a security
 * card. Sort requests are matched against the list's schema columns, so only schema names reach
 * the statement text. A cell edit runs in one transaction: it reads the row, recomputes value,
 * gain and percent through recalculateHoldingRow, writes the row with updateRow, and copies the
 * quote to the security card before committing. Hand price changes update the info table directly
 * and report DataChange::Prices only when a row was changed.
 */
#include "app/market/WatchLists.h"

#include "app/market/QuoteDownload.h"
#include "app/store/Rows.h"
#include "common/FormatFloat.h"

#include <QLocale>
#include <cmath>

namespace holdfolio {

const Table& watchTable(WatchList list) {
    // Hot reads HotWatch; any other value reads UpdateV.
    return list == WatchList::Hot ? schema::HotWatch : schema::UpdateV;
}

QString orderByClause(WatchList list, const ListOrder& order) {
    const Table& table = watchTable(list);
    // The name written into the clause is the schema's, not the caller's text. An unknown column
    // falls back to Symbol and also drops the direction, so {"Bogus", " DESC"} gives " ORDER BY
    // Symbol".
    const Column* column = table.find(order.column.trimmed());
    // Only the exact strings with their leading blank pass; "DESC" without the blank becomes no
    // direction.
    const QString direction =
        order.direction == u" ASC" || order.direction == u" DESC" ? order.direction : QString();
    const QString name = column ? QLatin1StringView(column->name) : QStringLiteral("Symbol");
    return QStringLiteral(" ORDER BY ") + name + (column ? direction : QString());
}

QString listQuerySql(WatchList list, const ListOrder& order) {
    // ROWID comes first, so column 0 is the id that deleteHotWatch and editWatchCell take.
    return QStringLiteral("SELECT ROWID, * FROM %1").arg(QLatin1StringView(watchTable(list).name)) +
           orderByClause(list, order);
}

QString deleteHotWatchQuestion(const QString& symbol, const QString& company) {
    return QStringLiteral("Delete \"%1\" ?").arg(symbol.trimmed() + u',' + company.trimmed());
}

qint64 addHotWatch(Database& db, const QString& symbol) {
    // " msft" is stored as "MSFT".
    return insertRow(db, schema::HotWatch,
                     {{QStringLiteral("SYMBOL"), symbol.trimmed().toUpper()},
                      {QStringLiteral("XTYPE"), QLatin1StringView(kHotWatchType)}});
}

bool deleteHotWatch(Database& db, qint64 rowid) {
    Statement s = db.prepare(QStringLiteral("DELETE FROM HotWatch WHERE ROWID = ?"));
    s.bind(1, rowid);
    // An unknown rowid deletes nothing and gives false.
    return s.run() > 0;
}

bool editWatchCell(Database& db, WatchList list, qint64 rowid, const QString& column,
                   const QVariant& value) {
    const Table& table = watchTable(list);
    const Column* c = table.find(column);
    if (!c)
        throw StoreError(
            QStringLiteral("no such column: %1.%2").arg(QLatin1StringView(table.name), column));
    // The schema's spelling is used from here on, so the comparisons with "SYMBOL" or "CURR_PRICE"
    // hold whatever case the caller typed.
    const QString name = QLatin1StringView(c->name);
    // This is checked before the transaction opens, so nothing is started or written.
    if (list == WatchList::Account && name == u"SYMBOL")
        return false;

    DbTransaction tx(db);
    RowValues values{{name, value}};
    // Every Hot Watch edit also rewrites XTYPE, but only a SYMBOL edit is upper-cased.
    if (list == WatchList::Hot) {
        if (name == u"SYMBOL")
            values[0].second = value.toString().toUpper();
        values.emplace_back(QStringLiteral("XTYPE"), QLatin1StringView(kHotWatchType));
    }
    const bool priced = name == u"CURR_PRICE" || name == u"SECURITY";
    if (priced) {
        // The figures are computed from the new value, before it is written.
        Statement read = db.prepare(
            QStringLiteral("SELECT TOTSHARES, NET, L_S, CURRVAL, G_L, XPERCENT, CURR_PRICE "
                           "FROM %1 WHERE ROWID = ?")
                .arg(QLatin1StringView(table.name)));
        read.bind(1, rowid);
        // A rowid with no row gives false before anything is written.
        if (!read.next())
            return false;
        ListRow row;
        row.totalShares = read.numberOrNull(0);
        row.net = read.numberOrNull(1);
        row.side = read.text(2).trimmed();
        row.currentValue = read.numberOrNull(3);
        row.gain = read.numberOrNull(4);
        row.percent = read.numberOrNull(5);
        // A SECURITY edit keeps the price already stored in the row; only a CURR_PRICE edit
        // supplies a new one.
        const double price = name == u"CURR_PRICE" ? value.toDouble() : read.number(6);
        const HoldingFigures f = recalculateHoldingRow(row, price);
        // A figure that could not be computed is written as NULL rather than 0.
        const auto opt = [](const std::optional<double>& v) {
            return v ? QVariant(*v) : QVariant();
        };
        values.emplace_back(QStringLiteral("CURRVAL"), opt(f.currentValue));
        values.emplace_back(QStringLiteral("G_L"), opt(f.gain));
        values.emplace_back(QStringLiteral("XPERCENT"), opt(f.percent));
    }
    updateRow(db, table, rowid, values);
    // This runs after updateRow, so the card copy sees the row's new values.
    if (priced)
        copyQuoteToSecurityCard(db, list, rowid);
    tx.commit();
    return true;
}

QString changePriceQuestion(const QString& security, double currentPrice, const QString& entered) {
    return QStringLiteral("Change current price ") + security.trimmed() + QStringLiteral(" from ") +
           formatFloat(u"#.00##", currentPrice) + QStringLiteral(" ") + QStringLiteral(" to ") +
           entered + QStringLiteral("?");
}

double currentCardPrice(Database& db, const QString& security) {
    Statement s = db.prepare(QStringLiteral("SELECT CURR_PRICE FROM info WHERE SECURITY = ?"));
    s.bind(1, security);
    // A security with no card gives 0.0.
    return s.next() ? s.number(0) : 0.0;
}

void changePriceByHand(Database& db, const QString& security, const QString& entered) {
    bool ok = false;
    // The text is parsed with the system locale's separators, and infinite or NaN results are
    // refused as well.
    const double price = QLocale::system().toDouble(entered.trimmed(), &ok);
    if (!ok || !std::isfinite(price))
        throw Error(Error::Kind::BadData,
                    QStringLiteral("'%1' is not a valid floating point value").arg(entered));
    Statement s = db.prepare(QStringLiteral("UPDATE info SET CURR_PRICE = ? WHERE SECURITY = ?"));
    s.bindAll({price, security});
    // An unknown security matches no row: nothing is written and no change is reported.
    if (s.run() > 0)
        db.noteChange(DataChange::Prices);
}

} // namespace holdfolio
