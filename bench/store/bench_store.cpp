// What opening an account costs on large generated accounts (1k, 10k and 100k transactions by
// default; sizes may be given as arguments): the open itself, the engine's quick check, the
// comparison of every index with its table, the whole open as the programs do it, and the full
// integrity check of `holdfolio-cli check`. Each figure is the median of several runs, in
// wall-clock and in CPU time (the second stays meaningful on a busy machine).
#include "AccountGenerator.h"

#include "app/store/Accounts.h"
#include "app/store/Integrity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

using namespace holdfolio;

namespace {

QTextStream out(stdout);

struct Times {
    double wall;
    double cpu;
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Times medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const double cpuStart = cpuMs();
        t.start();
        work();
        walls.push_back(double(t.nsecsElapsed()) / 1e6);
        cpus.push_back(cpuMs() - cpuStart);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

QString sizeName(int n) {
    return n % 1000 == 0 ? QStringLiteral("%1k").arg(n / 1000) : QString::number(n);
}

void report(const char* name, int n, double value, const char* unit) {
    out << name << '_' << sizeName(n) << ": " << QString::number(value, 'f', 2) << ' ' << unit
        << '\n';
    out.flush();
}

void report(const char* name, int n, Times times) {
    report(name, n, times.wall, "ms");
    out << name << "_cpu_" << sizeName(n) << ": " << QString::number(times.cpu, 'f', 2) << " ms\n";
    out.flush();
}

void benchSize(const QString& root, int n) {
    const bench::GeneratedAccount account =
        bench::generateAccount(root, QStringLiteral("Bench %1").arg(n), {.transactions = n});
    const QString file = accountDatabasePath(account.path);
    report("file_size", n, double(QFileInfo(file).size()) / 1024.0 / 1024.0, "MiB");
    const int runs = n >= 100000 ? 7 : 15;
    report("open_unchecked", n,
           medianMs(runs, [&] { Database::open(file, Database::OpenMode::Existing); }));
    report("quick_check", n, medianMs(runs, [&] {
               auto db = Database::open(file, Database::OpenMode::Existing);
               db->exec(QStringLiteral("PRAGMA quick_check"));
           }));
    report("quick_check_and_index_match", n, medianMs(runs, [&] {
               auto db = Database::open(file, Database::OpenMode::Existing);
               quickCheckProblems(*db);
           }));
    report("connect_account", n, medianMs(runs, [&] { connectAccount(account.path); }));
    report("integrity_check", n, medianMs(runs, [&] {
               auto db = Database::open(file, Database::OpenMode::Existing);
               integrityProblems(*db);
           }));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString& a : app.arguments().mid(1))
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};
    QTemporaryDir home;
    for (int n : sizes)
        benchSize(home.path(), n);
    return 0;
}
