// The Activity list on a large generated account (100k transactions by default; a size may be
// given as argument): the page show (column layout, list and figures), a sort change and a filter change, each
// with the first screen of rows formatted, as the grid asks for them; then the last row, and
// the peak memory. Each figure is the median of several runs.
#include "AccountGenerator.h"

#include "app/session/ActivityListModel.h"
#include "app/session/ActivityListState.h"
#include "app/session/ColumnLayouts.h"
#include "app/store/Accounts.h"
#include "app/valuation/Holdings.h"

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

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* name, double value, const char* unit = "ms") {
    out << name << ": " << QString::number(value, 'f', 2) << ' ' << unit << '\n';
    out.flush();
}

// What the grid formats when it shows rows [first, first + 40).
void paintScreen(const ActivityListModel& model, int first) {
    const int last = std::min(model.rowCount(), first + 40);
    for (int r = first; r < last; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            model.index(r, c).data();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir home;
    const bench::GeneratedAccount generated =
        bench::generateAccount(home.path(), QStringLiteral("Bench"), {.transactions = n});
    auto db = connectAccount(generated.path);

    ActivityListState state;
    ActivityListModel model;
    valuation::TotalsState totals;
    GridLayout layout(LayoutGrid::Transactions);
    const auto show = [&] {
        state.showStep();
        model.setColumns(layout.show(db.get(), model.columns()).columns);
        model.reload(db.get(), state.listStatement());
        totals.filter = state.firmFilter();
        valuation::refreshAccountTotals(*db, totals);
        paintScreen(model, 0);
    };
    out << "rows: " << n << '\n';
    report("page_show", medianMs(5, show));
    bool ascending = true;
    report("sort_change", medianMs(5, [&] {
               state.titleClicked(ascending ? "SHARES" : "NET", "x");
               ascending = !ascending;
               model.reload(db.get(), state.listStatement());
               paintScreen(model, 0);
           }));
    bool security = true;
    report("filter_change", medianMs(5, [&] {
               if (security)
                   state.choosePick(generated.busiestSecurity);
               else
                   state.setAll(true);
               security = !security;
               model.reload(db.get(), state.listStatement());
               totals.filter = state.firmFilter();
               valuation::refreshAccountTotals(*db, totals);
               paintScreen(model, 0);
           }));
    show();
    const int before = model.rowsRead();
    paintScreen(model, model.rowCount() - 40);
    out << "rows_read_for_last_screen: " << model.rowsRead() - before << " of " << model.rowCount()
        << '\n';
    report("scroll_to_last_row", medianMs(5, [&] { paintScreen(model, model.rowCount() - 40); }));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    report("peak_memory", double(usage.ru_maxrss) / 1024.0, "MiB");
    return 0;
}
