/*
 * Writes an account's transactions in a date range to a spreadsheet or to a new database file.
 * Options are first taken out of the argument list, and each problem is kept in one string instead
 * of being thrown. Exactly one of --xlsx and --database must be given, and only the account name
 * may remain. Rows are read, the account is closed, and only then is the chosen file written and
 * the count printed.
 */
#include "cli/ReportCommands.h"

#include "app/reports/Export.h"
#include "app/reports/ReportQuery.h"

namespace holdfolio::cli {
namespace {

using namespace holdfolio::reports;

constexpr const char* kExportUsage =
    "usage: holdfolio-cli export NAME (--xlsx FILE | --database FILE) [--from YYYY-MM-DD]\n"
    "           [--to YYYY-MM-DD]\n";

// Takes the first "name VALUE" out of args. A trailing name with no value, or a second occurrence
// still in args, writes into problem. In the second case the first value is still returned. Each
// call overwrites problem, so a later option's problem replaces an earlier one.
std::optional<QString> takeValue(QStringList& args, const QString& name, QString& problem) {
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= args.size()) {
        problem = name + QStringLiteral(" needs a value");
        return std::nullopt;
    }
    QString v = args.at(i + 1);
    args.remove(i, 2);
    if (args.contains(name))
        problem = name + QStringLiteral(" given twice");
    return v;
}

} // namespace

int runExportCommand(const Context& ctx, QStringList args) {
    QString problem;
    const std::optional<QString> xlsx = takeValue(args, QStringLiteral("--xlsx"), problem);
    const std::optional<QString> database = takeValue(args, QStringLiteral("--database"), problem);
    const std::optional<QString> from = takeValue(args, QStringLiteral("--from"), problem);
    const std::optional<QString> to = takeValue(args, QStringLiteral("--to"), problem);
    // Without --from the range starts at 1900-01-01; without --to it ends today.
    const QDate start = from ? QDate::fromString(*from, Qt::ISODate) : QDate(1900, 1, 1);
    const QDate stop = to ? QDate::fromString(*to, Qt::ISODate) : QDate::currentDate();
    // Only a given date can be invalid, because the defaults are always valid. So a valid start
    // points to --to as the bad text, and an invalid start points to --from.
    if (problem.isEmpty() && (!start.isValid() || !stop.isValid()))
        problem = QStringLiteral("not a date (YYYY-MM-DD): ") + (start.isValid() ? *to : *from);
    if (problem.isEmpty() && bool(xlsx) == bool(database))
        problem = QStringLiteral("give one of --xlsx FILE and --database FILE");
    if (problem.isEmpty() && (args.size() != 1 || args.at(0).startsWith(u'-')))
        problem = QStringLiteral("wrong arguments");
    if (!problem.isEmpty()) {
        ctx.err << "holdfolio-cli: " << problem << '\n' << kExportUsage;
        return kUsage;
    }
    // A reversed range is a refusal (1), not a usage error (2).
    if (start > stop) {
        ctx.err << kMsgStartAfterStop << '\n';
        return kRefused;
    }
    try {
        std::unique_ptr<Database> db = openAccount(ctx, args.at(0));
        const std::vector<ExportRow> rows = readExportRows(*db, start, stop);
        // The account is closed before the output file is written, once its rows are in memory.
        db.reset();
        if (xlsx)
            writeSpreadsheet(*xlsx, rows);
        else
            writeDatabaseFile(*database, rows);
        ctx.out << "Records Exported: " << rows.size() << '\n';
        ctx.out.flush();
    } catch (const StoreError& e) {
        ctx.err << e.text() << '\n';
        return kStorage;
    }
    // A failed write to standard output turns the result into 3 even after the count was printed.
    return ctx.out.status() == QTextStream::Ok ? kDone : kStorage;
}

} // namespace holdfolio::cli
