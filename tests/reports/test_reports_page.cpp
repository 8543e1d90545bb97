// The Reports page: its controls, their enabled states through real clicks, and a preview.
#include "ReportFixture.h"

#include "app/reports/print/ReportPreview.h"
#include "app/store/Account.h"
#include "app/store/Accounts.h"
#include "app/ui/ExportDialog.h"
#include "app/ui/MessageBox.h"
#include "app/ui/ReportsPage.h"
#include "common/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace holdfolio;
using holdfolio::test::ValuationFixture;

namespace {

// Same day as the pageState test, so the start date defaults to 2004-01-01.
const QDateTime kNow(QDate(2004, 3, 14), QTime(9, 30));

// Looks up a control by object name; qFatal stops the run if a control has been renamed, instead
// of crashing later on a null pointer.
template <typename T> T* child(QWidget& page, const char* name) {
    T* w = page.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Clicks a check box or radio button on its indicator: the middle of a wide one is no hit.
void clickButton(QAbstractButton* button) {
    // The point is 6 pixels from the left edge, where the indicator sits.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void clickItem(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    // Clicks go to the viewport at the item's centre, the widget that receives the list's mouse
    // events.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace

class TestReportsPage : public QObject {
    Q_OBJECT
private:
    // Sample account shared by every test in this class; it is filled once in initTestCase.
    ValuationFixture fixture_;
    std::unique_ptr<Account> account_;

private slots:
    // The fixture's connection is closed before Account connects to the same account folder. The
    // dereference assumes the folder "Test" exists.
    void initTestCase() {
        test::fillSampleAccount(fixture_);
        fixture_.close();
        const QString path = *accountFolder(accountsRoot(fixture_.home()), "Test");
        account_ = std::make_unique<Account>(connectAccount(path), path);
    }

    void groupingThroughClicks() {
        // The page gets its account and clock through callbacks, so kNow fixes the default dates.
        ReportsPage page([this] { return account_.get(); }, nullptr, [] { return kNow; });
        page.resize(800, 500);
        page.show();
        // Waits until the window is shown so clicks land on laid-out controls.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.pageShown();
        auto* list = child<QListWidget>(page, "lvStockBonds");
        auto* execute = child<QPushButton>(page, "butExecute");
        auto* group = child<QGroupBox>(page, "grpSelectReportType");
        auto* start = child<QDateEdit>(page, "Report_Start_date");
        auto* all = child<QCheckBox>(page, "butSelect");
        auto* pick = child<QListWidget>(page, "chkListPickStock");
        // Existence checks only: child() stops the run if either control is missing.
        child<QComboBox>(page, "cboYear");
        child<QDateEdit>(page, "Report_Stop_date");
        QCOMPARE(list->count(), 11);
        QCOMPARE(start->date(), QDate(2004, 1, 1));
        QVERIFY(!execute->isEnabled() && !group->isEnabled());

        clickItem(list, 1); // Buy History
        QVERIFY(execute->isEnabled() && group->isEnabled() && !start->isEnabled());
        const auto radios = group->findChildren<QRadioButton*>();
        // The third grouping button enables the dates, "select all" and the pick list.
        clickButton(radios[2]);
        QVERIFY(start->isEnabled() && all->isEnabled() && pick->isEnabled());
        QCOMPARE(pick->count(), 3); // ACME, BETA, SHRT
        QVERIFY(!execute->isEnabled());
        clickButton(all);
        QVERIFY(execute->isEnabled());
        QCOMPARE(pick->item(0)->checkState(), Qt::Checked);
        clickButton(all);
        QVERIFY(!execute->isEnabled());

        clickItem(list, 0); // Quote Performance allows no grouping
        QVERIFY(radios[0]->isChecked() && !group->isEnabled() && execute->isEnabled());
        QCOMPARE(pick->count(), 0);

        if (!qEnvironmentVariableIsEmpty("HOLDFOLIO_REPORT_PICTURES")) {
            clickItem(list, 7);
            clickButton(radios[1]);
            QVERIFY(start->isEnabled());
            page.grab().save(qEnvironmentVariable("HOLDFOLIO_REPORT_PICTURES") + "/page.png");
        }
    }

    void previewOpensAndEmptyReportsSaySo() {
        ReportsPage page([this] { return account_.get(); }, nullptr, [] { return kNow; });
        page.show();
        page.pageShown();
        // Report 7 previews with 9 rows, after which the button stays off until the page changes.
        page.selectReport(7);
        QWidget* window = page.preview();
        QVERIFY(window);
        QCOMPARE(static_cast<reports::ReportPreview*>(window)->report().rowCount(), size_t(9));
        QVERIFY(!child<QPushButton>(page, "butExecute")->isEnabled());
        window->close();

        QStringList shown;
        // Collects message texts instead of showing dialogs; the responder is cleared at the end
        // so later tests get the default.
        setMessageResponder([&shown](const MessageRequest& request) {
            shown << request.text;
            return MessageResult::Ok;
        });
        page.selectReport(2);
        auto* radios = child<QGroupBox>(page, "grpSelectReportType");
        clickButton(radios->findChildren<QRadioButton*>()[1]);
        QVERIFY(!page.preview()); // no sale this year
        QCOMPARE(shown, QStringList{QString::fromLatin1(reports::kMsgNothingToReport)});
        setMessageResponder({});
    }

    void exportWindow() {
        ExportDialog dialog([this] { return account_.get(); }, nullptr,
                            [] { return QDateTime(QDate(2003, 12, 31), QTime(12, 0)); });
        QTemporaryDir dir;
        QString chosen, opened;
        // The chooser returns whatever chosen holds, so the first export, with an empty path,
        // fails.
        dialog.setFileChooser([&chosen](ExportDialog::Target) { return chosen; });
        // Records the path instead of opening the file.
        dialog.setOpener([&opened](const QString& path) { opened = path; });
        dialog.prepare(ExportDialog::Target::Spreadsheet);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(child<QLabel>(dialog, "lblCount")->text(), QStringLiteral("Preview Records: 9"));
        QVERIFY(!dialog.exportRows()); // no file chosen
        chosen = dir.filePath("out.xlsx");
        QVERIFY(dialog.exportRows());
        QCOMPARE(opened, chosen);
        QVERIFY(QFileInfo(chosen).size() > 0);
        QCOMPARE(child<QLabel>(dialog, "Label1")->text(), QStringLiteral("Records Exported: 9"));

        auto* access = child<QCheckBox>(dialog, "chkAccess");
        // Checking the database option clears the spreadsheet option, so only one target is chosen
        // at a time.
        clickButton(access);
        QVERIFY(!child<QCheckBox>(dialog, "chkExcel")->isChecked());
        // Changing the start date recounts the preview at once.
        child<QDateEdit>(dialog, "Report_Start_date")->setDate(QDate(2003, 6, 1));
        QCOMPARE(child<QLabel>(dialog, "lblCount")->text(), QStringLiteral("Preview Records: 3"));
        chosen = dir.filePath("out.mdb");
        QVERIFY(dialog.exportRows());
        QCOMPARE(Database::open(chosen, Database::OpenMode::Any)->columns("Transactions").size(),
                 7);
        if (!qEnvironmentVariableIsEmpty("HOLDFOLIO_REPORT_PICTURES"))
            dialog.grab().save(qEnvironmentVariable("HOLDFOLIO_REPORT_PICTURES") + "/export.png");
    }
};

QTEST_MAIN(TestReportsPage)
#include "test_reports_page.moc"
