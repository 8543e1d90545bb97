/*
 * QtTest suite for the reports library, checked against small accounts built in memory. It covers
 * date presets, the Reports page's enable rules, request checks, each report's rows and sums, the
 * text, CSV and HTML writers, saving, XIRR, and export to a spreadsheet or a database file. Each
 * test builds its own ValuationFixture, so no state carries over between tests. Reports come from
 * prepare(), which passes the fixed clock kNow so that header text and date-based results stay the
 * same from run to run.
 */
#include "ReportFixture.h"
#include "XlsxReader.h"

#include "app/reports/DatePresets.h"
#include "app/reports/Export.h"
#include "app/reports/OutputError.h"
#include "app/reports/ReportBuilder.h"
#include "app/reports/ReportWriters.h"
#include "app/reports/Xirr.h"
#include "app/session/ReportsPageState.h"

#include <QtTest>

using namespace holdfolio;
using namespace holdfolio::reports;
using holdfolio::test::ValuationFixture;

namespace {

// Fixed clock passed to every prepared report, so output that depends on "now" matches the golden
// files on every run.
const QDateTime kNow(QDate(2004, 1, 15), QTime(10, 0));

// Wraps prepareReport with a request of key, grouping, start, stop and securities, plus a context
// titled "Test" at kNow; with the defaults it asks for an ungrouped All Dates report.
Report prepare(Database& db, const QString& key, Grouping grouping = Grouping::AllDates,
               const QDate& start = {}, const QDate& stop = {},
               const QStringList& securities = {}) {
    return prepareReport(db, {key, grouping, start, stop, securities},
                         {QStringLiteral("Test"), kNow, {}});
}

bool near(double a, double b) {
    // Tolerance is relative for large values and absolute below 1: for b = 1440 a difference up to
    // 0.00144 passes, while for b = 0.5 only 1e-6 passes.
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

QString readFile(const QString& path) {
    QFile f(path);
    // An unreadable or missing file gives an empty string, so a missing golden file fails the
    // comparison instead of throwing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The golden file's text; with $HOLDFOLIO_UPDATE_GOLDEN set, writes `actual` as the new golden.
QString golden(const QString& name, const QString& actual) {
    // The folder comes from $HOLDFOLIO_TEST_DATA; if that is unset, the path starts at
    // "/reports/".
    const QString path = qEnvironmentVariable("HOLDFOLIO_TEST_DATA") + "/reports/" + name;
    // Writing happens before reading, so an update run always compares equal; a failed write is
    // ignored and the old file is read.
    if (qEnvironmentVariableIsSet("HOLDFOLIO_UPDATE_GOLDEN")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(actual.toUtf8());
    }
    return readFile(path);
}

QString render(const Report& r, void (*writer)(const Report&, QTextStream&)) {
    QString text;
    QTextStream out(&text);
    writer(r, out);
    // QTextStream buffers its output, so without this flush the returned string could be missing
    // its tail.
    out.flush();
    return text;
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    // The preset is stored as an int and cast back in presets(). The leap-year rows check the
    // Gregorian rule: 2004 and 2000 are leap years but 2100 is not. The week rows show weeks
    // running Monday to Sunday, so Sunday 2004-03-14 belongs to the week starting 2004-03-08.
    void presets_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("stop");
        const auto d = [](int y, int m, int day) { return QDate(y, m, day); };
        using P = DatePreset;
        QTest::newRow("last month in January")
            << int(P::LastMonth) << d(2004, 1, 20) << d(2003, 12, 1) << d(2003, 12, 31);
        QTest::newRow("last month in March of a leap year")
            << int(P::LastMonth) << d(2004, 3, 31) << d(2004, 2, 1) << d(2004, 2, 29);
        QTest::newRow("last month in March 2100")
            << int(P::LastMonth) << d(2100, 3, 1) << d(2100, 2, 1) << d(2100, 2, 28);
        QTest::newRow("last month in March 2000")
            << int(P::LastMonth) << d(2000, 3, 5) << d(2000, 2, 1) << d(2000, 2, 29);
        QTest::newRow("this week on a Sunday")
            << int(P::ThisWeek) << d(2004, 3, 14) << d(2004, 3, 8) << d(2004, 3, 14);
        QTest::newRow("this week on a Monday")
            << int(P::ThisWeek) << d(2004, 3, 8) << d(2004, 3, 8) << d(2004, 3, 8);
        QTest::newRow("last week on a Sunday")
            << int(P::LastWeek) << d(2004, 3, 14) << d(2004, 3, 1) << d(2004, 3, 7);
        QTest::newRow("last week across a year")
            << int(P::LastWeek) << d(2004, 1, 2) << d(2003, 12, 22) << d(2003, 12, 28);
        QTest::newRow("last year on January 1")
            << int(P::LastYear) << d(2004, 1, 1) << d(2003, 1, 1) << d(2003, 12, 31);
        QTest::newRow("last year after a leap year")
            << int(P::LastYear) << d(2005, 1, 1) << d(2004, 1, 1) << d(2004, 12, 31);
        QTest::newRow("all") << int(P::All) << d(2004, 3, 14) << d(1900, 1, 1) << d(2004, 3, 14);
        QTest::newRow("today") << int(P::Today) << d(2004, 3, 14) << d(2004, 3, 14)
                               << d(2004, 3, 14);
        QTest::newRow("this month")
            << int(P::ThisMonth) << d(2004, 3, 14) << d(2004, 3, 1) << d(2004, 3, 14);
        QTest::newRow("this year")
            << int(P::ThisYear) << d(2004, 3, 14) << d(2004, 1, 1) << d(2004, 3, 14);
    }
    void presets() {
        QFETCH(int, preset);
        QFETCH(QDate, today);
        // Each row's expected start and stop come from the named columns through QTEST.
        const DateRange r = presetRange(DatePreset(preset), today);
        QTEST(r.start, "start");
        QTEST(r.stop, "stop");
    }

    // Both ends of the range are in, whatever the time of day a row carries; the day before
    // and the day after are out; splits count as the "Split" of the list.
    void dateGroupingSelectsBothEnds() {
        ValuationFixture f;
        test::trade(f, "Buy", "A", "2002-12-31", 1, 1, 0, 0, 1);
        test::trade(f, "Buy", "A", "2003-01-01", 2, 1, 0, 0, 2);
        f.split("A", "2003-06-01", "Split 2/1", 3);
        // A hand-built row with a time of day on the stop date, so the check shows the time does
        // not push it out of the range.
        f.row({{"SECURITY", "A"},
               {"XDATE", "2003-12-31 15:30:00"},
               {"CATAGORY", "Buy"},
               {"L_S", "L"},
               {"SHARES", 4.0},
               {"NET", 4.0}});
        // The day after the range, paired with the 2002-12-31 trade above as the day before;
        // neither may appear.
        test::trade(f, "Buy", "A", "2004-01-01", 5, 1, 0, 0, 5);
        test::trade(f, "Buy", "Say \"Hi\"", "2003-05-05", 6, 1, 0, 0, 6);
        test::trade(f, "Buy", "O'Neil", "2003-05-06", 7, 1, 0, 0, 7);
        test::trade(f, "Buy", "Other", "2003-05-07", 8, 1, 0, 0, 8);

        const Report r =
            prepare(f.db(), "BUYHIST", Grouping::DateRange, QDate(2003, 1, 1), QDate(2003, 12, 31));
        // Six rows: A on 2003-01-01, its split and its 2003-12-31 row, plus one row for each of
        // the other three securities.
        QCOMPARE(r.rowCount(), size_t(6));
        QCOMPARE(r.range, QStringLiteral("1/1/2003  To  12/31/2003"));
        // Rows 0 to 2 are all security A, in date order, so rows run group by group and by date
        // within a group.
        QCOMPARE(r.cell(0, 0).toDate(), QDate(2003, 1, 1));
        QCOMPARE(r.cell(1, 7).toString(), QStringLiteral("Split 2/1"));
        QCOMPARE(r.cell(2, 0).toDate(), QDate(2003, 12, 31));
        QStringList order;
        for (const ReportGroup& g : r.groups)
            order << g.key;
        // The expected order is plain character order: the apostrophe in "O'Neil" sorts before the
        // 't' of "Other".
        QCOMPARE(order, (QStringList{"A", "O'Neil", "Other", "Say \"Hi\""}));

        // Quotes and apostrophes in names are reported like any other name.
        const Report picked =
            prepare(f.db(), "BUYHIST", Grouping::SecuritiesInRange, QDate(2003, 1, 1),
                    QDate(2003, 12, 31), {"Say \"Hi\"", "O'Neil"});
        // The securities are listed in reverse here, yet O'Neil comes first below, so rows follow
        // the group order rather than the order of the list.
        QCOMPARE(picked.rowCount(), size_t(2));
        QCOMPARE(picked.cell(0, 1).toString(), QStringLiteral("O'Neil"));
        QCOMPARE(picked.cell(1, 1).toString(), QStringLiteral("Say \"Hi\""));

        QCOMPARE(pickListSecurities(f.db()).size(), 4); // the split has no shares
        // Reports without grouping ignore the dates; so does "All Dates:".
        QCOMPARE(prepare(f.db(), "RAW", Grouping::DateRange, QDate(2003, 1, 1), QDate(2003, 1, 1))
                     .rowCount(),
                 size_t(8));
        // An ungrouped report leaves the range empty, while a groupable one on All Dates carries
        // the kNoRange text.
        QVERIFY(prepare(f.db(), "RAW").range.isEmpty());
        QCOMPARE(prepare(f.db(), "BUYHIST").range, QString::fromLatin1(kNoRange));
    }

    // The page's rules: which reports allow grouping, and when "&Preview Report" is usable.
    void pageState() {
        ReportsPageState page;
        // Showing the page sets the start to January 1 and the stop to the given day; with no
        // report selected, preview and grouping stay off.
        page.pageShown(QDateTime(QDate(2004, 3, 14), QTime(9, 30)));
        QCOMPARE(page.start(), QDate(2004, 1, 1));
        QCOMPARE(page.stop(), QDate(2004, 3, 14));
        QVERIFY(!page.previewEnabled());
        QVERIFY(!page.groupingEnabled());

        // A groupable report turns on preview and grouping, but the dates stay off while All Dates
        // is chosen.
        page.selectReport(reportIndex(u"BUYHIST"));
        QVERIFY(page.previewEnabled() && page.groupingEnabled() && !page.datesEnabled());
        page.setGrouping(Grouping::DateRange);
        QVERIFY(page.datesEnabled() && page.presetEnabled() && !page.pickListEnabled());
        QVERIFY(page.previewEnabled());
        page.setStart(QDate(2003, 6, 5));
        page.setGrouping(Grouping::SecuritiesInRange, {"A", "B"});
        // The start set just before was 2003-06-05; choosing the pick-list grouping moves it to
        // January 1 of that year.
        QCOMPARE(page.start(), QDate(2003, 1, 1));
        QVERIFY(page.pickListEnabled() && page.allEnabled());
        // With the pick list in use, preview waits until at least one security is checked.
        QVERIFY(!page.previewEnabled());
        page.setChecked(1, true);
        QVERIFY(page.previewEnabled());
        // Index 1 of the list {"A", "B"} is "B", and only checked names go into the request.
        QCOMPARE(page.request().securities, QStringList{"B"});
        page.setChecked(1, false);
        QVERIFY(!page.previewEnabled());
        page.setAll(true);
        QVERIFY(page.previewEnabled());
        QCOMPARE(page.checkedSecurities(), (QStringList{"A", "B"}));
        page.setAll(false);
        QVERIFY(!page.previewEnabled());

        // Reports without grouping reset it to "All Dates:" and disable the group.
        for (const char* key : {"QUOTE", "INFO", "TYPE", "CASH", "XROR", "RAW"}) {
            // Each pass first reaches a grouped state on FIFO, so the reset to All Dates is shown
            // for every ungrouped report and not just left over from the previous one.
            page.selectReport(reportIndex(u"FIFO"));
            page.setGrouping(Grouping::DateRange);
            page.selectReport(reportIndex(QString::fromLatin1(key)));
            QCOMPARE(page.grouping(), Grouping::AllDates);
            QVERIFY(!page.groupingEnabled() && !page.datesEnabled() && page.previewEnabled());
        }
        page.setGrouping(Grouping::AllDates);
        QVERIFY(page.previewEnabled());
        // After a preview, the button stays off until something on the page changes.
        page.previewDone();
        QVERIFY(!page.previewEnabled());
        page.selectReport(reportIndex(u"FIRMHIST"));
        page.setGrouping(Grouping::DateRange);
        // Showing the page again resets the grouping to All Dates but keeps the selected report.
        page.pageShown(QDateTime(QDate(2004, 3, 14), QTime(9, 30)));
        QCOMPARE(page.grouping(), Grouping::AllDates);
        QVERIFY(page.groupingEnabled() && page.previewEnabled());
        QCOMPARE(page.request().key, QStringLiteral("FIRMHIST"));
        page.clearSelection();
        QVERIFY(!page.previewEnabled());
    }

    void badRequests_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("stop");
        QTest::addColumn<QStringList>("securities");
        QTest::addColumn<QString>("message");
        QTest::newRow("start after stop")
            << "TRANSHIST" << 1 << QDate(2004, 2, 1) << QDate(2004, 1, 1) << QStringList()
            << QString::fromLatin1(kMsgStartAfterStop);
        QTest::newRow("no security checked")
            << "BUYHIST" << 2 << QDate(2004, 1, 1) << QDate(2004, 2, 1) << QStringList()
            << QString::fromLatin1(kMsgNoSecurityChecked);
        QTest::newRow("unknown report") << "NOPE" << 0 << QDate() << QDate() << QStringList()
                                        << QStringLiteral("There is no report named NOPE.");
    }
    void badRequests() {
        QFETCH(QString, key);
        QFETCH(int, grouping);
        QFETCH(QDate, start);
        QFETCH(QDate, stop);
        QFETCH(QStringList, securities);
        QFETCH(QString, message);
        const ReportRequest request{key, Grouping(grouping), start, stop, securities};
        // requestProblem returns an optional message; value_or gives an empty string for a request
        // that passes, which would fail these rows.
        QCOMPARE(requestProblem(request).value_or(QString()), message);
        ValuationFixture f;
        try {
            // prepareReport must refuse the same request with the same text, so checking before
            // preparing and during it agree; QFAIL is reached only if nothing is thrown.
            prepareReport(f.db(), request, {"Test", kNow, {}});
            QFAIL("no error");
        } catch (const ReportRequestError& e) {
            QCOMPARE(e.text(), message);
        }
    }

    // Each report's rows, groups and sums on the hand-worked account. Checks: "G<group>.<col>"
    // a group footer sum, "S.<col>" a summary sum, "F<n>" a summary figure, "C<row>.<col>" a cell.
    void sums_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("checks");
        // For QUOTE, the Fn checks read r.figures by index and the Cn.m checks read cells of the
        // three rows.
        QTest::newRow("quote") << "QUOTE" << 3 << 0
                               << "S.3=120;S.4=1440;S.6=161.8;F0=1280;F1=-160;F2=9043;"
                                  "F3=12.0908683306;C0.6=136.8;C2.6=30";
        QTest::newRow("buy") << "BUYHIST" << 6 << 4
                             << "G0.2=150;G0.4=1552;G0.5=24;G0.6=1572;"
                                "S.2=180;S.4=1952;S.5=39;S.6=1987";
        QTest::newRow("sell avg") << "SELLHIST" << 1 << 1
                                  << "G0.2=60;G0.4=710;G0.6=10;G0.7=81.2;S.7=81.2;"
                                     "C0.8=12.9134860051";
        QTest::newRow("sell fifo")
            << "FIFO" << 1 << 1 << "G0.2=60;G0.3=710;G0.5=104;S.3=710;C0.4=606";
        QTest::newRow("security info") << "INFO" << 3 << 0 << "";
        QTest::newRow("type") << "TYPE" << 3 << 1
                              << "G0.3=120;G0.4=1440;G0.5=161.8;S.4=1440;F0=1280;F1=-160;"
                                 "F2=9043";
        QTest::newRow("cash") << "CASH" << 3 << 3 << "G0.2=10000;G2.2=-100;S.2=9905";
        QTest::newRow("transactions") << "TRANSHIST" << 9 << 8 << "S.1=120;S.4=49";
        QTest::newRow("firms") << "FIRMHIST" << 9 << 3
                               << "G0.2=9920;G1.3=34;G1.7=170;S.2=8663;S.3=49;S.7=120";
        QTest::newRow("rate of return") << "XROR" << 4 << 0 << "";
        QTest::newRow("data history") << "RAW" << 9 << 0 << "C8.8=-100";
    }
    void sums() {
        QFETCH(QString, key);
        QFETCH(int, rows);
        QFETCH(int, groups);
        QFETCH(QString, checks);
        ValuationFixture f;
        test::fillSampleAccount(f);
        const Report r = prepare(f.db(), key);
        QCOMPARE(int(r.rowCount()), rows);
        QCOMPARE(int(r.groups.size()), groups);
        size_t inGroups = 0;
        for (const ReportGroup& g : r.groups)
            inGroups += g.rowCount;
        // When a report has groups, the groups' row counts must add up to the report's row count.
        QVERIFY(groups == 0 || inGroups == r.rowCount());
        // Worked parse of "G0.2=150": where is "G0.2", expected is 150, and at is ["0", "2"], so
        // the total for column 2 of group 0 is read. For "S.3", mid(1) is ".3", so at[1] holds the
        // column. For "F0", at[0] is the figure index. For "C0.6", the cell at row 0, column 6 is
        // read.
        for (const QString& check : checks.split(u';', Qt::SkipEmptyParts)) {
            const QString where = check.section(u'=', 0, 0);
            const double expected = check.section(u'=', 1).toDouble();
            std::optional<double> actual;
            // Gives an empty optional when no total exists for the column, which fails the check
            // with "empty" in the message.
            const auto total = [](const std::vector<ReportTotal>& ts, int column) {
                for (const ReportTotal& t : ts)
                    if (t.column == column)
                        return t.value;
                return std::optional<double>();
            };
            const QStringList at = where.mid(1).split(u'.');
            if (where.startsWith(u'G'))
                actual = total(r.groups.at(size_t(at[0].toInt())).totals, at[1].toInt());
            else if (where.startsWith(u'S'))
                actual = total(r.summaryTotals, at[1].toInt());
            else if (where.startsWith(u'F'))
                actual = r.figures.at(size_t(at[0].toInt())).value;
            else
                actual = r.cell(size_t(at[0].toInt()), size_t(at[1].toInt())).toDouble();
            // The failure message shows the value found to 12 significant digits, next to the
            // check that failed.
            QVERIFY2(actual && near(*actual, expected),
                     qPrintable(check + " got " +
                                (actual ? QString::number(*actual, 'g', 12) : "empty")));
        }
    }

    void emptyReportsRenderWithoutRows() {
        ValuationFixture f;
        // On an empty account every catalogue report still renders: the text keeps its column
        // headings and the HTML is complete.
        for (const ReportDefinition& def : reportCatalogue()) {
            const Report r = prepare(f.db(), def.key);
            QCOMPARE(r.rowCount(), size_t(0));
            QVERIFY(r.groups.empty());
            QVERIFY(render(r, writeText).contains(r.columns[0].title));
            QVERIFY(render(r, writeHtml).contains("</html>"));
        }
    }

    // Text and CSV output of one grouped report, compared with files checked in beside the
    // tests; HTML is checked for escaping.
    void writersMatchGoldenFiles() {
        ValuationFixture f;
        test::fillSampleAccount(f);
        const Report buy = prepare(f.db(), "BUYHIST");
        const QString text = render(buy, writeText);
        QCOMPARE(text, golden("buy-history.txt", text));
        const QString csv = render(buy, writeCsv);
        QCOMPARE(csv, golden("buy-history.csv", csv));
        const QString quote = render(prepare(f.db(), "QUOTE"), writeText);
        QCOMPARE(quote, golden("quote-performance.txt", quote));

        // A name containing markup characters must come out escaped in HTML and never appear raw.
        test::trade(f, "Buy", "<b>&Co", "2003-09-01", 1, 1, 0, 0, 1);
        const QString html = render(prepare(f.db(), "BUYHIST"), writeHtml);
        QVERIFY(html.contains("&lt;b&gt;&amp;Co"));
        QVERIFY(!html.contains("<b>&Co"));
    }

    void savingReplacesOnlyWhenComplete() {
        ValuationFixture f;
        test::fillSampleAccount(f);
        const Report r = prepare(f.db(), "CASH");
        QTemporaryDir dir;
        const QString path = dir.filePath("cash.csv");
        // The target already exists with other content, so the check shows saving replaces it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        saveReport(r, ReportFormat::Csv, path);
        QVERIFY(readFile(path).startsWith("Cash Transaction Report"));
        // Hidden files are counted too, so a single entry shows no scratch file was left beside
        // the report.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        const QString missing = dir.filePath("no-such-folder/cash.txt");
        // A save into a folder that does not exist throws OutputError and creates no file.
        QVERIFY_THROWS_EXCEPTION(OutputError, saveReport(r, ReportFormat::Text, missing));
        QVERIFY(!QFile::exists(missing));
    }

    void xirr_data() {
        QTest::addColumn<QString>("flows"); // "YYYY-MM-DD amount;..."
        QTest::addColumn<double>("rate");   // NaN: N/A
        const double na = std::nan("");
        QTest::newRow("ten percent in a year") << "2021-01-01 -1000;2022-01-01 1100" << 0.10;
        // 1000 × 1.1² = 1210, so ten percent a year holds over two yearly steps.
        QTest::newRow("ten percent over two years") << "2021-01-01 -1000;2023-01-01 1210" << 0.10;
        QTest::newRow("two deposits")
            << "2021-01-01 -1000;2022-01-01 -1000;2023-01-01 2310" << 0.10;
        QTest::newRow("a loss") << "2021-01-01 -1000;2022-01-01 900" << -0.10;
        QTest::newRow("order does not matter") << "2022-01-01 1100;2021-01-01 -1000" << 0.10;
        QTest::newRow("no sign change") << "2021-01-01 -1000;2022-01-01 -100" << na;
        QTest::newRow("only money back") << "2021-01-01 1000;2022-01-01 100" << na;
        QTest::newRow("no time passes") << "2021-01-01 -1000;2021-01-01 1100" << na;
        // Taking each step as one year and x = 1/(1+r): -100 + 300x - 300x² = 0 gives 3x² - 3x + 1
        // = 0, whose discriminant 9 - 12 is negative, so no real rate exists.
        QTest::newRow("no rate exists") << "2021-01-01 -100;2022-01-01 300;2023-01-01 -300" << na;
        QTest::newRow("empty") << "" << na;
    }
    void xirr() {
        QFETCH(QString, flows);
        QFETCH(double, rate);
        std::vector<CashFlow> series;
        // Each entry is "date amount", split at the first space; an empty string gives an empty
        // series through SkipEmptyParts.
        for (const QString& f : flows.split(u';', Qt::SkipEmptyParts))
            series.push_back({QDate::fromString(f.section(u' ', 0, 0), Qt::ISODate),
                              f.section(u' ', 1).toDouble()});
        const std::optional<double> r = reports::xirr(series);
        // A NaN rate in the data means no result is expected; the message shows whatever value was
        // returned.
        if (std::isnan(rate))
            QVERIFY2(!r, qPrintable(QString::number(r.value_or(0))));
        else
            QVERIFY2(r && std::abs(*r - rate) < 1e-9, qPrintable(QString::number(r.value_or(-9))));
    }

    // The rate-of-return report shows the account's and each security's money-weighted return.
    void rateOfReturnShowsMoneyWeightedReturns() {
        ValuationFixture f;
        f.card("X", 110);
        f.card("Y", 5);
        f.cash("Deposit", "2021-01-01", 1500);
        test::trade(f, "Buy", "X", "2021-01-01", 10, 100, 0, 0, 1000);
        // Y only ever pays out: no sign change, so no rate.
        f.cash("Cash-Div", "2021-06-01", 10, "Y");
        // The clock is exactly one year after the flows. Cash is 1500 - 1000 + 10 = 510, and 1,610
        // / 1,500 ≈ 1.0733.
        const Report r = prepareReport(f.db(), {"XROR", Grouping::AllDates, {}, {}, {}},
                                       {"Test", QDateTime(QDate(2022, 1, 1), QTime(12, 0)), {}});
        // Two figures: the account's and X's; Y gets none.
        QCOMPARE(r.figures.size(), size_t(2));
        // 1,500 in; a year later 1,100 of shares and 510 of cash: 1,610.
        QCOMPARE(Report::shownFigure(r.figures[0]), QStringLiteral("7.33%"));
        QCOMPARE(r.figures[1].label, QStringLiteral("Money-Weighted Return (XIRR), X"));
        // X: 1,000 paid and 1,100 worth a year later, giving 10%.
        QCOMPARE(Report::shownFigure(r.figures[1]), QStringLiteral("10.00%"));
        ValuationFixture empty;
        empty.cash("Deposit", "2021-01-01", 1500);
        test::trade(empty, "Buy", "Z", "2021-01-01", 10, 100, 0, 0, 1000);
        // Z has no card, unlike X above, and the report comes out with no rows.
        const Report none = prepare(empty.db(), "XROR");
        QCOMPARE(none.rowCount(), size_t(0));
    }

    void exportRows() {
        ValuationFixture f;
        f.card("X", 20);
        f.cash("Deposit", "2004-01-02", 5000);
        test::trade(f, "Buy", "X", "2004-01-05", 100, 19.5, 10, 0, 1960);
        test::trade(f, "Sell", "X", "2004-02-01", 100, 19.6, 10, 3, 1950, 1960);
        test::trade(f, "Buy", "X", "2004-03-01", 1, 1, 0, 0, 1);
        // The stop day is included: the deposit, the buy and the 2004-02-01 sell are read, and the
        // 2004-03-01 buy is left out.
        const std::vector<ExportRow> rows =
            readExportRows(f.db(), QDate(2004, 1, 1), QDate(2004, 2, 1));
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].category, QStringLiteral("Deposit"));
        QVERIFY(!rows[0].comm); // no commission: the sum stays empty
        QCOMPARE(rows[1].shares, std::optional(100.0));
        QCOMPARE(rows[1].net, std::optional(1960.0));
        // A sell comes back with negative shares and net.
        QCOMPARE(rows[2].shares, std::optional(-100.0));
        QCOMPARE(rows[2].net, std::optional(-1950.0));
        // 13 is the sum of the 10 and 3 passed to the sell.
        QCOMPARE(rows[2].comm, std::optional(13.0));
        QCOMPARE(rows[2].price, std::optional(19.6));

        QTemporaryDir dir;
        const QString xlsx = dir.filePath("out.xlsx");
        QVERIFY(writeSpreadsheet(xlsx, rows));
        const test::XlsxSheet sheet = test::readXlsx(xlsx);
        QCOMPARE(sheet.sheetNames, QStringList{"Test Data"});
        QStringList headings;
        for (const char* c : {"A1", "B1", "C1", "D1", "E1", "F1", "G1"})
            headings << sheet.cells.value(c);
        QCOMPARE(headings, exportHeadings());
        QCOMPARE(headings.join(u','), QStringLiteral("TransDate,Security,Category,Shares,Price,"
                                                     "Comm,Net"));
        // One heading row plus the three data rows.
        QCOMPARE(sheet.rows, 4);
        // Dates are written as spreadsheet serial numbers counted from 1899-12-30; row 3 is the
        // buy on 2004-01-05.
        QCOMPARE(sheet.cells.value("A3").toDouble(),
                 double(QDate(1899, 12, 30).daysTo(QDate(2004, 1, 5))));
        QCOMPARE(sheet.cells.value("B4"), QStringLiteral("X"));
        QCOMPARE(sheet.cells.value("C4"), QStringLiteral("Sell"));
        QCOMPARE(sheet.cells.value("D4").toDouble(), -100.0);
        QCOMPARE(sheet.cells.value("G4").toDouble(), -1950.0);
        QCOMPARE(sheet.cells.value("G3").toDouble(), 1960.0);
        // The deposit's empty commission writes no cell at all, not a zero.
        QVERIFY(!sheet.cells.contains("F2"));

        const QString file = dir.filePath("out.mdb");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A file that is not a database sits at the target, so the check shows the export replaces
        // it rather than opening it.
        old.write("not a database");
        old.close();
        QVERIFY(writeDatabaseFile(file, rows));
        auto db = Database::open(file, Database::OpenMode::Any);
        // This table spells the last column "NET", while the spreadsheet heading is "Net".
        QCOMPARE(db->columns("Transactions"), (QStringList{"TransDate", "Security", "Category",
                                                           "Shares", "Price", "Comm", "NET"}));
        Statement s = db->prepare("SELECT TransDate, Shares, NET, Comm FROM Transactions "
                                  "ORDER BY ROWID");
        QVERIFY(s.next());
        QCOMPARE(s.text(0), QStringLiteral("2004-01-02 00:00:00"));
        // The deposit's empty commission is stored as NULL.
        QVERIFY(s.isNull(3));
        QVERIFY(s.next() && s.next());
        QCOMPARE(s.number(1), -100.0);
        QCOMPARE(s.number(2), -1950.0);
        QVERIFY(!s.next());
    }

    void exportOfAnEmptyRangeAndFailures() {
        ValuationFixture f;
        const std::vector<ExportRow> none =
            readExportRows(f.db(), QDate(2004, 1, 1), QDate(2004, 12, 31));
        QVERIFY(none.empty());
        QTemporaryDir dir;
        QVERIFY(writeSpreadsheet(dir.filePath("e.xlsx"), none));
        // An empty export still writes the heading row.
        QCOMPARE(test::readXlsx(dir.filePath("e.xlsx")).rows, 1);
        QVERIFY(writeDatabaseFile(dir.filePath("e.mdb"), none));
        auto db = Database::open(dir.filePath("e.mdb"), Database::OpenMode::Any);
        QVERIFY(db->hasTable("Transactions"));
        // Closes the database before the folder's files are counted and its permissions changed.
        db.reset();

        // A cancelled or failing export leaves the target as it was and no scratch file.
        std::vector<ExportRow> rows(
            2500, ExportRow{"2004-01-01 00:00:00", "X", "Buy", 1.0, 1.0, 0.0, 1.0});
        const QString target = dir.filePath("keep.xlsx");
        QFile keep(target);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
        keep.close();
        // Returning false cancels: work continues while fewer than 2000 rows are done.
        const auto cancelLate = [](qint64 done, qint64) { return done < 2000; };
        QVERIFY(!writeSpreadsheet(target, rows, cancelLate));
        QVERIFY(!writeDatabaseFile(target, rows, cancelLate));
        QCOMPARE(readFile(target), QStringLiteral("keep"));
        // Only e.xlsx, e.mdb and keep.xlsx remain, so the cancelled exports left no scratch file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // A process that can still write to a folder without write permission (for example root)
        // would make the next checks meaningless, so a test file is opened to find out.
        const bool rootIgnoresModes = QFileInfo(dir.path()).isWritable() ||
                                      QFile(dir.filePath("probe")).open(QIODevice::WriteOnly);
        QFile::remove(dir.filePath("probe"));
        if (!rootIgnoresModes) {
            QVERIFY_THROWS_EXCEPTION(OutputError, writeSpreadsheet(dir.filePath("n.xlsx"), rows));
            QVERIFY_THROWS_EXCEPTION(OutputError, writeDatabaseFile(dir.filePath("n.mdb"), rows));
        }
        // Restores write permission so that the next writes and QTemporaryDir's cleanup can work.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(OutputError,
                                 writeSpreadsheet(dir.filePath("missing/n.xlsx"), rows));
        QVERIFY_THROWS_EXCEPTION(OutputError,
                                 writeDatabaseFile(dir.filePath("missing/n.mdb"), rows));
        // The failed exports also left nothing behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
};

// Runs without a GUI application, since nothing in this suite creates widgets.
QTEST_GUILESS_MAIN(TestReports)
#include "test_reports.moc"
