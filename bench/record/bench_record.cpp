// Recording on a large account: one entry with its after-store steps on an account of 100,000
// transactions, and `holdfolio-cli import` of the same 100,000 transactions as a CSV file, end
// to end, with its peak memory. Prints "name: value unit" lines.
#include "AccountGenerator.h"
#include "app/ledger/TypedEntry.h"
#include "app/store/Accounts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

using namespace holdfolio;

// Passed to posix_spawn so the command line program runs with this process's environment.
extern char** environ;

namespace {

QTextStream out(stdout);

// Writes one "name: value unit" line with two decimals, so print("import_rows", 100000, "rows")
// gives "import_rows: 100000.00 rows"; Qt::endl flushes each line, so lines already printed stay
// visible if a later qFatal ends the run.
void print(const char* name, double value, const char* unit) {
    out << name << ": " << QString::number(value, 'f', 2) << ' ' << unit << Qt::endl;
}

// Quotes a field only when it holds a comma or a double quote, doubling each inner quote: a,"b
// becomes "a,""b".
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// The account's transactions as an import file, in the order they were entered.
int writeImportFile(Database& db, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QTextStream csv(&file);
    csv << "kind,date,security,symbol,shares,price,commission,amount,ratio,firm\n";
    // Skips 'Info' rows and keeps the first ten characters of XDATE. The LEFT JOIN keeps rows
    // whose security has no info row, leaving the symbol empty. Ties on the date fall back to
    // entry time and then ROWID, so rows of the same day keep the order they were entered in.
    Statement s = db.prepare(QStringLiteral(
        "SELECT t.CATAGORY, substr(t.XDATE, 1, 10), t.SECURITY, i.SYMBOL, t.SHARES, t.PRICE,"
        " t.COMMISSION, t.CASHDIV, t.FIRM FROM invest t LEFT JOIN info i ON i.SECURITY ="
        " t.SECURITY WHERE t.CATAGORY <> 'Info' ORDER BY t.XDATE, t.REC_TIME, t.ROWID"));
    // Stored category to import kind; a category not listed here gives an empty kind through
    // value(). Splits are not listed because their category carries the ratio.
    static const QHash<QString, QString> kinds = {
        {"Buy", "buy"},
        {"Sell", "sell"},
        {"Short", "short"},
        {"Cover", "cover"},
        {"Re-Div", "reinvest"},
        {"Cash-Div", "dividend"},
        {"PdInShares", "paid-in"},
        {"Interest", "interest"},
        {"Deposit", "deposit"},
        {"Withdrawal", "withdrawal"},
        {"Margin Int", "margin-interest"},
        {"Fees", "fee"},
        {"Cash Adj", "cash-adj"},
    };
    int rows = 0;
    while (s.next()) {
        const QString category = s.text(0).trimmed();
        const bool split = category.startsWith(u"Split");
        // Cash rows name no security, so their security field is written empty.
        const bool cash = s.text(2) == u"Cash Trans";
        const auto number = [&](int c) {
            // NULL gives an empty field; any other value is printed with up to 15 significant
            // digits in 'g' form, so 10 prints as "10" and 20.25 as "20.25".
            return s.isNull(c) ? QString() : QString::number(s.number(c), 'g', 15);
        };
        // Fields follow the header order. For a split, shares is left empty and the ratio column
        // gets the category text after "Split ", so "Split 3/2" gives "3/2". The amount column is
        // taken from CASHDIV.
        QStringList f{split ? QStringLiteral("split") : kinds.value(category),
                      s.text(1),
                      cash ? QString() : csvField(s.text(2)),
                      s.text(3),
                      split ? QString() : number(4),
                      number(5)};
        f << number(6) << number(7) << (split ? category.mid(6) : QString()) << csvField(s.text(8));
        csv << f.join(u',') << '\n';
        ++rows;
    }
    return rows;
}

// Stays at status -1 with zero times when the spawn fails, which main treats as a failed import.
struct ChildRun {
    int status = -1;
    double wallMs = 0, cpuMs = 0, peakMiB = 0;
};

// Seconds and microseconds to milliseconds: 2 s and 500000 µs give 2500 ms.
double ms(const timeval& v) {
    return double(v.tv_sec) * 1e3 + double(v.tv_usec) / 1e3;
}

// This thread's processor time: what a loaded machine does not add to.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// bytes owns the argument strings and argv points into them, so bytes must not change after argv
// is built and must outlive the spawn. argv[0] is the program path and the list ends with nullptr.
ChildRun runCli(const QStringList& args) {
    std::vector<QByteArray> bytes{QByteArray(HOLDFOLIO_CLI_PATH)};
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(bytes.size() + 1);
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    rusage usage{};
    // Blocks until the child exits, collecting its exit status and its own resource usage.
    // ru_maxrss is read as kilobytes, as on Linux, so dividing by 1024 gives MiB.
    wait4(pid, &run.status, 0, &usage);
    // The timer started before the spawn, so wall time includes creating the process.
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Everything lives under this temporary directory, which is removed when main returns; the
    // same path is handed to the command line program as --home.
    QTemporaryDir home;
    const QString root = home.filePath(QStringLiteral("Holdfolio Portfolio"));
    QDir().mkpath(root);
    bench::AccountShape shape;
    shape.transactions = 100000;
    const bench::GeneratedAccount account = bench::generateAccount(root, "large", shape);

    // One entry at a time, as the entry form stores it, each after the account's last date.
    {
        auto db = connectAccount(account.path);
        // As an account the program has opened: holdings built, symbols copied.
        valuation::rebuildHoldings(*db);
        copySymbolsToTransactions(*db);
        // Created once, outside the loop, so each recordTypedEntry call carries on from the state
        // the previous call left.
        valuation::TotalsState totals;
        std::vector<double> wall, cpu;
        // 21 entries, an odd count, so index 10 of the sorted times is a true median. Buys and
        // sells alternate on the busiest security, one day apart, all recorded at noon on
        // 2025-06-01.
        for (int i = 0; i < 21; ++i) {
            ledger::TypedEntry t;
            t.kind = i % 2 == 0 ? QStringLiteral("buy") : QStringLiteral("sell");
            t.security = account.busiestSecurity;
            t.date = QDate(2025, 6, 1).addDays(i).toString(Qt::ISODate);
            t.shares = QStringLiteral("10");
            // Given as text, the way the entry form receives it.
            t.price = QStringLiteral("20 1/4");
            t.commission = QStringLiteral("9.99");
            t.firm = QStringLiteral("Alpha Brokerage");
            QElapsedTimer timer;
            timer.start();
            // Thread CPU time, so load from other processes does not inflate this figure.
            const double cpuStart = threadCpuMs();
            const auto r = ledger::recordTypedEntry(*db, t, totals,
                                                    QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
            wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpu.push_back(threadCpuMs() - cpuStart);
            // A refused entry ends the run, printing its first message, or an empty one if there
            // is none.
            if (!r.stored())
                qFatal("entry refused: %s", qPrintable(r.messages.value(0).text));
        }
        // The first entry goes over every transaction for the totals; the later ones take up
        // where the one before stopped.
        print("record_entry_100k_first", wall.front(), "ms");
        // Wall and CPU lists are sorted separately, so their medians may come from different
        // entries.
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        print("record_entry_100k_median", wall[wall.size() / 2], "ms");
        print("record_entry_100k_max", wall.back(), "ms");
        print("record_entry_100k_cpu_median", cpu[cpu.size() / 2], "ms");
    }

    // The same transactions imported into an empty account by the command line program.
    const QString csv = home.filePath(QStringLiteral("large.csv"));
    int rows = 0;
    {
        // The connection closes at the end of this block, before the child process runs.
        auto db = connectAccount(account.path);
        rows = writeImportFile(*db, csv);
    }
    // A second, empty account under the same root, which the command line program finds by name.
    createAccount(root, {QStringLiteral("imported")});
    const ChildRun run = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("import"),
                                 QStringLiteral("imported"), csv});
    // An abnormal or non-zero exit ends the run before any import figure is printed.
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
        qFatal("import failed");
    print("import_rows", rows, "rows");
    print("import_100k_wall", run.wallMs / 1000, "s");
    print("import_100k_cpu", run.cpuMs / 1000, "s");
    print("import_100k_peak_memory", run.peakMiB, "MiB");
    return 0;
}
