// Paging, PDF, the preview window and the command-line report and export commands.
#include "ReportFixture.h"
#include "XlsxReader.h"

#include "app/reports/ReportBuilder.h"
#include "app/reports/print/ReportPreview.h"
#include "app/reports/print/ReportPrint.h"
#include "cli/ReportCommands.h"

#include <QSpinBox>
#include <QtTest>

using namespace holdfolio;
using namespace holdfolio::reports;
using holdfolio::test::ValuationFixture;

namespace {

// Tests report output from start to finish, using a fresh fixture account in each slot so nothing
// is shared between slots. prepareReport builds a report from the fixture database. PageLayout
// splits it into pages, which pageImage and savePdf render, and ReportPreview shows it in a
// window. The report and export command functions are also driven with plain argument lists. The
// command tests close the fixture's connection and pass only its home folder, so each command has
// to find the account by name. runCli collects the exit code and both output streams for the
// checks.
const QDateTime kNow(QDate(2004, 1, 15), QTime(10, 0));

// Selects all dates and leaves the other three selection fields empty. It passes "Test" and the
// fixed kNow instead of a live clock, so every run prepares the same report.
Report prepare(Database& db, const QString& key) {
    return prepareReport(db, {key, Grouping::AllDates, {}, {}, {}}, {"Test", kNow, {}});
}

// Share of the image's pixels that are not white: text and rules.
double ink(const QImage& image, const QRect& area) {
    // A pixel counts as ink when its gray level is below 160. QRect's bottom() and right() are
    // inclusive, so the loops visit exactly width times height pixels. For example, 50 dark pixels
    // in a 100 by 100 area give 0.005.
    qint64 dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 160;
    return double(dark) / double(area.width() * area.height());
}

// Holds the exit code and the captured standard output and standard error text of one command
// call.
struct CliRun {
    int code;
    QString out, err;
};

CliRun runCli(const QString& home, int (*command)(const holdfolio::cli::Context&, QStringList),
              const QStringList& args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    // The command writes through in-memory streams, so the test can inspect the output without a
    // terminal.
    const int code = command(holdfolio::cli::Context{home, o, e}, args);
    // QTextStream buffers its writes, so the streams are flushed before the strings are returned;
    // without this the captured text could be cut short.
    o.flush();
    e.flush();
    return {code, out, err};
}

} // namespace

class TestReportsPrint : public QObject {
    Q_OBJECT
private slots:
    // Creates 400 one-share buys spread over seven symbols, which is enough rows that the buy
    // history needs more than five pages.
    void pagesAreCountedWithoutPainting() {
        ValuationFixture f;
        for (int i = 0; i < 400; ++i)
            test::trade(f, "Buy", QStringLiteral("S%1").arg(i % 7), "2003-01-10", 1, 1, 0, 0, 1);
        const Report r = prepare(f.db(), "BUYHIST");
        const PageLayout layout(r);
        QVERIFY(layout.pageCount() > 5);
        // Pages are indexed from 0. More than 0.2 percent ink in the top eighth of the first page
        // shows that its top is painted.
        const QImage first = pageImage(layout, 0, 50);
        QVERIFY(ink(first, QRect(0, 0, first.width(), first.height() / 8)) > 0.002);
        // The last page carries the summary; a page past the end paints nothing.
        const QImage last = pageImage(layout, layout.pageCount() - 1, 50);
        QVERIFY(ink(last, last.rect()) > 0.001);
        // pageCount() is one past the last index. That page is measured over the first page's
        // rectangle and must contain no dark pixel at all.
        QCOMPARE(ink(pageImage(layout, layout.pageCount(), 50), first.rect()), 0.0);

        // An account with no transactions still lays out as exactly one page.
        ValuationFixture empty;
        const Report none = prepare(empty.db(), "TRANSHIST");
        QCOMPARE(PageLayout(none).pageCount(), 1);
    }

    // Checks that savePdf either writes a complete file or leaves the file that was already there
    // untouched.
    void pdfIsWholeOrNothing() {
        ValuationFixture f;
        test::fillSampleAccount(f);
        const Report r = prepare(f.db(), "TRANSHIST");
        const PageLayout layout(r);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.pdf");
        QVERIFY(savePdf(layout, path));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
        pdf.close();
        const qint64 size = QFileInfo(path).size();
        // Passing a callback that always returns false makes the save fail. The earlier file keeps
        // its size, and the folder still holds a single file, so no partial or leftover file
        // remains.
        QVERIFY(!savePdf(layout, path, [](int, int) { return false; }));
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // A target inside a folder that does not exist makes savePdf throw StoreError instead of
        // returning false.
        QVERIFY_THROWS_EXCEPTION(StoreError, savePdf(layout, dir.filePath("no/t.pdf")));
    }

    // Every report opens in the preview on the sample account. With
    // $HOLDFOLIO_REPORT_PICTURES set, each preview and first page is saved there as PNG.
    void previewEveryReport() {
        ValuationFixture f;
        test::fillSampleAccount(f);
        const QString pictures = qEnvironmentVariable("HOLDFOLIO_REPORT_PICTURES");
        // Every report in the catalogue must fit on one preview page for the sample account. The
        // spnPage spin box is then capped at 1, counting from one, unlike pageImage's zero-based
        // index.
        for (const ReportDefinition& def : reportCatalogue()) {
            ReportPreview preview(prepare(f.db(), def.key));
            preview.show();
            // Waits until the window is really exposed, so the page checks run on a shown widget.
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            QCOMPARE(preview.pageCount(), 1);
            QCOMPARE(preview.findChild<QSpinBox*>("spnPage")->maximum(), 1);
            // Pictures are only saved when the variable names a folder. Their return values are
            // ignored, so this branch can never fail the test.
            if (!pictures.isEmpty()) {
                preview.grab().save(pictures + "/preview-" + def.key + ".png");
                pageImage(PageLayout(preview.report()), 0, 110)
                    .save(pictures + "/page-" + def.key + ".png");
                savePdf(PageLayout(preview.report()), pictures + "/" + def.key + ".pdf");
            }
        }
        ReportPreview preview(prepare(f.db(), "CASH"));
        QString shown;
        // Sends error text into shown instead of a dialog, so the following checks can read the
        // message.
        preview.setErrorDisplay([&shown](const QString& text) { shown = text; });
        QTemporaryDir dir;
        // saveTo picks the output from the file suffix. .csv and .pdf succeed, while .doc is
        // refused and leaves a message in shown.
        QVERIFY(preview.saveTo(dir.filePath("cash.csv")));
        QVERIFY(preview.saveTo(dir.filePath("cash.pdf")));
        QVERIFY(!preview.saveTo(dir.filePath("cash.doc")));
        QVERIFY(!shown.isEmpty());
        // A .txt target in a missing folder fails, and the message names the path it tried to
        // write.
        QVERIFY(!preview.saveTo(dir.filePath("none/cash.txt")));
        QVERIFY(shown.contains("none/cash.txt"));
    }

    // Each row gives the arguments that follow the command word, the expected exit code, and some
    // text that must appear on either stream. The codes used are: 0 for success (including an
    // empty selection), 1 for a start date after the stop date, 2 for a usage error and 3 for a
    // missing account. Report keys match regardless of case, and "ror" is accepted as an alias.
    void reportCommand_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output"); // a line standard output or error must hold
        QTest::newRow("text") << QStringList{"Test", "cash", "--format", "txt"} << 0
                              << "Cash Transaction Report";
        QTest::newRow("ror alias") << QStringList{"Test", "ror", "--format", "csv"} << 0
                                   << "Money-Weighted Return (XIRR), ACME";
        // --from and --to on the same day give a one-day range, echoed as month/day/year.
        QTest::newRow("date range") << QStringList{"Test", "TRANSHIST",  "--from",   "2003-02-01",
                                                   "--to", "2003-02-01", "--format", "csv"}
                                    << 0 << "2/1/2003  To  2/1/2003";
        // --security may be given more than once; the second one, SHRT, must appear in the output.
        QTest::newRow("securities") << QStringList{"Test",       "buyhist", "--security", "BETA",
                                                   "--security", "SHRT",    "--format",   "html"}
                                    << 0 << "Security: SHRT";
        QTest::newRow("nothing to report")
            << QStringList{"Test", "sellhist",   "--from",   "1990-01-01",
                           "--to", "1990-12-31", "--format", "txt"}
            << 0 << "There is nothing to report for this selection.";
        QTest::newRow("start after stop")
            << QStringList{"Test", "buyhist",    "--from",   "2004-01-01",
                           "--to", "2003-01-01", "--format", "txt"}
            << 1 << "The start date is after the stop date";
        // A report that takes no dates treats --from as a usage error (2) rather than a range
        // error (1).
        QTest::newRow("dates on an undated report")
            << QStringList{"Test", "quote", "--from", "2004-01-01", "--format", "txt"} << 2
            << "the QUOTE report takes no dates";
        QTest::newRow("unknown key") << QStringList{"Test", "nope", "--format", "txt"} << 2
                                     << "There is no report named nope.";
        QTest::newRow("no format") << QStringList{"Test", "cash"} << 2 << "--format is required";
        // PDF cannot go to standard output, so -o FILE is required.
        QTest::newRow("pdf to stdout")
            << QStringList{"Test", "cash", "--format", "pdf"} << 2 << "PDF output needs -o FILE";
        // A slash-separated date is refused; the rows that succeed give their dates as
        // year-month-day.
        QTest::newRow("bad date") << QStringList{"Test",     "cash",     "--from",
                                                 "1/2/2003", "--format", "txt"}
                                  << 2 << "not a date";
        QTest::newRow("no account")
            << QStringList{"Nobody", "cash", "--format", "txt"} << 3 << "No account named Nobody";
    }
    void reportCommand() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, output);
        ValuationFixture f;
        test::fillSampleAccount(f);
        // Closes the fixture's connection, so the command opens the account by itself from the
        // home folder.
        f.close();
        const CliRun run = runCli(f.home(), holdfolio::cli::runReportCommand, args);
        QCOMPARE(run.code, code);
        // If the check fails, the combined output is printed to show what the command actually
        // wrote.
        QVERIFY2((run.out + run.err).contains(output), qPrintable(run.out + run.err));
    }

    void reportAndExportFiles() {
        ValuationFixture f;
        test::fillSampleAccount(f);
        f.close();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        QCOMPARE(runCli(f.home(), holdfolio::cli::runReportCommand,
                        {"Test", "transhist", "--format", "pdf", "-o", pdf})
                     .code,
                 0);
        // Requiring more than 1000 bytes rules out an empty or header-only PDF.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        const QString csv = dir.filePath("r.csv");
        QCOMPARE(runCli(f.home(), holdfolio::cli::runReportCommand,
                        {"Test", "raw", "--format", "csv", "-o", csv})
                     .code,
                 0);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One heading line plus one line per transaction, each ending in a newline, gives 1 + 9 =
        // 10.
        QCOMPARE(file.readAll().count('\n'), 10); // headings and nine transactions

        const QString xlsx = dir.filePath("e.xlsx");
        // --from limits the spreadsheet export. Three transactions match, so the sheet has 4 rows
        // including the heading row.
        const CliRun exported = runCli(f.home(), holdfolio::cli::runExportCommand,
                                       {"Test", "--xlsx", xlsx, "--from", "2003-06-01"});
        QCOMPARE(exported.code, 0);
        QCOMPARE(exported.out, QStringLiteral("Records Exported: 3\n"));
        const test::XlsxSheet sheet = test::readXlsx(xlsx);
        QCOMPARE(sheet.rows, 4);
        QCOMPARE(sheet.cells.value("C2"), QStringLiteral("Sell"));
        QCOMPARE(sheet.cells.value("D2").toDouble(), -60.0);
        QCOMPARE(sheet.cells.value("G2").toDouble(), -710.0);

        const QString mdb = dir.filePath("e.mdb");
        // Without --from, the database export copies all nine transactions, and the new file opens
        // with a seven-column Transactions table.
        QCOMPARE(
            runCli(f.home(), holdfolio::cli::runExportCommand, {"Test", "--database", mdb}).out,
            QStringLiteral("Records Exported: 9\n"));
        QCOMPARE(Database::open(mdb, Database::OpenMode::Any)->columns("Transactions").size(), 7);

        // Naming no export target is a usage error.
        QCOMPARE(runCli(f.home(), holdfolio::cli::runExportCommand, {"Test"}).code, 2);
        // Only a report whose format is PDF (compared case-insensitively) needs the GUI. The
        // export command never does, even when given --format pdf.
        QVERIFY(holdfolio::cli::reportNeedsGui({"report", "T", "cash", "--format", "PDF"}));
        QVERIFY(!holdfolio::cli::reportNeedsGui({"report", "T", "cash", "--format", "csv"}));
        QVERIFY(!holdfolio::cli::reportNeedsGui({"export", "T", "--format", "pdf"}));
        // Asking for both --xlsx and --database is a usage error (2). A reversed date range
        // returns 1, the same as for reports.
        QCOMPARE(runCli(f.home(), holdfolio::cli::runExportCommand,
                        {"Test", "--xlsx", xlsx, "--database", mdb})
                     .code,
                 2);
        QCOMPARE(runCli(f.home(), holdfolio::cli::runExportCommand,
                        {"Test", "--xlsx", xlsx, "--from", "2004-01-01", "--to", "2003-01-01"})
                     .code,
                 1);
        const CliRun failed = runCli(f.home(), holdfolio::cli::runExportCommand,
                                     {"Test", "--xlsx", dir.filePath("no/e.xlsx")});
        // An unwritable target returns 3, and the error text starts with "Could not write".
        QCOMPARE(failed.code, 3);
        QVERIFY(failed.err.startsWith("Could not write"));
    }
};

QTEST_MAIN(TestReportsPrint)
#include "test_reports_print.moc"
