/*
 * Creates an account in a temporary home and writes rows into its tables the way the entry form
 * would, then reads tables back as text. Each trade helper fills the columns for its transaction
 * kind and hands them to row(). row() adds zero defaults and a REC_TIME that rises with each call,
 * so rows keep their order of entry, and inserts into the invest table. The account is opened in
 * the constructor. db() dereferences it, so the helpers and snapshot() need it still open, before
 * close().
 */
#include "ValuationFixture.h"

#include "app/store/Accounts.h"
#include "app/store/Schema.h"
#include "common/Paths.h"

#include <cmath>

namespace holdfolio::test {
namespace {

// Dates are stored with a midnight time, e.g. "2001-01-02" becomes "2001-01-02 00:00:00".
QString day(const QString& date) {
    return date + QStringLiteral(" 00:00:00");
}

// An empty firm is written as SQL NULL, not as empty text.
QVariant orNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// home_ is declared before path_ and account_, so the temporary folder exists before the account
// is created inside it.
ValuationFixture::ValuationFixture(double startingCash) {
    path_ = createAccount(accountsRoot(home_.path()),
                          {QStringLiteral("Test"), QStringLiteral("Personal"),
                           QStringLiteral("FIFO "), startingCash});
    account_ = std::make_unique<Account>(connectAccount(path_), path_);
}

// SYMBOL defaults to the first four letters in upper case, e.g. "Acme" gives "ACME". The high and
// low price columns get texts built from the name, so they are easy to pick out in output.
void ValuationFixture::card(const QString& security, double price, const QString& symbol) {
    insertRow(db(), schema::info,
              {{"SECURITY", security},
               {"SYMBOL", symbol.isEmpty() ? security.left(4).toUpper() : symbol},
               {"XTYPE", QStringLiteral("Stock")},
               {"CURR_PRICE", price},
               {"HIGHPRICE", QStringLiteral("H-") + security.left(4)},
               {"LOWPRICE", QStringLiteral("L-") + security.left(4)},
               {"COMPANY", security + QStringLiteral(" Inc")},
               {"EXCHANGE", QStringLiteral("An exchange with a name over 25 characters")}});
}

qint64 ValuationFixture::row(RowValues values) {
    // Linear search over the given pairs, by column name.
    const auto has = [&](const char* c) {
        for (const auto& [k, v] : values)
            if (k == QLatin1StringView(c))
                return true;
        return false;
    };
    // Only columns the caller left out get 0.0; a given value is kept.
    for (const char* c : {"SHARES_SQL", "NEWSHARES", "FEES"})
        if (!has(c))
            values.emplace_back(QLatin1StringView(c), 0.0);
    // REC_TIME counts entries as minutes and seconds past 2030-01-01 00:00, e.g. entry 0 gives
    // "00:00:00" and entry 75 gives "00:01:15", so same-day rows sort in the order they were
    // written.
    if (!has("REC_TIME"))
        values.emplace_back(QStringLiteral("REC_TIME"),
                            QStringLiteral("2030-01-01 00:%1:%2")
                                .arg(entries_ / 60, 2, 10, QLatin1Char('0'))
                                .arg(entries_ % 60, 2, 10, QLatin1Char('0')));
    // Counted before the insert, so the next row gets the next second whether or not this insert
    // succeeds.
    ++entries_;
    return insertRow(db(), schema::invest, values);
}

// A purchase adds shares through a positive SHARES_SQL and takes cash out, so NETCASH is -net
// while NET and NETD are +net.
qint64 ValuationFixture::buy(const QString& security, const QString& date, double shares,
                             double net, const QString& firm) {
    return row({{"SECURITY", security},
                {"XDATE", day(date)},
                {"CATAGORY", "Buy"},
                {"L_S", "L"},
                {"SHARES", shares},
                {"SHARES_SQL", shares},
                {"NET", net},
                {"NETD", net},
                {"NETCASH", -net},
                {"FIRM", orNull(firm)}});
}

// Same figures as a purchase, on the short side "S".
qint64 ValuationFixture::shortSale(const QString& security, const QString& date, double shares,
                                   double net, const QString& firm) {
    return row({{"SECURITY", security},
                {"XDATE", day(date)},
                {"CATAGORY", "Short"},
                {"L_S", "S"},
                {"SHARES", shares},
                {"SHARES_SQL", shares},
                {"NET", net},
                {"NETD", net},
                {"NETCASH", -net},
                {"FIRM", orNull(firm)}});
}

// A sale removes shares (SHARES_SQL = -shares), takes its basis out of cost (NETD = -basis) and
// brings cash in. Gain is net - basis, e.g. net 1800 and basis 1500 give SELLGL 300.
qint64 ValuationFixture::sell(const QString& security, const QString& date, double shares,
                              double net, double basis, const QString& firm) {
    return row({{"SECURITY", security},
                {"XDATE", day(date)},
                {"CATAGORY", "Sell"},
                {"L_S", "L"},
                {"SHARES", shares},
                {"SHARES_SQL", -shares},
                {"NET", net},
                {"NETD", -basis},
                {"NETCASH", net},
                {"SELLBASIS", basis},
                {"SELLGL", net - basis},
                {"FIRM", orNull(firm)}});
}

// A cover closes a short, so the gain runs the other way: basis 1000 and net 800 give SELLGL 200.
qint64 ValuationFixture::cover(const QString& security, const QString& date, double shares,
                               double net, double basis, const QString& firm) {
    return row({{"SECURITY", security},
                {"XDATE", day(date)},
                {"CATAGORY", "Cover"},
                {"L_S", "S"},
                {"SHARES", shares},
                {"SHARES_SQL", -shares},
                {"NET", net},
                {"NETD", -basis},
                {"NETCASH", net},
                {"SELLBASIS", basis},
                {"SELLGL", basis - net},
                {"FIRM", orNull(firm)}});
}

// Shares are added, and NETD and NETCASH are both written as +net. No firm is set.
qint64 ValuationFixture::reDiv(const QString& security, const QString& date, double shares,
                               double net, const QString& side) {
    return row({{"SECURITY", security},
                {"XDATE", day(date)},
                {"CATAGORY", "Re-Div"},
                {"L_S", side},
                {"SHARES", shares},
                {"SHARES_SQL", shares},
                {"NET", net},
                {"NETD", net},
                {"NETCASH", net}});
}

// NETD is 0, so the added shares carry no cost, while NETCASH is +net.
qint64 ValuationFixture::paidIn(const QString& security, const QString& date, double shares,
                                double net, const QString& side) {
    return row({{"SECURITY", security},
                {"XDATE", day(date)},
                {"CATAGORY", "PdInShares"},
                {"L_S", side},
                {"SHARES", shares},
                {"SHARES_SQL", shares},
                {"NET", net},
                {"NETD", 0.0},
                {"NETCASH", net}});
}

// Only NEWSHARES carries the change; row() fills SHARES_SQL and FEES with 0.
qint64 ValuationFixture::split(const QString& security, const QString& date,
                               const QString& category, double newShares, const QString& side) {
    return row({{"SECURITY", security},
                {"XDATE", day(date)},
                {"CATAGORY", category},
                {"L_S", side},
                {"NEWSHARES", newShares}});
}

// NET, NETD and NETCASH keep the sign as given, while CASHDIV holds the magnitude: an amount of
// -25 stores CASHDIV 25. No L_S is set.
qint64 ValuationFixture::cash(const QString& category, const QString& date, double amount,
                              const QString& security, const QString& firm) {
    return row({{"SECURITY", security},
                {"XDATE", day(date)},
                {"CATAGORY", category},
                {"NET", amount},
                {"NETD", amount},
                {"NETCASH", amount},
                {"CASHDIV", std::abs(amount)},
                {"FIRM", orNull(firm)}});
}

// Each table's name is written even when the table is missing, so a missing table and an empty
// table both give just the name line.
QString ValuationFixture::snapshot(const QStringList& tables) {
    QString out;
    for (const QString& table : tables) {
        out += table + u'\n';
        if (!db().hasTable(table))
            continue;
        // Ordering by ROWID makes the text the same across runs for the same rows.
        Statement s =
            db().prepare(QStringLiteral("SELECT ROWID, * FROM %1 ORDER BY ROWID").arg(table));
        while (s.next()) {
            // Each value ends with '|', so a NULL, which converts to empty text, still keeps its
            // column position.
            for (int c = 0; c < s.columnCount(); ++c)
                out += s.value(c).toString() + u'|';
            out += u'\n';
        }
    }
    return out;
}

} // namespace holdfolio::test
