// The valuation builds on large generated accounts (1k, 10k and 100k transactions by default;
// sizes may be given as arguments). Each figure is the median of several runs; the first run of
// each is reported apart where it differs in kind (marking every row for the first time).
#include "AccountGenerator.h"

#include "app/store/Accounts.h"
#include "app/valuation/AverageCost.h"
#include "app/valuation/Fifo.h"
#include "app/valuation/Holdings.h"
#include "app/valuation/RateOfReturn.h"
#include "common/DateText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace holdfolio;

namespace {

QTextStream out(stdout);

double timeMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(timeMs(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString sizeName(int n) {
    return n % 1000 == 0 ? QStringLiteral("%1k").arg(n / 1000) : QString::number(n);
}

void report(const QString& name, int n, double value, const char* unit = "ms") {
    out << name << '_' << sizeName(n) << ": " << QString::number(value, 'f', 2) << ' ' << unit
        << '\n';
    out.flush();
}

// The rollup as the holdings statement reads, word for word, grouped by every card column:
// for comparison with the one-scan form the rebuild uses.
void literalRollup(Database& db) {
    Statement s = db.prepare(QStringLiteral(
        "SELECT invest.SECURITY, info.SYMBOL, info.XTYPE, info.CURR_PRICE, invest.L_S,"
        " info.HIGHPRICE, info.LOWPRICE, info.VOLUME, info.CHANGE1, info.QUOTE_DATE, info.BID,"
        " info.ASK, (Sum(invest.SHARES_SQL) + Sum(invest.NEWSHARES)) AS TOTSHARES,"
        " Sum(NETD) AS NET FROM invest, info WHERE invest.SECURITY = info.SECURITY AND"
        " invest.CATAGORY <> 'Info' GROUP BY invest.SECURITY, info.SYMBOL, info.XTYPE,"
        " info.CURR_PRICE, invest.L_S, info.HIGHPRICE, info.LOWPRICE, info.VOLUME, info.CHANGE1,"
        " info.QUOTE_DATE, info.BID, info.ASK HAVING (Sum(invest.SHARES_SQL) +"
        " Sum(invest.NEWSHARES)) > 0 ORDER BY invest.SECURITY, invest.L_S"));
    while (s.next()) {
    }
}

void benchSize(const QString& root, int n) {
    bench::GeneratedAccount account;
    report(QStringLiteral("generate"), n, timeMs([&] {
               account = bench::generateAccount(root, QStringLiteral("Bench %1").arg(n),
                                                {.transactions = n});
           }));
    std::unique_ptr<Database> db = connectAccount(account.path);
    // $BENCH_VALUATION_CACHE_KIB sizes the engine's page cache, to show what caching buys.
    if (const int kib = qEnvironmentVariableIntValue("BENCH_VALUATION_CACHE_KIB"))
        db->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
    const int runs = n >= 100000 ? 5 : 9;

    TotalsState shown;
    computeCashBalance(*db, shown); // the Activity page shows the cash before any rebuild
    rebuildHoldings(*db, shown);    // warms the file cache

    report(QStringLiteral("rollup_query"), n, medianMs(runs, [&] { readRollup(*db); }));
    report(QStringLiteral("rollup_query_literal"), n, medianMs(runs, [&] { literalRollup(*db); }));
    report(QStringLiteral("rebuild_holdings"), n,
           medianMs(runs, [&] { rebuildHoldings(*db, shown); }));
    report(QStringLiteral("rebuild_holdings_cash_not_shown"), n,
           medianMs(runs, [&] { rebuildHoldings(*db); }));
    // What the Activity page runs after a posted transaction or a change of view.
    report(QStringLiteral("cash_balance_and_account_value"), n,
           medianMs(runs, [&] { refreshAccountTotals(*db, shown); }));
    TotalsState firmView;
    firmView.filter = {true, QStringLiteral("Beta Securities")};
    report(QStringLiteral("cash_balance_and_account_value_one_firm"), n,
           medianMs(runs, [&] { refreshAccountTotals(*db, firmView); }));
    // The two figures asked for apart, as a deleted transaction or a price change does.
    report(QStringLiteral("cash_balance_then_account_value_apart"), n, medianMs(runs, [&] {
               computeCashBalance(*db, shown);
               refreshAccountValue(*db, shown.filter);
           }));
    const CurrentRow row{
        account.busiestSecurity, QStringLiteral("L"), QStringLiteral("Buy"), {}, {}};
    report(QStringLiteral("position_summary"), n,
           medianMs(31, [&] { showPositionSummary(*db, row); }));

    report(QStringLiteral("fifo_build"), n, medianMs(runs, [&] { buildFifoReport(*db); }));

    const QDateTime now = nowToSecond();
    rebuildHoldings(*db, shown);
    report(QStringLiteral("ror_build_first"), n, timeMs([&] { buildRateOfReturn(*db, now); }));
    report(QStringLiteral("ror_build"), n, medianMs(runs, [&] { buildRateOfReturn(*db, now); }));

    const QList<qint64> busiest = rowsOfSecurity(*db, account.busiestSecurity);
    report(QStringLiteral("average_cost_busiest_security_rows"), n, double(busiest.size()), "rows");
    report(QStringLiteral("average_cost_busiest_security"), n,
           medianMs(runs, [&] { recalculateAverageCostBasis(*db, busiest); }));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString& a : app.arguments().mid(1))
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};
    // $BENCH_VALUATION_HOME keeps the generated accounts for a look afterwards.
    QTemporaryDir temp;
    const QString kept = qEnvironmentVariable("BENCH_VALUATION_HOME");
    for (int n : sizes)
        benchSize(kept.isEmpty() ? temp.path() : kept, n);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "peak_memory: " << QString::number(double(usage.ru_maxrss) / 1024.0, 'f', 1) << " MiB\n";
    return 0;
}
