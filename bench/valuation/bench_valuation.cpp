// The valuation builds on large generated accounts (1k, 10k and 100k transactions by default;
// sizes may be given as arguments). Each figure is the median of several runs; the first run of
// each is reported apart where it differs in kind (marking every row for the first time).
// The cli_ figures time holdfolio-cli rebuild as whole processes (start-up, the build and the
// printed table included): wall and processor time, and the largest resident size. By default
// an account of 1M transactions is also generated for the whole-process FIFO figures alone.
#include "AccountGenerator.h"

#include "app/store/Accounts.h"
#include "app/valuation/AverageCost.h"
#include "app/valuation/Fifo.h"
#include "app/valuation/Holdings.h"
#include "app/valuation/RateOfReturn.h"
#include "common/DateText.h"
#include "common/Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace holdfolio;
using namespace holdfolio::valuation;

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
    times.reserve(size_t(runs));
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

// One finished run of a program: what the system counted for it.
struct ProcessRun {
    double wallMs = 0, cpuMs = 0, peakMiB = 0;
};

// Starts holdfolio-cli, output thrown away, from a small process forked before the benchmark
// grows: the system counts a child's peak resident size from the memory of the process that
// starts it, so a child of the benchmark itself would report the benchmark's size.
class Launcher {
public:
    Launcher() {
        if (pipe(requests_) != 0 || pipe(replies_) != 0)
            qFatal("no pipe for the launcher");
        pid_ = fork();
        if (pid_ == 0) {
            close(requests_[1]);
            close(replies_[0]);
            serve(requests_[0], replies_[1]);
            _exit(0);
        }
        close(requests_[0]);
        close(replies_[1]);
    }
    ~Launcher() {
        close(requests_[1]); // the launcher ends at the end of its requests
        waitpid(pid_, nullptr, 0);
        close(replies_[0]);
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // A failed run stops the benchmark.
    ProcessRun run(const QStringList& args) {
        QByteArray request;
        for (const QString& a : args)
            request += a.toUtf8() + '\0';
        const quint32 size = quint32(request.size());
        Reply reply{};
        if (!writeAll(requests_[1], &size, sizeof size) ||
            !writeAll(requests_[1], request.constData(), size) ||
            !readAll(replies_[0], &reply, sizeof reply) || !reply.succeeded)
            qFatal("holdfolio-cli %s failed", qPrintable(args.join(u' ')));
        const auto ms = [](const timeval& v) {
            return double(v.tv_sec) * 1e3 + double(v.tv_usec) / 1e3;
        };
        return {double(reply.wallNs) / 1e6, ms(reply.usage.ru_utime) + ms(reply.usage.ru_stime),
                double(reply.usage.ru_maxrss) / 1024.0};
    }

private:
    struct Reply {
        bool succeeded;
        qint64 wallNs;
        rusage usage;
    };

    static bool writeAll(int fd, const void* data, size_t size) {
        const auto* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = write(fd, p, size);
            if (n <= 0)
                return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    }
    static bool readAll(int fd, void* data, size_t size) {
        auto* p = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t n = read(fd, p, size);
            if (n <= 0)
                return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    }

    static void serve(int requests, int replies) {
        quint32 size = 0;
        while (readAll(requests, &size, sizeof size)) {
            std::vector<char> request(size);
            if (!readAll(requests, request.data(), size))
                return;
            std::vector<char*> argv{const_cast<char*>(HOLDFOLIO_CLI_PATH)};
            for (size_t at = 0; at < request.size(); at += std::strlen(&request[at]) + 1)
                argv.push_back(&request[at]);
            argv.push_back(nullptr);
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            timespec start{}, end{};
            clock_gettime(CLOCK_MONOTONIC, &start);
            pid_t pid = 0;
            int status = 0;
            Reply reply{};
            reply.succeeded =
                posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0 &&
                wait4(pid, &status, 0, &reply.usage) == pid && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0;
            clock_gettime(CLOCK_MONOTONIC, &end);
            posix_spawn_file_actions_destroy(&files);
            reply.wallNs =
                qint64(end.tv_sec - start.tv_sec) * 1000000000 + (end.tv_nsec - start.tv_nsec);
            if (!writeAll(replies, &reply, sizeof reply))
                return;
        }
    }

    int requests_[2] = {-1, -1}, replies_[2] = {-1, -1};
    pid_t pid_ = 0;
};

Launcher* launcher = nullptr;

// Medians of wall and processor time, and the largest peak, over several runs after one that
// warms the file cache.
void reportCli(const QString& name, int n, int runs, const QStringList& args) {
    std::vector<double> wall, cpu;
    double peak = 0;
    for (int i = 0; i <= runs; ++i) {
        const ProcessRun run = launcher->run(args);
        if (i == 0)
            continue;
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
        peak = std::max(peak, run.peakMiB);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    report(name, n, wall[wall.size() / 2]);
    report(name + QStringLiteral("_cpu"), n, cpu[cpu.size() / 2]);
    report(name + QStringLiteral("_peak_memory"), n, peak, "MiB");
}

void benchCliFifo(const QString& home, const QString& account, int n) {
    reportCli(QStringLiteral("cli_rebuild_fifo"), n, n >= 1000000 ? 3 : 5,
              {QStringLiteral("--home"), home, QStringLiteral("rebuild"), account,
               QStringLiteral("fifo")});
}

void benchSize(const QString& home, int n) {
    const QString account = QStringLiteral("Bench %1").arg(n);
    bench::GeneratedAccount generated;
    report(QStringLiteral("generate"), n, timeMs([&] {
               generated = bench::generateAccount(accountsRoot(home), account, {.transactions = n});
           }));
    std::unique_ptr<Database> db = connectAccount(generated.path);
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
        generated.busiestSecurity, QStringLiteral("L"), QStringLiteral("Buy"), {}, {}};
    report(QStringLiteral("position_summary"), n,
           medianMs(31, [&] { showPositionSummary(*db, row); }));

    report(QStringLiteral("fifo_build"), n, medianMs(runs, [&] { buildFifoReport(*db); }));

    const QDateTime now = nowToSecond();
    rebuildHoldings(*db, shown);
    report(QStringLiteral("ror_build_first"), n, timeMs([&] { buildRateOfReturn(*db, now); }));
    report(QStringLiteral("ror_build"), n, medianMs(runs, [&] { buildRateOfReturn(*db, now); }));

    const QList<qint64> busiest = rowsOfSecurity(*db, generated.busiestSecurity);
    report(QStringLiteral("average_cost_busiest_security_rows"), n, double(busiest.size()), "rows");
    report(QStringLiteral("average_cost_busiest_security"), n,
           medianMs(runs, [&] { recalculateAverageCostBasis(*db, busiest); }));

    db.reset(); // the account opens for one program at a time
    reportCli(QStringLiteral("cli_rebuild_holdings"), n, runs,
              {QStringLiteral("--home"), home, QStringLiteral("rebuild"), account,
               QStringLiteral("holdings")});
    benchCliFifo(home, account, n);
}

// Only the whole-process FIFO figures, for a size too large to time every build at.
void benchCliFifoOnly(const QString& home, int n) {
    const QString account = QStringLiteral("Bench %1").arg(n);
    bench::GeneratedAccount generated;
    report(QStringLiteral("generate"), n, timeMs([&] {
               generated = bench::generateAccount(accountsRoot(home), account, {.transactions = n});
           }));
    benchCliFifo(home, account, n);
}

} // namespace

int main(int argc, char** argv) {
    Launcher cli; // first, while the process is small
    launcher = &cli;
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString& a : app.arguments().mid(1))
        sizes << a.toInt();
    const bool defaults = sizes.isEmpty();
    if (defaults)
        sizes = {1000, 10000, 100000};
    // $BENCH_VALUATION_HOME is a data folder that keeps the generated accounts for a look
    // afterwards (holdfolio-cli --home).
    QTemporaryDir temp;
    const QString kept = qEnvironmentVariable("BENCH_VALUATION_HOME");
    const QString home = kept.isEmpty() ? temp.path() : kept;
    for (int n : sizes)
        benchSize(home, n);
    if (defaults)
        benchCliFifoOnly(home, 1000000);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "peak_memory: " << QString::number(double(usage.ru_maxrss) / 1024.0, 'f', 1) << " MiB\n";
    return 0;
}
