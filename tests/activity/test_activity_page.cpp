// The Activity page: the show step, title sorting, the figures, and deletion through the Delete
// key with its confirmation. Set HOLDFOLIO_GRAB_DIR to keep a picture of the page there.
#include "ValuationFixture.h"
#include "app/store/Account.h"
#include "app/ui/ActivityPage.h"
#include "app/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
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

} // namespace

class TestActivityPage : public QObject {
    Q_OBJECT
private slots:
    void showSortAndDelete();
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
    QVERIFY(!child<QTabBar>(page, "TabControl1")->isEnabled());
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

QTEST_MAIN(TestActivityPage)
#include "test_activity_page.moc"
