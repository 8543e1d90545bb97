/*
 * Produces one report from the catalogue for an account, as text, HTML, CSV or PDF, to standard
 * output or to a file. All argument parsing happens in one try block, where any problem throws the
 * local Usage and ends with exit 2 and the report usage. requestProblem may then refuse the
 * request with 1. The account is opened only after these checks and closed once the report is
 * prepared, and the report is written from memory. reportNeedsGui lets the caller see from the raw
 * command line that PDF output needs a graphical application object, which runReportCommand checks
 * again.
 */
#include "cli/ReportCommands.h"

#include "app/reports/ReportBuilder.h"
#include "app/reports/ReportWriters.h"
#include "app/reports/print/ReportPrint.h"
#include "common/DateText.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace holdfolio::cli {
namespace {

using namespace holdfolio::reports;

constexpr const char* kReportUsage =
    "usage: holdfolio-cli report NAME KEY [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--security S]...\n"
    "           --format txt|html|csv|pdf [-o FILE]\n"
    "  KEY: quote buyhist sellhist fifo info type cash transhist firmhist xror (or ror) raw\n";

// A local error type, kept apart from UsageError so that it is caught here and printed with the
// report's own usage text.
struct Usage {
    QString text;
};

// Every value of a repeatable option, taken out of args.
QStringList takeAll(QStringList& args, const QString& name) {
    QStringList values;
    for (qsizetype i = args.indexOf(name); i >= 0; i = args.indexOf(name)) {
        if (i + 1 >= args.size())
            throw Usage{name + QStringLiteral(" needs a value")};
        values << args.at(i + 1);
        args.remove(i, 2);
    }
    return values;
}

// Two or more occurrences throw Usage; none gives nullopt.
std::optional<QString> takeOne(QStringList& args, const QString& name) {
    const QStringList values = takeAll(args, name);
    if (values.size() > 1)
        throw Usage{name + QStringLiteral(" given twice")};
    return values.isEmpty() ? std::nullopt : std::optional(values.first());
}

std::optional<QDate> takeDate(QStringList& args, const QString& name) {
    const std::optional<QString> text = takeOne(args, name);
    if (!text)
        return std::nullopt;
    const QDate d = QDate::fromString(*text, Qt::ISODate);
    if (!d.isValid())
        throw Usage{QStringLiteral("not a date (YYYY-MM-DD): ") + *text};
    return d;
}

// An empty text prints only the usage block.
int usage(const Context& ctx, const Usage& u, const char* text) {
    if (!u.text.isEmpty())
        ctx.err << "holdfolio-cli: " << u.text << '\n';
    ctx.err << text;
    return kUsage;
}

} // namespace

// Reads the whole raw command line, with "report" first, and only the first --format. Example:
// "report acct fifo --format pdf" gives true, while "--format" as the last word gives false.
bool reportNeedsGui(const QStringList& args) {
    const qsizetype format = args.indexOf(QStringLiteral("--format"));
    return !args.isEmpty() && args.first() == u"report" && format >= 0 &&
           format + 1 < args.size() && reportFormat(args.at(format + 1)) == ReportFormat::Pdf;
}

int runReportCommand(const Context& ctx, QStringList args) {
    ReportRequest request;
    ReportFormat format = ReportFormat::Text;
    std::optional<QString> output;
    try {
        const std::optional<QDate> from = takeDate(args, QStringLiteral("--from"));
        const std::optional<QDate> to = takeDate(args, QStringLiteral("--to"));
        request.securities = takeAll(args, QStringLiteral("--security"));
        const std::optional<QString> formatName = takeOne(args, QStringLiteral("--format"));
        output = takeOne(args, QStringLiteral("-o"));
        expectPlain(args, 2);
        if (!formatName)
            throw Usage{QStringLiteral("--format is required")};
        const std::optional<ReportFormat> f = reportFormat(*formatName);
        if (!f)
            throw Usage{QStringLiteral("unknown format ") + *formatName};
        format = *f;
        if (format == ReportFormat::Pdf && !output)
            throw Usage{QStringLiteral("PDF output needs -o FILE")};
        // "ror" in any case becomes XROR; any other key is uppercased, so "fifo" looks up "FIFO".
        request.key = args.at(1).compare(u"ror", Qt::CaseInsensitive) == 0 ? QStringLiteral("XROR")
                                                                           : args.at(1).toUpper();
        const ReportDefinition* report = findReport(request.key);
        if (!report)
            throw Usage{QString::fromLatin1(kMsgUnknownReport).arg(args.at(1))};
        // Dates or securities make the request grouped, which the report definition must allow.
        const bool dated = from || to || !request.securities.isEmpty();
        if (dated && !report->groupingAllowed)
            throw Usage{QStringLiteral("the %1 report takes no dates or securities")
                            .arg(QLatin1StringView(report->key))};
        // Securities win over dates. For example, --from alone gives DateRange, and --security X
        // with --to gives SecuritiesInRange.
        request.grouping = !request.securities.isEmpty() ? Grouping::SecuritiesInRange
                           : dated                       ? Grouping::DateRange
                                                         : Grouping::AllDates;
        request.start = from.value_or(QDate(1900, 1, 1));
        request.stop = to.value_or(QDate::currentDate());
    } catch (const Usage& u) {
        return usage(ctx, u, kReportUsage);
    }
    if (const std::optional<QString> problem = requestProblem(request)) {
        ctx.err << *problem << '\n';
        return kRefused;
    }
    // The PDF path needs a QGuiApplication. Without one the command exits with 3 before the
    // account is opened.
    if (format == ReportFormat::Pdf &&
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        ctx.err << "PDF output needs the program started with a graphical application object\n";
        return kStorage;
    }
    try {
        std::unique_ptr<Database> db = openAccount(ctx, args.at(0));
        // The account name is passed as the report's label, and the account is closed once the
        // report is prepared.
        const Report report = prepareReport(*db, request, {args.at(0), nowToSecond(), {}});
        db.reset();
        // An empty report is noted on stderr but still written in the chosen format.
        if (report.rowCount() == 0)
            ctx.err << kMsgNothingToReport << '\n';
        if (format == ReportFormat::Pdf) {
            savePdf(PageLayout(report), *output);
        } else if (output) {
            saveReport(report, format, *output);
        } else {
            switch (format) {
            case ReportFormat::Text:
                writeText(report, ctx.out);
                break;
            case ReportFormat::Html:
                writeHtml(report, ctx.out);
                break;
            case ReportFormat::Csv:
                writeCsv(report, ctx.out);
                break;
            // Not reached; PDF was handled above.
            case ReportFormat::Pdf:
                break;
            }
            ctx.out.flush();
            if (ctx.out.status() != QTextStream::Ok) {
                ctx.err << "Could not write the report to standard output\n";
                return kStorage;
            }
        }
    } catch (const StoreError& e) {
        ctx.err << e.text() << '\n';
        return kStorage;
    }
    return kDone;
}

} // namespace holdfolio::cli
