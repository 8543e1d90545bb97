/*
 * Writes trade rows in the form the entry form stores them and fills the hand-worked sample
 * account. trade works out the signed and sale-only columns from the category, then hands the row
 * to the fixture's row() and returns what that gives. fillSampleAccount calls card, cash and trade
 * in date order.
 */
#include "ReportFixture.h"

namespace holdfolio::test {

qint64 trade(ValuationFixture& f, const QString& category, const QString& security,
             const QString& date, double shares, double price, double commission, double fees,
             double net, double basis, const QString& firm) {
    const bool sale = category == u"Sell" || category == u"Cover";
    const bool isShort = category == u"Short" || category == u"Cover";
    // Signs follow the cash flow. A Buy of net 1010 stores NETCASH −1010 and NETD 1010. A Sell of
    // 60 with net 710 and basis 628.80 stores SHARES_SQL −60, NETD −628.80 and NETCASH 710.
    RowValues v = {{"SECURITY", security},
                   {"XDATE", date + QStringLiteral(" 00:00:00")},
                   {"CATAGORY", category},
                   {"L_S", isShort ? "S" : "L"},
                   {"SHARES", shares},
                   {"SHARES_SQL", sale ? -shares : shares},
                   {"PRICE", price},
                   {"COMMISSION", commission},
                   {"FEES", fees},
                   {"NET", net},
                   {"NETD", sale ? -basis : net},
                   {"NETCASH", sale ? net : -net}};
    if (sale) {
        v.emplace_back("SELLBASIS", basis);
        // A Sell gains net − basis (710 − 628.80 = 81.20). A Cover gains when it costs less than
        // its basis, so its gain is basis − net.
        v.emplace_back("SELLGL", category == u"Sell" ? net - basis : basis - net);
    }
    // FIRM is left out of the row when no firm is given, rather than stored empty.
    if (!firm.isEmpty())
        v.emplace_back("FIRM", firm);
    return f.row(v);
}

void fillSampleAccount(ValuationFixture& f) {
    f.card(QStringLiteral("ACME"), 12);
    f.card(QStringLiteral("BETA"), 20);
    f.card(QStringLiteral("SHRT"), 8);
    f.cash(QStringLiteral("Deposit"), QStringLiteral("2003-01-02"), 10000);
    trade(f, "Buy", "ACME", "2003-01-10", 100, 10, 10, 0, 1010, 0, "Alpha");
    trade(f, "Buy", "BETA", "2003-02-01", 10, 20, 5, 0, 205, 0, "Beta");
    trade(f, "Buy", "ACME", "2003-03-01", 50, 11, 12, 2, 562, 0, "Alpha");
    f.cash(QStringLiteral("Cash-Div"), QStringLiteral("2003-04-01"), 15, QStringLiteral("BETA"));
    trade(f, "Short", "SHRT", "2003-05-01", 20, 10, 10, 0, 190, 0, "Alpha");
    trade(f, "Sell", "ACME", "2003-06-01", 60, 12, 10, 0, 710, 628.8, "Beta");
    f.cash(QStringLiteral("Interest"), QStringLiteral("2003-07-01"), 5);
    f.cash(QStringLiteral("Withdrawal"), QStringLiteral("2003-08-01"), -100);
}

} // namespace holdfolio::test
