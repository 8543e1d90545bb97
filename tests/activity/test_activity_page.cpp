// The Activity page: the show step, title sorting, the figures, deletion through the Delete key
// with its confirmation, the fixed first column, and the pop-up menu with the arrangement
// window. Set HOLDFOLIO_GRAB_DIR to keep pictures of the page and the window there.
#include "ValuationFixture.h"
#include "app/store/Account.h"
#include "app/ui/ActivityPage.h"
#include "app/ui/ArrangeColumnsDialog.h"
#include "app/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace holdfolio;
using holdfolio::test::ValuationFixture;

namespace {

template <typename T> T* child(QWidget& page, const char* name) {
    T* w = page.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Several securities with cards, a short, cash rows and two firms.
void fillSample(ValuationFixture& f) {
    f.card("Apple Computer", 150);
    f.card("IBM", 120);
    f.card("XYZ Mining", 8);
    f.cash("Deposit", "2024-01-01", 20000, QStringLiteral("Cash Trans"), "Alpha Brokers");
    f.buy("Apple Computer", "2024-01-02", 100, 10000, "Alpha Brokers");
    f.buy("IBM", "2024-01-05", 50, 7000, "Beta Securities");
    f.shortSale("XYZ Mining", "2024-02-01", 200, 2400, "Beta Securities");
    f.sell("Apple Computer", "2024-03-01", 40, 5200, 4000, "Alpha Brokers");
    f.cash("Cash-Div", "2024-04-01", 35.5, QStringLiteral("IBM"), "Beta Securities");
    f.cash("Withdrawal", "2024-04-15", -500, QStringLiteral("Cash Trans"), "Alpha Brokers");
}

QString grabDir() {
    return QString::fromLocal8Bit(qgetenv("HOLDFOLIO_GRAB_DIR"));
}

// Runs `work` on the modal window or pop-up menu that `open` shows, once it is up.
template <typename W> void onModal(const std::function<void(W*)>& work) {
    QTimer::singleShot(0, [work] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        W* typed = qobject_cast<W*>(w);
        if (!typed) {
            if (w)
                w->close(); // nothing left open to hang the test
            QFAIL("no window of the kind expected");
        }
        work(typed);
        if (typed->isVisible())
            typed->close(); // a check failed on the way
    });
}

// Chooses a menu item as a click does, closing the menu.
void choose(QMenu* menu, const char* item) {
    QAction* a = menu->findChild<QAction*>(QLatin1StringView(item));
    QVERIFY(a);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

QStringList visibleNames(ArrangeColumnsDialog* d) {
    return d->lists().visible;
}

// A double click as a person makes it: the first click, then the second one.
void doubleClick(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) {
    QTest::mouseClick(w, button, mods, at);
    QTest::mouseDClick(w, button, mods, at);
}

} // namespace

class TestActivityPage : public QObject {
    Q_OBJECT
private slots:
    void showSortAndDelete();
    void fixedFirstColumn();
    void popupMenuAndArrangement();
    void entryCommands_data();
    void entryCommands();
};

void TestActivityPage::showSortAndDelete() {
    ValuationFixture f;
    fillSample(f);
    valuation::TotalsState totals;
    ActivityPage page([&] { return &f.account(); }, totals);
    page.resize(1300, 600);
    page.show();
    page.showStep();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));

    auto* grid = child<QTableView>(page, "dbgTrans");
    QCOMPARE(grid->model()->rowCount(), 7);
    QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("Withdrawal"));
    // 20000 − 10000 − 7000 + 5200 + 2400 + 35.5 − 500, and 60×150 + 50×120 + 200×8.
    QCOMPARE(child<QLabel>(page, "lblCash")->text(), QStringLiteral("$10,135.50"));
    QCOMPARE(child<QLabel>(page, "lblCurrentValue")->text(), QStringLiteral("$16,600.00"));

    if (const QByteArray dir = qgetenv("HOLDFOLIO_GRAB_DIR"); !dir.isEmpty()) {
        grid->setCurrentIndex(grid->model()->index(3, 0)); // the Apple sale
        QVERIFY(page.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/activity.png")));
    }

    // A title click sorts ascending, the next one (another column) descending.
    const int shares = int(page.model().columns().indexOf(QStringLiteral("SHARES")));
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->horizontalHeader()->sectionViewportPosition(shares) + 5, 5));
    QCOMPARE(child<QLabel>(page, "lblSort1")->text(), QStringLiteral("Shares  ASC"));
    QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), shares);
    QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(grid->model()->index(6, shares).data().toString(), QStringLiteral("200"));

    // Delete the last row (the short) through the keyboard: Cancel keeps it, OK removes it.
    QString asked;
    MessageResult answer = MessageResult::Cancel;
    setMessageResponder([&](const MessageRequest& r) {
        asked = r.text;
        return answer;
    });
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(6, 0));
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QVERIFY(asked.startsWith(QStringLiteral("Deleting \"XYZ Mining\" could adversly")));
    QCOMPARE(grid->model()->rowCount(), 7);
    answer = MessageResult::Ok;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    setMessageResponder({});
    QCOMPARE(grid->model()->rowCount(), 6);
    QCOMPARE(child<QLabel>(page, "lblCash")->text(), QStringLiteral("$7,735.50"));
    QCOMPARE(child<QLabel>(page, "lblCurrentValue")->text(), QStringLiteral("$15,000.00"));

    // A pick narrows the list and shows the security picked.
    auto* pick = child<QComboBox>(page, "cboPickSecurity");
    const int ibm = pick->findText(QStringLiteral("IBM"));
    QVERIFY(ibm >= 0);
    emit pick->activated(ibm);
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(!child<QCheckBox>(page, "optViewAll")->isChecked());
    QCOMPARE(child<QLineEdit>(page, "txtSecDisp")->text(), QStringLiteral("IBM"));
}

void TestActivityPage::fixedFirstColumn() {
    ValuationFixture f;
    fillSample(f);
    valuation::TotalsState totals;
    ActivityPage page([&] { return &f.account(); }, totals);
    page.resize(520, 400); // narrower than the columns: the grid scrolls sideways
    page.show();
    page.showStep();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));

    auto* grid = child<QTableView>(page, "dbgTrans");
    auto* fixed = child<QTableView>(page, "dbgTransFixed");
    QScrollBar* sideways = grid->horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    QVERIFY(fixed->isVisible());
    QCOMPARE(fixed->model(), grid->model());
    QCOMPARE(fixed->selectionModel(), grid->selectionModel());
    QCOMPARE(fixed->columnWidth(0), grid->columnWidth(0));
    for (int c = 1; c < grid->model()->columnCount(); ++c)
        QVERIFY(fixed->isColumnHidden(c));

    // Scrolled to the far right, the Security column still stands at the left edge.
    const QRect before = fixed->geometry();
    sideways->setValue(sideways->maximum());
    QCOMPARE(fixed->geometry(), before);
    QCOMPARE(fixed->visualRect(fixed->model()->index(0, 0)).left(), 0);
    if (const QString dir = grabDir(); !dir.isEmpty())
        QVERIFY(page.grab().save(dir + QStringLiteral("/activity-scrolled.png")));

    // The keyboard stays with the grid; moving left from the far right brings each cell out
    // from under the fixed column.
    grid->setFocus();
    const int last = grid->model()->columnCount() - 1;
    grid->setCurrentIndex(grid->model()->index(1, last));
    for (int c = last - 1; c >= 1; --c) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(grid->currentIndex().column(), c);
        QVERIFY2(grid->visualRect(grid->currentIndex()).left() >= fixed->columnWidth(0),
                 qPrintable(QString::number(c)));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(grid->currentIndex().column(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(QApplication::focusWidget(), grid);

    // A click on the fixed column selects that row in the grid, and the keyboard follows it.
    const QRect cell = fixed->visualRect(fixed->model()->index(4, 0));
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid->currentIndex().row(), 4);
    QVERIFY(grid->selectionModel()->isRowSelected(4, {}));
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Enter moves like Tab
    QCOMPARE(grid->currentIndex(), grid->model()->index(4, 1));

    // Its title sorts like the grid's own.
    QTest::mouseClick(fixed->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(child<QLabel>(page, "lblSort1")->text(), QStringLiteral("Security  ASC"));
    QCOMPARE(fixed->horizontalHeader()->sortIndicatorSection(), 0);
}

void TestActivityPage::popupMenuAndArrangement() {
    ValuationFixture f;
    fillSample(f);
    valuation::TotalsState totals;
    auto page = std::make_unique<ActivityPage>([&] { return &f.account(); }, totals);
    page->resize(1300, 600);
    page->show();
    page->showStep();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    auto* grid = child<QTableView>(*page, "dbgTrans");
    grid->setCurrentIndex(grid->model()->index(0, 0));

    // The menu: VIEW and FIXED INTEREST are there but off, with a hint saying why.
    QSignalSpy graphs(page.get(), &ActivityPage::graphsRequested);
    onModal<QMenu>([](QMenu* menu) {
        QStringList off;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && !a->isEnabled()) {
                off << a->objectName();
                QCOMPARE(a->toolTip(), QLatin1StringView(kNotAvailableYet));
            }
        QCOMPARE(off, (QStringList{"mViewSec", "mFixedSec"}));
        if (const QString dir = grabDir(); !dir.isEmpty())
            QVERIFY(menu->grab().save(dir + QStringLiteral("/activity-menu.png")));
        choose(menu, "Charts1");
    });
    emit grid->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(graphs.count(), 1);

    // Arrange: Shares to the hidden list, Memo one place up with the keyboard, OK.
    onModal<QMenu>([](QMenu* menu) {
        onModal<ArrangeColumnsDialog>([](ArrangeColumnsDialog* d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            QCOMPARE(d->windowTitle(), QStringLiteral("Arrange Columns"));
            QCOMPARE(d->lists(), defaultLists(LayoutGrid::Transactions));
            auto* shown = child<QListWidget>(*d, "lbvisible");
            shown->setCurrentRow(3);
            QTest::mouseClick(child<QToolButton>(*d, "SpeedButton1"), Qt::LeftButton);
            QCOMPARE(d->lists().hidden.last(), QStringLiteral("Shares"));
            shown->setFocus();
            shown->setCurrentRow(int(visibleNames(d).indexOf("Memo")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
            QCOMPARE(visibleNames(d).mid(5), (QStringList{"Net", "Memo", "Firm"}));
            if (const QString dir = grabDir(); !dir.isEmpty())
                QVERIFY(d->grab().save(dir + QStringLiteral("/arrange-columns.png")));
            QTest::mouseClick(child<QPushButton>(*d, "btnOK"), Qt::LeftButton);
        });
        choose(menu, "mArrangeSec");
    });
    emit grid->customContextMenuRequested(QPoint(5, 5));
    const QStringList arranged = {"SECURITY",   "XDATE", "CATAGORY", "PRICE",
                                  "COMMISSION", "NET",   "XMEMO",    "FIRM"};
    QCOMPARE(page->model().columns(), arranged);
    QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(grid->currentIndex().row(), 0);
    QVERIFY(f.db().hasTable(QStringLiteral("TransFields1")));
    if (const QString dir = grabDir(); !dir.isEmpty())
        QVERIFY(page->grab().save(dir + QStringLiteral("/activity-arranged.png")));

    // A page made anew (the program started again) shows the arrangement.
    page = std::make_unique<ActivityPage>([&] { return &f.account(); }, totals);
    page->resize(1300, 600);
    page->show();
    page->showStep();
    QCOMPARE(page->model().columns(), arranged);

    // Reset, then OK: the default columns and widths, the tables gone, newest first by date.
    grid = child<QTableView>(*page, "dbgTrans");
    grid->setColumnWidth(0, 300);
    onModal<ArrangeColumnsDialog>([](ArrangeColumnsDialog* d) {
        QTest::mouseClick(child<QPushButton>(*d, "btnReset"), Qt::LeftButton);
        QCOMPARE(d->lists(), defaultLists(LayoutGrid::Transactions));
        QTest::mouseClick(child<QPushButton>(*d, "btnOK"), Qt::LeftButton);
    });
    page->arrangeColumns();
    QCOMPARE(page->model().columns().size(), 9);
    QCOMPARE(page->model().columns().at(3), QStringLiteral("SHARES"));
    QVERIFY(!f.db().hasTable(QStringLiteral("TransFields1")));
    QVERIFY(grid->columnWidth(0) >= 104 && grid->columnWidth(0) < 300);
    QCOMPARE(page->state().sortField(), QStringLiteral("XDATE"));

    // Cancel leaves the grid as it was.
    onModal<ArrangeColumnsDialog>([](ArrangeColumnsDialog* d) {
        d->hideSelected();
        QTest::mouseClick(child<QPushButton>(*d, "btnCancel"), Qt::LeftButton);
    });
    page->arrangeColumns();
    QCOMPARE(page->model().columns().size(), 9);
    QVERIFY(!f.db().hasTable(QStringLiteral("TransFields1")));
}

void TestActivityPage::entryCommands_data() {
    QTest::addColumn<QString>("command"); // "tab N", a pop-up item, or "double click"
    QTest::addColumn<int>("kind");        // a StartKind, -1 for a correction
    QTest::addColumn<int>("origin");
    const int tab = int(StartOrigin::TabStrip), popUp = int(StartOrigin::PopUp);
    QTest::newRow("tab Buy") << "tab 1" << int(StartKind::Buy) << tab;
    QTest::newRow("tab Sell") << "tab 2" << int(StartKind::Sell) << tab;
    QTest::newRow("tab Spilt") << "tab 6" << int(StartKind::Split) << tab;
    QTest::newRow("tab Cash") << "tab 7" << int(StartKind::Cash) << tab;
    QTest::newRow("tab Edit") << "tab 8" << -1 << 0;
    QTest::newRow("pop-up Short") << "MShortSec" << int(StartKind::Short) << popUp;
    QTest::newRow("pop-up Cover") << "mCoverSec" << int(StartKind::Cover) << popUp;
    QTest::newRow("pop-up Dividend") << "MDivSec" << int(StartKind::Dividend) << popUp;
    QTest::newRow("pop-up EDIT") << "mEDIT" << -1 << 0;
    QTest::newRow("double click") << "double click" << -1 << 0;
}

// Each entry command reaches the main window as one request, and the tab strip goes back to
// its first tab.
void TestActivityPage::entryCommands() {
    QFETCH(QString, command);
    QFETCH(int, kind);
    QFETCH(int, origin);
    ValuationFixture f;
    fillSample(f);
    valuation::TotalsState totals;
    ActivityPage page([&] { return &f.account(); }, totals);
    page.resize(1300, 600);
    page.show();
    page.showStep();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* grid = child<QTableView>(page, "dbgTrans");
    auto* tabs = child<QTabBar>(page, "TabControl1");
    QVERIFY(tabs->isEnabled());
    grid->setCurrentIndex(grid->model()->index(2, 1));
    QSignalSpy entries(&page, &ActivityPage::entryRequested);
    QSignalSpy edits(&page, &ActivityPage::editRequested);
    if (command.startsWith(u"tab ")) {
        const int index = command.mid(4).toInt();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), 0);
    } else if (command == u"double click") {
        const QPoint at = grid->visualRect(grid->currentIndex()).center();
        doubleClick(grid->viewport(), Qt::LeftButton, {}, at);
    } else {
        onModal<QMenu>([command](QMenu* menu) { choose(menu, qPrintable(command)); });
        emit grid->customContextMenuRequested(QPoint(5, 5));
    }
    if (kind < 0) {
        QCOMPARE(edits.size(), 1);
        QCOMPARE(entries.size(), 0);
    } else {
        QCOMPARE(edits.size(), 0);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(int(entries.at(0).at(0).value<StartKind>()), kind);
        QCOMPARE(int(entries.at(0).at(1).value<StartOrigin>()), origin);
    }
    // The list stays where it was.
    QCOMPARE(grid->currentIndex().row(), 2);
}

QTEST_MAIN(TestActivityPage)
#include "test_activity_page.moc"
