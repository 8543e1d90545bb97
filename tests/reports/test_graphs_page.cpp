// The Graphs page: its show step, the kinds drawn, the rotation and its stop rules. With
// HOLDFOLIO_GRAB_DIR set, every kind is also saved there as a picture, for a person to look at.
#include "ReportFixture.h"

#include "app/reports/print/AllocationChart.h"
#include "app/ui/GraphsPage.h"
#include "app/valuation/Holdings.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QImage>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

using namespace holdfolio;
using namespace holdfolio::test;

namespace {

// Returns the labels of the first series' slices in order; the chart shows a pie wherever this is
// called.
QStringList sliceLabels(QChart* chart) {
    QStringList labels;
    for (QPieSlice* s : qobject_cast<QPieSeries*>(chart->series().value(0))->slices())
        labels << s->label();
    return labels;
}

// Thirty securities of four types and a margin loan, for the pictures.
void fillLargeAccount(ValuationFixture& f) {
    f.cash(QStringLiteral("Deposit"), QStringLiteral("2003-01-02"), 50000);
    const char* types[] = {"Stock", "Bond", "Mutual Fund", "Option"};
    // Security i is priced 10 + i and bought 10i shares at 12 with 5 of commission, so its net is
    // 120i + 5. Its type cycles over four by i % 4, every third one is on the second exchange, and
    // industries repeat every six and firms every five.
    for (int i = 1; i <= 30; ++i) {
        const QString security = QStringLiteral("Security %1").arg(i);
        f.card(security, 10 + i, QStringLiteral("SYM%1").arg(i));
        Statement(f.db(), QStringLiteral("UPDATE info SET XTYPE = ?1, EXCHANGE = ?2, "
                                         "INDUSTRY = ?3 WHERE SECURITY = ?4"))
            .bindAll({QLatin1StringView(types[i % 4]),
                      i % 3 ? QStringLiteral("NYSE") : QStringLiteral("NASDAQ"),
                      QStringLiteral("Industry %1").arg(i % 6), security})
            .run();
        trade(f, "Buy", security, "2003-02-01", 10 * i, 12, 5, 0, 120 * i + 5, 0,
              QStringLiteral("Firm %1").arg(i % 5));
    }
    // Firm 9 has no trades, only this withdrawal, so the firm chart gets a bar below zero.
    f.cash(QStringLiteral("Withdrawal"), QStringLiteral("2003-03-01"), -2000,
           QStringLiteral("Cash Trans"), QStringLiteral("Firm 9"));
}

} // namespace

class TestGraphsPage : public QObject {
    Q_OBJECT
private slots:
    void showStepRebuildsAndDrawsThePie();
    void barsAndTheStopRules();
    void noAccountNoData();
    void commandLinePicture_data();
    void commandLinePicture();
    void grabEveryKind();
};

// Holdings are rebuilt and then UpdateV is emptied, so the pie can only appear if showStep runs
// the rebuild callback again. showStep also resets the kind to 0 after selectKind(4).
void TestGraphsPage::showStepRebuildsAndDrawsThePie() {
    ValuationFixture f;
    fillSampleAccount(f);
    valuation::rebuildHoldings(f.db());
    Statement(f.db(), QStringLiteral("DELETE FROM UpdateV")).run();
    GraphsPage page([&] { return &f.account(); }, [&] { valuation::rebuildHoldings(f.db()); });
    page.selectKind(4);
    page.showStep();
    QCOMPARE(page.state().kind(), 0);
    QVERIFY(page.chartView()->hasChart());
    // Slices are labelled with their share of the total: 1,440 / (1,440 + 9,043) gives 13.7%, and
    // 9,043 / 10,483 gives 86.3%.
    QCOMPARE(page.chartView()->chart()->title(), QStringLiteral("Portfolio Assets Allocation"));
    // 1,440 of holdings and 9,043 of cash.
    QCOMPARE(sliceLabels(page.chartView()->chart()),
             (QStringList{QStringLiteral("Stock 13.7%"), QStringLiteral("Cash 86.3%")}));
    QVERIFY(page.animateBox()->isEnabled());

    // Checking the box starts the rotation through the page state. One tick moves the pie to start
    // at 5 and end at 365, a full circle shifted by the angle.
    page.animateBox()->setChecked(true);
    QVERIFY(page.state().animating());
    page.state().tick();
    auto* pie = qobject_cast<QPieSeries*>(page.chartView()->chart()->series().value(0));
    QCOMPARE(pie->pieStartAngle(), 5.0);
    QCOMPARE(pie->pieEndAngle(), 365.0);
    // Leaving the page unchecks the box and stops the rotation.
    page.leaveStep();
    QVERIFY(!page.animateBox()->isChecked());
    QVERIFY(!page.state().animating());
}

void TestGraphsPage::barsAndTheStopRules() {
    ValuationFixture f;
    fillSampleAccount(f);
    f.cash(QStringLiteral("Withdrawal"), QStringLiteral("2003-10-01"), -300,
           QStringLiteral("Cash Trans"), QStringLiteral("Gamma"));
    GraphsPage page([&] { return &f.account(); }, [&] { valuation::rebuildHoldings(f.db()); });
    page.showStep();
    page.animateBox()->setChecked(true);
    // Relies on Firm Assets being the fourth radio button among the page's children, in the order
    // the buttons were created.
    auto* firmAssets = page.findChildren<QRadioButton*>().at(3);
    QCOMPARE(firmAssets->text(), QStringLiteral("Firm Assets"));
    firmAssets->click();
    // A bar kind unchecks and disables the box, and the rotation stops.
    QVERIFY(!page.animateBox()->isChecked());
    QVERIFY(!page.animateBox()->isEnabled());
    QVERIFY(!page.state().animating());
    QChart* chart = page.chartView()->chart();
    QCOMPARE(chart->title(), QStringLiteral("Firm Assets"));
    auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
    QVERIFY(bars);
    // The series holds four bar sets, as many as the chart's four firm points.
    QCOMPARE(bars->count(), 4);
    // Gamma's withdrawal goes below the axis.
    auto* values = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    // The check only needs −300 to be within range, so the axis may reach lower.
    QVERIFY(values && values->min() <= -300);
}

// With no account, showStep neither rebuilds nor draws. The rebuild lambda would dereference the
// null account, so the zero count also shows the account is checked first.
void TestGraphsPage::noAccountNoData() {
    ValuationFixture f;
    Account* account = nullptr;
    int rebuilds = 0;
    GraphsPage page([&] { return account; },
                    [&] {
                        ++rebuilds;
                        valuation::rebuildHoldings(account->db());
                    });
    page.showStep();
    QVERIFY(!page.chartView()->hasChart());
    QCOMPARE(rebuilds, 0);
    // An account without any row draws nothing either.
    account = &f.account();
    // An account that exists but has no rows is rebuilt once and still draws nothing.
    page.showStep();
    QCOMPARE(rebuilds, 1);
    QVERIFY(!page.chartView()->hasChart());
}

void TestGraphsPage::commandLinePicture_data() {
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // Kinds can be given by number or by item text in any case. An empty account still exits 0 but
    // prints No data, and kind 10 is refused with exit code 2.
    QTest::newRow("by number") << true << "3" << 0 << "";
    QTest::newRow("by name") << true << "gain/loss $" << 0 << "";
    QTest::newRow("empty account") << false << "0" << 0 << "No data\n";
    QTest::newRow("unknown kind") << true << "10" << 2 << "holdfolio-cli: unknown chart kind 10";
}

void TestGraphsPage::commandLinePicture() {
    QFETCH(bool, filled);
    QFETCH(QString, kind);
    ValuationFixture f;
    if (filled)
        fillSampleAccount(f);
    // The fixture's connection is closed before the CLI process opens the same home.
    const QString home = f.home();
    f.close();
    QTemporaryDir out;
    const QString picture = out.filePath(QStringLiteral("chart.png"));
    QProcess cli;
    // HOLDFOLIO_CLI_PATH must expand to a string literal naming the CLI. The arguments are the
    // home, the chart command, the account name Test, the kind and the output file.
    cli.start(QStringLiteral(HOLDFOLIO_CLI_PATH),
              {QStringLiteral("--home"), home, QStringLiteral("chart"), QStringLiteral("Test"),
               kind, QStringLiteral("-o"), picture});
    // Gives the process up to two minutes to finish.
    QVERIFY(cli.waitForFinished(120000));
    QTEST(cli.exitCode(), "exitCode");
    QFETCH(QString, error);
    const QString stderrText = QString::fromUtf8(cli.readAllStandardError());
    // An empty expected error is contained in any output; on failure the whole stderr is printed.
    QVERIFY2(stderrText.contains(error), qPrintable(stderrText));
    // A picture is written exactly when the exit code is 0, and that includes the empty account.
    QCOMPARE(QImage(picture).isNull(), cli.exitCode() != 0);
}

// Saves a picture for each kind of the large account, then one of a margin account with cash below
// zero and one of an empty account.
void TestGraphsPage::grabEveryKind() {
    const QString dir = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
    if (dir.isEmpty())
        QSKIP("HOLDFOLIO_GRAB_DIR is not set");
    ValuationFixture f;
    fillLargeAccount(f);
    GraphsPage page([&] { return &f.account(); }, [&] { valuation::rebuildHoldings(f.db()); });
    // The page is sized and shown so that grab() renders it at a fixed, real size.
    page.resize(1000, 650);
    page.show();
    page.showStep();
    for (int kind = 0; kind < reports::kChartKinds; ++kind) {
        page.selectKind(kind);
        QVERIFY(page.grab().save(dir + QStringLiteral("/kind%1.png").arg(kind)));
    }
    ValuationFixture margin;
    margin.card(QStringLiteral("ACME"), 12);
    trade(margin, "Buy", "ACME", "2003-01-10", 100, 10, 0, 0, 1000);
    GraphsPage marginPage([&] { return &margin.account(); },
                          [&] { valuation::rebuildHoldings(margin.db()); });
    marginPage.resize(1000, 650);
    marginPage.show();
    marginPage.showStep();
    QVERIFY(marginPage.grab().save(dir + QStringLiteral("/margin.png")));
    ValuationFixture empty;
    GraphsPage emptyPage([&] { return &empty.account(); },
                         [&] { valuation::rebuildHoldings(empty.db()); });
    emptyPage.resize(1000, 650);
    emptyPage.show();
    emptyPage.showStep();
    QVERIFY(emptyPage.grab().save(dir + QStringLiteral("/empty.png")));
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestGraphsPage)
#include "test_graphs_page.moc"
