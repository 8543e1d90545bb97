// Reports and export on a large generated account (100k transactions by default; another size
// may be given as the argument): Transaction History prepared with its page count and first
// page painted, saved as CSV and PDF, and every transaction exported to a spreadsheet.
#include "AccountGenerator.h"

#include "app/reports/Export.h"
#include "app/reports/ReportBuilder.h"
#include "app/reports/ReportWriters.h"
#include "app/reports/print/ReportPrint.h"
#include "app/store/Accounts.h"
#include "common/DateText.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <sys/resource.h>

using namespace holdfolio;
using namespace holdfolio::reports;

namespace {

QTextStream out(stdout);

// User plus system time of the whole process. Microsecond parts are summed before dividing, which
// is still exact: 900000 µs plus 200000 µs adds 1100 ms.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
}

void report(const QString& name, double value, const char* unit) {
    out << name << ": " << QString::number(value, 'f', 2) << ' ' << unit << '\n';
    // Flushed after each line, so results already printed are seen even if a later step fails.
    out.flush();
}

// Wall time of the work; its processor time is printed as "<name>_cpu" (the machine may be
// shared, and the processor time shows what the work itself costs).
double timeMs(const std::function<void()>& work, const QString& name = {}) {
    QElapsedTimer t;
    // Process CPU time is sampled before the timer starts. With an empty name nothing is printed
    // and only the wall time is returned.
    const double cpu = cpuMs();
    t.start();
    work();
    const double wall = double(t.nsecsElapsed()) / 1e6;
    if (!name.isEmpty()) {
        report(name, wall, "ms");
        report(name + QStringLiteral("_cpu"), cpuMs() - cpu, "ms");
    }
    return wall;
}

// Peak resident size of this process so far. It never goes down, so each later figure includes
// every earlier step. ru_maxrss is read as kilobytes.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to offscreen so the run needs no display; a value already set by the caller is
    // kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The optional argument is parsed with toInt, so text that is not a number gives 0
    // transactions.
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir temp;
    const bench::GeneratedAccount account =
        bench::generateAccount(temp.path(), QStringLiteral("Bench"), {.transactions = n});
    std::unique_ptr<Database> db = connectAccount(account.path);
    report(QStringLiteral("transactions"), account.transactions, "rows");
    report(QStringLiteral("peak_memory_after_generate"), peakMiB(), "MiB");

    Report history;
    std::unique_ptr<PageLayout> layout;
    QImage first;
    const ReportRequest request{QStringLiteral("TRANSHIST"), Grouping::AllDates, {}, {}, {}};
    const ReportContext context{QStringLiteral("Bench"), nowToSecond(), {}};
    const double prepared = timeMs([&] { history = prepareReport(*db, request, context); },
                                   QStringLiteral("transhist_prepare"));
    // The layout is built from the prepared report and kept for both the first page and the PDF,
    // so it must be made before either.
    const double paged = timeMs([&] { layout = std::make_unique<PageLayout>(history); },
                                QStringLiteral("transhist_layout"));
    const double painted =
        timeMs([&] { first = pageImage(*layout, 0, 96); }, QStringLiteral("transhist_first_page"));
    report(QStringLiteral("transhist_page_count"), layout->pageCount(), "pages");
    // Sum of the three wall times measured above.
    report(QStringLiteral("transhist_prepared_and_first_page"), prepared + paged + painted, "ms");
    report(QStringLiteral("peak_memory_after_prepare"), peakMiB(), "MiB");

    timeMs([&] { saveReport(history, ReportFormat::Csv, temp.filePath("h.csv")); },
           QStringLiteral("transhist_csv_save"));
    timeMs([&] { saveReport(history, ReportFormat::Text, temp.filePath("h.txt")); },
           QStringLiteral("transhist_text_save"));
    timeMs([&] { savePdf(*layout, temp.filePath("h.pdf")); }, QStringLiteral("transhist_pdf_save"));
    report(QStringLiteral("peak_memory_after_pdf"), peakMiB(), "MiB");

    std::vector<ExportRow> rows;
    // Reads rows dated from 1900-01-01 through today.
    const double read =
        timeMs([&] { rows = readExportRows(*db, QDate(1900, 1, 1), QDate::currentDate()); },
               QStringLiteral("export_read"));
    const double written = timeMs([&] { writeSpreadsheet(temp.filePath("e.xlsx"), rows); },
                                  QStringLiteral("export_xlsx_write"));
    report(QStringLiteral("export_rows"), double(rows.size()), "rows");
    report(QStringLiteral("export_xlsx_total"), read + written, "ms");
    // Writes the same rows read for the spreadsheet.
    timeMs([&] { writeDatabaseFile(temp.filePath("e.mdb"), rows); },
           QStringLiteral("export_database_file"));
    report(QStringLiteral("peak_memory"), peakMiB(), "MiB");
    return 0;
}
