// `chart NAME KIND -o FILE.png`: an allocation chart drawn to a picture, with the holdings
// rebuilt first as the Graphs page does.
#include "cli/ReportCommands.h"

#include "app/reports/ChartData.h"
#include "app/reports/print/AllocationChart.h"
#include "app/valuation/Holdings.h"

#include <QApplication>

namespace holdfolio::cli {
namespace {

// Big enough for the labels of twenty bars.
constexpr QSize kPictureSize(900, 650);

// One line per kind, numbered 0 to kChartKinds - 1 with its name. It is shared by the help text
// and the unknown-kind error.
QString kindList() {
    QString text;
    for (int k = 0; k < reports::kChartKinds; ++k)
        text += QStringLiteral("    %1  %2\n").arg(k).arg(reports::chartKindName(k));
    return text;
}

} // namespace

QString chartDetails() {
    return QStringLiteral("  KIND: a number or a name (any case, e.g. firm-assets):\n") +
           kindList();
}

// Looks only at whether the first argument is exactly "chart"; runChartCommand refuses to draw
// without a QApplication.
bool chartNeedsWidgets(const QStringList& args) {
    return !args.isEmpty() && args.first() == u"chart";
}

int runChartCommand(const Context& ctx, QStringList args) {
    // If both are given, -o wins and --output stays in args, so expectPlain then rejects it as an
    // unknown option.
    std::optional<QString> output = takeOption(args, QStringLiteral("-o"));
    if (!output)
        output = takeOption(args, QStringLiteral("--output"));
    // A wrong argument count is reported before a missing output file.
    expectPlain(args, 2);
    if (!output)
        throw UsageError{QStringLiteral("-o FILE.png is required")};
    const int kind = reports::chartKindFromText(args.at(1));
    // A negative kind means the text matched no kind by number or name.
    if (kind < 0)
        throw UsageError{QStringLiteral("unknown chart kind ") + args.at(1) + u'\n' + kindList()};
    // Checked before the account is opened, so nothing is rebuilt when no picture can be drawn.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ctx.err << "Drawing a chart needs the program started with a widget application object\n";
        return kStorage;
    }
    reports::ChartData data;
    {
        std::unique_ptr<Database> db = openAccount(ctx, args.at(0));
        valuation::rebuildHoldings(*db);
        data = reports::chartData(*db, kind);
    }
    // An empty chart only adds a note; the picture is still saved.
    if (data.empty())
        ctx.err << reports::kChartNoData << '\n';
    if (!reports::saveChartPicture(data, *output, kPictureSize)) {
        ctx.err << "Could not write the picture " << *output << '\n';
        return kStorage;
    }
    return kDone;
}

} // namespace holdfolio::cli
