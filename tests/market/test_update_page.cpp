// The Update page against a local quote server: both lists after a refresh, the busy state and
// what a tick during a refresh does, a refused refresh, title sorting and the Hot Watch edits.
#include "app/market/QuoteDownload.h"
#include "app/market/QuoteServiceSettings.h"
#include "app/market/WatchLists.h"
#include "app/settings/Settings.h"
#include "app/store/Account.h"
#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "app/ui/ArrangeColumnsDialog.h"
#include "app/ui/MessageBox.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/UpdatePage.h"
#include "common/Paths.h"
#include "common/http/HttpClient.h"
#include "tests/support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace holdfolio;
using holdfolio::test::TestHttpServer;

namespace {

// The quote server's answer to every price request: a header and one row per symbol, where Close
// is read as the current price and Name as the company. ACME closes at 12.5 and BETA at 39.25, so
// both account holdings change from their stored price of 5.
const QByteArray kStooq = "Symbol,Date,Time,Open,High,Low,Close,Volume,Name\r\n"
                          "ACME.US,2026-12-11,22:00:09,12.1,12.7,12.0,12.5,1234567,ACME CORP\r\n"
                          "BETA.US,2026-12-11,22:00:09,40,41,38.5,39.25,88000,BETA INC\r\n"
                          "IBM.US,2026-12-11,22:00:09,150,152,149,151.5,3300000,IBM\r\n"
                          "MSFT.US,2026-12-11,22:00:09,410,415,405,412.75,21000000,MICROSOFT\r\n";

// Finds a descendant by object name, searching recursively, and aborts the whole run with qFatal
// when it is missing, so a renamed widget fails loudly instead of leaving a null pointer.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1StringView(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

} // namespace

// QtTest runs the private slots in declaration order, and each test builds on the page, list and
// server answer that the one before left behind.
class TestUpdatePage : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    // Serves fixed bodies on a local port. setAnswer can add a delay, and requests() records each
    // hit so a test can count downloads.
    TestHttpServer server_;
    std::unique_ptr<Account> account_;
    std::unique_ptr<Settings> settings_;
    HttpClient client_;
    // Handed to the page when it is built, so it exists before the page and outlives it.
    QAction updatePrices_{QStringLiteral("&Update Stock Prices")};
    std::unique_ptr<UpdatePage> page_;
    // Collects the text of every message box shown, because the responder installed in
    // initTestCase answers Cancel instead of showing a box.
    QStringList messages_;

    // Looks up the column by field name in the page's model, then reads the display text through
    // the grid's own model. A field not in the layout gives index -1, an invalid index and an
    // empty string.
    QString cell(int row, const QString& field) {
        const int column = int(page_->model().columns().indexOf(field));
        return page_->grid()->model()->index(row, column).data().toString();
    }

    // Saves a screenshot only when HOLDFOLIO_GRAB_DIR is set; otherwise it does nothing, so
    // ordinary runs write no files.
    void grab(const char* name) {
        const QString folder = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
        if (!folder.isEmpty())
            QVERIFY(page_->grab().save(folder + u'/' + QLatin1StringView(name) +
                                       QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QVERIFY(server_.listen());
        server_.serve(QStringLiteral("/q/l/"), kStooq);
        // Everything lives under the temporary home folder: the account database, settings.ini and
        // later the quote-service file.
        const QString path = createAccount(accountsRoot(home_.path()), {QStringLiteral("Watch")});
        account_ = std::make_unique<Account>(connectAccount(path), path);
        Database& db = account_->db();
        int n = 0;
        // Acme's cost is 50 for 10 shares, which stores PRICE 5. Beta's cost is 900 for 20 shares,
        // which stores PRICE 45. CURR_PRICE starts at 5, so a refresh visibly changes it.
        for (const auto& [security, symbol, shares, net] :
             {std::tuple{"Acme", "ACME", 10.0, 50.0},
              std::tuple{"Beta Inc", "BETA", 20.0, 900.0}}) {
            insertRow(db, schema::info,
                      {{"SECURITY", security},
                       {"SYMBOL", symbol},
                       {"XTYPE", "Stock"},
                       {"CURR_PRICE", 5.0}});
            insertRow(db, schema::invest,
                      {{"SECURITY", security},
                       {"XDATE", "2026-01-02 00:00:00"},
                       {"SHARES", shares},
                       {"SHARES_SQL", shares},
                       {"NEWSHARES", 0.0},
                       {"PRICE", net / shares},
                       {"CATAGORY", "Buy"},
                       {"NET", net},
                       {"NETD", net},
                       {"L_S", "L"},
                       {"REC_TIME", QStringLiteral("2026-01-02 10:00:0%1").arg(n++)}});
        }
        // Symbols go in lowercase, yet the Hot Watch grid later shows IBM, so the page or the
        // download stores them in capitals.
        addHotWatch(db, QStringLiteral("msft"));
        addHotWatch(db, QStringLiteral("ibm"));

        settings_ = std::make_unique<Settings>(home_.filePath(QStringLiteral("settings.ini")),
                                               std::make_shared<MemorySecretStore>());
        // Points the Stooq source at the local server, so no request leaves the machine.
        settings_->store().setValue(QStringLiteral("Quotes/StooqUrl"),
                                    server_.url(QStringLiteral("/q/l/")));
        page_ = std::make_unique<UpdatePage>(&updatePrices_);
        // The account comes from a lambda, so the page reads account_ each time it needs it rather
        // than holding the pointer once.
        page_->setServices(
            {[this] { return account_.get(); }, settings_.get(), &client_, home_.path(), nullptr});
        page_->setShowHotwatchPanel(true);
        page_->resize(1100, 560);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        page_->showStep();
        // Installed only after the page is up. From here on, every message box is recorded and
        // cancelled, so none blocks the test.
        setMessageResponder([this](const MessageRequest& r) {
            messages_ << r.text;
            return MessageResult::Cancel;
        });
    }

    void cleanupTestCase() {
        // The responder captures this and is cleared before the page is destroyed, so nothing can
        // call into it during teardown.
        setMessageResponder({});
        page_.reset();
    }

    void bothListsAfterARefresh() {
        QCOMPARE(page_->state().list(), WatchList::Account);
        QCOMPARE(page_->model().rowCount(), 2);
        // The click returns only after the download is handled, so exactly two signals, busy and
        // then idle, must already be recorded.
        QSignalSpy busy(page_.get(), &UpdatePage::busyChanged);
        QTest::mouseClick(child<QPushButton>(page_.get(), "butUpdateNow"), Qt::LeftButton);
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
        QVERIFY(messages_.isEmpty());
        QCOMPARE(cell(0, QStringLiteral("SYMBOL")), QStringLiteral("ACME"));
        // ACME's 10 shares at the new close of 12.5 are worth 10 × 12.5 = 125, shown as $125.00.
        QCOMPARE(cell(0, QStringLiteral("CURR_PRICE")), QStringLiteral("12.5"));
        QCOMPARE(cell(0, QStringLiteral("CURRVAL")), QStringLiteral("$125.00"));
        QCOMPARE(cell(0, QStringLiteral("VOLUME")), QStringLiteral("1,234,567"));
        // What the card does not keep shows too: the grid is not rebuilt after the download.
        QCOMPARE(cell(0, QStringLiteral("QDATE")), QStringLiteral("2026-12-11"));
        // Only the Account Watch stamp is set; the Hot Watch stamp stays empty until that list is
        // refreshed.
        QVERIFY(!child<QLabel>(page_.get(), "lblAcctUpdate")->text().isEmpty());
        QVERIFY(child<QLabel>(page_.get(), "lblWatchUpdate")->text().isEmpty());
        // A loss is drawn on red, a gain on green.
        const auto colour = [this](int row, const char* field) {
            const int c = int(page_->model().columns().indexOf(QLatin1StringView(field)));
            return page_->grid()->model()->index(row, c).data(Qt::BackgroundRole).value<QColor>();
        };
        // Acme is worth 125 against a NET of 50, a gain. Beta is worth 20 × 39.25 = 785 against
        // 900, a loss.
        QCOMPARE(colour(0, "G_L"), QColor(0x008000));
        QCOMPARE(colour(1, "G_L"), QColor(0xFF0000));
        grab("update-account-watch");

        page_->selectWatchList(WatchList::Hot);
        // The two symbols added in initTestCase; the holdings are not part of this list.
        QCOMPARE(page_->model().rowCount(), 2);
        QTest::mouseClick(child<QPushButton>(page_.get(), "butUpdateNow"), Qt::LeftButton);
        // IBM comes first and MICROSOFT second, which is the alphabetical order of both symbol and
        // company.
        QCOMPARE(cell(0, QStringLiteral("SYMBOL")), QStringLiteral("IBM"));
        QCOMPARE(cell(0, QStringLiteral("CURR_PRICE")), QStringLiteral("151.5"));
        QCOMPARE(cell(1, QStringLiteral("COMPANY")), QStringLiteral("MICROSOFT"));
        QVERIFY(!child<QLabel>(page_.get(), "lblWatchUpdate")->text().isEmpty());
        grab("update-hot-watch");
    }

    // The server answer is delayed by 50 ms, so the request is still pending when the retrieving
    // status is emitted, and a second refresh started from that handler must be refused.
    void aTickDuringARefreshStartsNothing() {
        TestHttpServer::Answer slow;
        slow.body = kStooq;
        slow.delayMs = 50;
        server_.setAnswer(QStringLiteral("/q/l/"), slow);
        server_.clearRequests();
        bool sawBusy = false;
        // While the request waits for its answer, the timer's tick comes.
        QMetaObject::Connection tick;
        tick = connect(page_.get(), &UpdatePage::webStatus, this, [&](const QString& text) {
            if (text != QLatin1StringView(kMsgRetrieving))
                return;
            // Disconnects before anything else, so a later retrieving status cannot run the
            // handler again.
            disconnect(tick);
            sawBusy =
                !page_->grid()->isEnabled() && !child<QWidget>(page_.get(), "pnlLive")->isEnabled();
            // Stands in for the timer's tick, and reaches the page while it is busy.
            page_->refreshPrices();
        });
        page_->refreshPrices();
        QVERIFY(sawBusy);
        // A single hit on the server proves that the nested call started no download of its own.
        QCOMPARE(server_.requests().size(), 1);
        QVERIFY(page_->grid()->isEnabled());
        // Restores the undelayed answer for the tests that follow.
        server_.serve(QStringLiteral("/q/l/"), kStooq);
    }

    // The page is still on Hot Watch from the earlier tests, so row 0 is IBM with 151.5 from the
    // last good download.
    void aRefusedRefreshShowsItsTextAndKeepsThePrices() {
        server_.serve(QStringLiteral("/q/l/"), "Exceeded the daily hits limit");
        const QString stamp = child<QLabel>(page_.get(), "lblWatchUpdate")->text();
        messages_.clear();
        page_->refreshPrices();
        // The body is not quote data, so its text is shown as it stands, and the responder records
        // it instead of a box.
        QCOMPARE(messages_, QStringList{QStringLiteral("Exceeded the daily hits limit")});
        QVERIFY(!page_->state().busy());
        QVERIFY(child<QWidget>(page_.get(), "pnlLive")->isEnabled());
        QCOMPARE(cell(0, QStringLiteral("CURR_PRICE")), QStringLiteral("151.5"));
        // An unchanged stamp shows that a refused download does not count as an update.
        QCOMPARE(child<QLabel>(page_.get(), "lblWatchUpdate")->text(), stamp);
        server_.serve(QStringLiteral("/q/l/"), kStooq);
    }

    void titlesSortAndShowTheirMarker() {
        QHeaderView* header = page_->grid()->horizontalHeader();
        // showStep resets the sort state, so the first title click sorts ascending.
        page_->showStep(); // the next click sorts ascending
        page_->selectWatchList(WatchList::Hot);
        const int company = int(page_->model().columns().indexOf(QStringLiteral("COMPANY")));
        const int price = int(page_->model().columns().indexOf(QStringLiteral("CURR_PRICE")));
        emit header->sectionClicked(company);
        // Ascending by company puts IBM before MICROSOFT.
        QCOMPARE(cell(0, QStringLiteral("COMPANY")), QStringLiteral("IBM"));
        // Another column: sorted descending, its marker ascending.
        emit header->sectionClicked(price);
        // The descending price sort puts MSFT at 412.75 ahead of IBM at 151.5. Hot Watch holds
        // both symbols again here, because deleteKeyAsksInHotWatch runs later.
        QCOMPARE(cell(0, QStringLiteral("SYMBOL")), QStringLiteral("MSFT"));
        // The stored direction is the SQL fragment itself, with its leading space.
        QCOMPARE(page_->state().order().direction, QStringLiteral(" DESC"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    void storedIntervalStartsTheTimerWhileThePageShows() {
        QTimer* timer = child<QTimer>(page_.get(), "TimerUpdate");
        SettingsRead read;
        // FiveMinutes maps to 5 × 60 × 1000 = 300000 ms, the interval checked below.
        read.refresh = RefreshInterval::FiveMinutes;
        page_->applyRead(read);
        page_->showStep();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 300000);
        QVERIFY(child<QRadioButton>(page_.get(), "optRefresh5")->isChecked());
        // Leaving the page stops the timer and sets the choice back to Off, so the page does not
        // keep polling while hidden.
        page_->leaveStep();
        QVERIFY(!timer->isActive());
        QVERIFY(child<QRadioButton>(page_.get(), "optRefreshOff")->isChecked());
        QCOMPARE(page_->checkedRefresh(), RefreshInterval::Off);
    }

    void classicServiceWithLoginAsksForIt() {
        QStringList lines = shippedQuoteServiceText().split(u'\n');
        // Replaces the twelfth line of the shipped service text with true. The result is then
        // saved as the home folder's own quote-service.txt, which the page reads once the classic
        // source is chosen.
        lines[11] = QStringLiteral("true");
        QFile own(home_.filePath(QStringLiteral("quote-service.txt")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write(lines.join(u'\n').toUtf8());
        own.close();
        settings_->store().setValue(QStringLiteral("Quotes/Source"), QStringLiteral("classic"));
        QSignalSpy asked(page_.get(), &UpdatePage::loginNeeded);
        page_->showStep();
        // showStep asks for a login once when classic is the source; with stooq chosen again, the
        // second showStep asks nothing.
        QCOMPARE(asked.size(), 1);
        settings_->store().setValue(QStringLiteral("Quotes/Source"), QStringLiteral("stooq"));
        page_->showStep();
        QCOMPARE(asked.size(), 1);
        // Deletes the file, so the later tests run against the shipped service text.
        QVERIFY(own.remove());
    }

    void optionsOfferTheQuoteSources() {
        OptionsDialog options;
        auto* sources = child<QComboBox>(&options, "cboQuoteSource");
        // The combo offers three sources and starts on stooq, the source that was set back just
        // before.
        QCOMPARE(sources->count(), 3);
        QCOMPARE(sources->currentData().toString(), QStringLiteral("stooq"));
        const QString folder = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
        if (!folder.isEmpty()) {
            options.show();
            QVERIFY(QTest::qWaitForWindowExposed(&options));
            QVERIFY(options.grab().save(folder + QStringLiteral("/options.png")));
        }
    }

    void deleteKeyAsksInHotWatch() {
        // Key clicks go to the focus widget, which needs an active window. The options dialog
        // shown while grabbing screenshots may have taken activation.
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        page_->selectWatchList(WatchList::Hot);
        page_->grid()->setFocus();
        page_->grid()->setCurrentIndex(page_->grid()->model()->index(0, 0));
        QCOMPARE(QApplication::focusWidget(), page_->grid());
        const QString symbol = cell(0, QStringLiteral("SYMBOL"));
        const QString company = cell(0, QStringLiteral("COMPANY"));
        messages_.clear();
        // The first press gets Cancel from the responder, so the question is recorded and the row
        // stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(messages_, QStringList{deleteHotWatchQuestion(symbol, company)});
        QCOMPARE(page_->model().rowCount(), 2); // answered Cancel
        // Answering Ok deletes the row from Hot Watch, which keeps one row for the rest of the
        // run.
        setMessageResponder([](const MessageRequest&) { return MessageResult::Ok; });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(page_->model().rowCount(), 1);
        // Puts back the recording, cancelling responder that the remaining tests expect.
        setMessageResponder([this](const MessageRequest& r) {
            messages_ << r.text;
            return MessageResult::Cancel;
        });
        // In Account Watch the key does nothing.
        page_->selectWatchList(WatchList::Account);
        messages_.clear();
        QTest::keyClick(page_->grid(), Qt::Key_Delete);
        QVERIFY(messages_.isEmpty());
        // Both holdings remain, because deleting only applies to the Hot Watch list.
        QCOMPARE(page_->model().rowCount(), 2);
    }

    // The trade commands hand the current row over, Account Watch with the holding's own name.
    void tradeCommandsHandTheRowOver() {
        page_->selectWatchList(WatchList::Account);
        QSignalSpy trades(page_.get(), &UpdatePage::tradeRequested);
        QMenu* menu = page_->quickMenu();
        // With no current row, the menu's enabling step, run by the emitted aboutToShow, leaves
        // Sell disabled.
        page_->grid()->setCurrentIndex({});
        emit menu->aboutToShow();
        QVERIFY(!child<QAction>(menu, "mnuSell")->isEnabled());
        // The earlier sorting makes the row order uncertain, so the Beta row is looked up by its
        // symbol.
        const int beta = cell(0, QStringLiteral("SYMBOL")) == u"BETA" ? 0 : 1;
        page_->grid()->setCurrentIndex(page_->grid()->model()->index(beta, 1));
        emit menu->aboutToShow();
        QVERIFY(child<QAction>(menu, "mnuSell")->isEnabled());
        child<QAction>(menu, "mnuSell")->trigger();
        QCOMPARE(trades.size(), 1);
        QCOMPARE(trades.at(0).at(0).value<StartKind>(), StartKind::Sell);
        WatchHandOver row = trades.at(0).at(1).value<WatchHandOver>();
        // The holding's own SECURITY name is handed over, not the quote's company name.
        QCOMPARE(row.security, QStringLiteral("Beta Inc"));
        QCOMPARE(row.symbol, QStringLiteral("BETA"));
        // The side comes from the purchase's L_S value.
        QCOMPARE(row.side, QStringLiteral("L"));
        QCOMPARE(row.price, cell(beta, QStringLiteral("CURR_PRICE")));

        // Only one Hot Watch row is left after the delete test. Its COMPANY column supplies the
        // security name, because that list has no holding behind it.
        page_->selectWatchList(WatchList::Hot);
        page_->grid()->setCurrentIndex(page_->grid()->model()->index(0, 0));
        emit menu->aboutToShow();
        child<QAction>(menu, "mnuBuyHot")->trigger();
        QCOMPARE(trades.size(), 2);
        QCOMPARE(trades.at(1).at(0).value<StartKind>(), StartKind::Buy);
        row = trades.at(1).at(1).value<WatchHandOver>();
        QCOMPARE(row.security, cell(0, QStringLiteral("COMPANY")));
        QCOMPARE(row.symbol, cell(0, QStringLiteral("SYMBOL")));
        QCOMPARE(row.price, cell(0, QStringLiteral("CURR_PRICE")));
    }

    // An arrangement of Hot Watch, with the stored font: applied again each time the list is
    // shown, and only on its own list.
    void hotWatchArrangementComesBack() {
        // Size 11 and bold are the two fields checked against the grid after showStep applies the
        // description.
        const FontDescription font{QStringLiteral("DejaVu Sans"), 11, true, false, false, false,
                                   QStringLiteral("clWhite")};
        page_->setFontDescription(formatFontDescription(font));
        page_->showStep();
        QCOMPARE(page_->grid()->font().pointSize(), 11);
        QVERIFY(page_->grid()->font().bold());
        const QStringList accountColumns = page_->model().columns();
        page_->selectWatchList(WatchList::Hot);
        QCOMPARE(page_->model().columns().mid(0, 3),
                 (QStringList{"SYMBOL", "COMPANY", "CURR_PRICE"}));
        bool arranged = false;
        // The dialog runs modally inside trigger(), so this queued call runs in the dialog's event
        // loop. A failed QVERIFY there only leaves the lambda, which the arranged flag then
        // exposes.
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<ArrangeColumnsDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->lists().visible.mid(0, 3),
                     (QStringList{"Symbol", "Company", "Curr_price"}));
            auto* shown = child<QListWidget>(d, "lbvisible");
            shown->setCurrentRow(1); // Company
            d->hideSelected();
            // With Company hidden, Volume moves up two places to sit third, right after
            // Curr_price.
            shown->setCurrentRow(int(d->lists().visible.indexOf(QStringLiteral("Volume"))));
            d->moveSelected(-1);
            d->moveSelected(-1);
            arranged = true;
            QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
        });
        // Returns only after OK closes the dialog, so the new columns are already applied.
        child<QAction>(page_->quickMenu(), "ArrangeColumns1")->trigger();
        QVERIFY(arranged);
        const QStringList hot = page_->model().columns();
        QVERIFY(!hot.contains(QStringLiteral("COMPANY")));
        QCOMPARE(hot.mid(0, 4), (QStringList{"SYMBOL", "CURR_PRICE", "VOLUME", "HIGHPRICE"}));
        // Column 2 carries the title form of the field name, as the dialog showed it.
        QCOMPARE(page_->grid()->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Volume"));

        // The Account Watch columns are unaffected, so each list keeps its own arrangement.
        page_->selectWatchList(WatchList::Account);
        QCOMPARE(page_->model().columns(), accountColumns);
        page_->selectWatchList(WatchList::Hot);
        QCOMPARE(page_->model().columns(), hot);
        QCOMPARE(page_->grid()->font().pointSize(), 11);
        grab("update-hot-arranged");

        // The page shown again, as after the program starts anew: still arranged.
        page_->showStep();
        page_->selectWatchList(WatchList::Hot);
        QCOMPARE(page_->model().columns(), hot);
        // Removes the Hot Watch layout this test stored, so the database holds no arrangement made
        // by the test.
        dropLayout(account_->db(), LayoutGrid::HotWatch);
    }
};

// Creates the QApplication that the widgets need and runs the slots in order.
QTEST_MAIN(TestUpdatePage)
#include "test_update_page.moc"
