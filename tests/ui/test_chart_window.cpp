// The security chart window in the main window: opened from the Update page on the grid's row,
// one at a time, following the row clicked, closed with the page, the menus off while a chart
// is fetched, the symbol field from the keyboard; and the drawn chart view on hand-built lines.
// Pictures come from a local server through a quote-service.txt in the data folder. Set
// HOLDFOLIO_GRAB_DIR to keep pictures of the window in both layouts and both modes.
#include "app/market/PriceChart.h"
#include "app/market/QuoteServiceSettings.h"
#include "app/session/SecurityChartState.h"
#include "app/settings/SecretStore.h"
#include "app/settings/Settings.h"
#include "app/store/Account.h"
#include "app/store/Accounts.h"
#include "app/store/Rows.h"
#include "app/ui/AccountsDialog.h"
#include "app/ui/ChartWindow.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainWindow.h"
#include "app/ui/MessageBox.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/PriceChartView.h"
#include "app/ui/UpdatePage.h"
#include "common/Paths.h"
#include "tests/support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>
#include <QtTest>

using namespace holdfolio;
using holdfolio::test::TestHttpServer;

namespace {

// Looks up a child by object name and ends the whole test run with a fatal message when it is
// missing, so the tests never have to guard against a null widget.
template <class T> T* child(const QObject* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1StringView(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// A picture of the given size, as the chart service would send it.
QByteArray picture(QSize size, const QString& text) {
    // Each picture is a real PNG of exactly the asked size, which lets the tests compare the shown
    // pixmap's size with the small or large layout's size.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf6, 0xfa));
    QPainter p(&image);
    p.setPen(QPen(QColor(0x1a, 0x5f, 0xb4), 2));
    QPolygon line;
    // The polyline runs from 10 pixels in from each side in 12-pixel steps; its swing is a quarter
    // of the height around the middle, so it always stays inside the image.
    for (int x = 10; x < size.width() - 10; x += 12)
        line << QPoint(x, size.height() / 2 + int(size.height() / 4.0 * std::sin(x / 30.0)));
    p.drawPolyline(line);
    p.setPen(Qt::black);
    // The text, usually the route's path, is drawn in the top-left corner, so a kept picture shows
    // which request produced it.
    p.drawText(image.rect().adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, text);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds 250 daily closes and a second line that starts at the 50th point, so it has 201 points,
// which chartViewDrawsTheLines counts on.
PriceChartData handBuilt() {
    PriceChartData d;
    d.title = QStringLiteral("MSFT, 1 Year");
    d.valueTitle = QStringLiteral("Price");
    d.note = QStringLiteral("Prices are daily closes from Stooq.");
    ChartLine price{QStringLiteral("MSFT"), {}};
    ChartLine average{QStringLiteral("50-day average"), {}};
    // A fixed start date keeps the axis ends the same on every run.
    const QDate start(2025, 12, 12);
    for (int i = 0; i < 250; ++i) {
        // For example, i = 0 gives 380, and the slope of 0.2 per point adds 49.8 by i = 249.
        const double close = 380 + 40 * std::sin(i / 25.0) + i * 0.2;
        // Dates are spread over about a year with integer division: i = 1 gives day 1, and i = 249
        // gives 249 * 365 / 250 = 363.
        price.points << PricePoint{start.addDays(i * 365 / 250), close};
        if (i >= 49)
            average.points << PricePoint{start.addDays(i * 365 / 250), close - 6};
    }
    d.lines = {price, average};
    return d;
}

} // namespace

// Each test gets a freshly built main window on its own settings file. The data folder, the
// account and the local server are set up only once, by initTestCase.
class TestChartWindow : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    // Serves the chart pictures and the price history; each request it receives is recorded so
    // that tests can check which paths the window asked for.
    TestHttpServer server_;
    // Path of the settings file of the running test, named after the test function so that no test
    // inherits another's choices.
    QString ini_;
    QString folder_;
    // Rebuilt by init and destroyed by cleanup around each test.
    std::unique_ptr<MainWindow> main_;
    // Texts of any message boxes the application tried to show; the tests expect this list to stay
    // empty.
    QStringList messages_;

    // The Update page is found through the page control at its fixed index; a null result would
    // mean the page type changed.
    UpdatePage* updatePage() const {
        return qobject_cast<UpdatePage*>(main_->pageControl()->widget(MainWindow::PageUpdate));
    }
    QTabBar* updateTabs() const { return child<QTabBar>(updatePage(), "tabUpdate"); }
    // Null when no chart window is open; the tests rely on this to see that it has closed.
    ChartWindow* chart() const { return main_->chartWindow(); }
    // Turns each recorded request back into path plus "?query", leaving out the "?" when there is
    // no query, so the lists compare directly with route strings.
    QStringList paths() const {
        QStringList out;
        for (const TestHttpServer::Request& r : server_.requests())
            out << r.path + (r.query.isEmpty() ? QString() : u'?' + r.query);
        return out;
    }
    // menusEnabled and menusDisabled are both needed, because a mix of states is neither all on
    // nor all off.
    bool menusEnabled() const {
        for (const QAction* a : main_->mainMenu().titles)
            if (!a->isEnabled())
                return false;
        return true;
    }
    bool menusDisabled() const {
        for (const QAction* a : main_->mainMenu().titles)
            if (a->isEnabled())
                return false;
        return true;
    }
    // Panel 1 of the status bar holds the application status that the chart reports into.
    QString applicationStatus() const { return main_->statusPanel(1)->text(); }

    // Writes straight into the settings store; it is called before a chart is opened, so the
    // window starts in the chosen mode.
    void setSource(const char* name) {
        main_->settings().store().setValue(QStringLiteral("Charts/Source"),
                                           QLatin1StringView(name));
    }

    // Clicks the row of this symbol in the Update grid, as a person does.
    void clickRow(const QString& symbol) {
        QTableView* grid = updatePage()->grid();
        // Looks up the SYMBOL column by name so the click lands on a real cell whatever the column
        // order is.
        const int column = int(updatePage()->model().columns().indexOf(QStringLiteral("SYMBOL")));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex at = grid->model()->index(row, column);
            // The symbol is compared through the page's model rather than the view, because the
            // view may display it differently.
            if (updatePage()->model().value(row, QStringLiteral("SYMBOL")).toString() == symbol) {
                // Scrolling first makes sure the cell's visual rectangle is inside the viewport
                // before it is clicked.
                grid->scrollTo(at);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(at).center());
                // Checks that the click really moved the page's current row, since the chart
                // follows that row.
                QCOMPARE(updatePage()->currentSymbol(), symbol);
                return;
            }
        }
        QFAIL("no such row");
    }

    void clickChartTab() {
        QTabBar* tabs = updateTabs();
        // Clicking the chart tab is what opens the chart window for the current row.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kUpdateTabChart).center());
    }

    void openOnMsft() {
        clickRow(QStringLiteral("MSFT"));
        clickChartTab();
        QVERIFY(chart());
        QVERIFY(chart()->isVisible());
        // The window is no longer busy once the click returns, so the first picture has already
        // been fetched by then.
        QVERIFY(!chart()->busy());
    }

    // The drawn chart has its size, or on a screen too small for it, what the screen leaves.
    static void drawnAreaIs(ChartWindow* window, QSize wanted) {
        // The chart panel's contents rectangle is the area the chart is drawn in, so the window
        // frame is left out of the comparison.
        const QSize area = child<QWidget>(window, "pnlChart")->contentsRect().size();
        if (area == wanted)
            return;
        // An area larger than the wanted size fails in either dimension; a smaller one is then
        // checked against the screen's available geometry.
        QVERIFY(area.width() <= wanted.width() && area.height() <= wanted.height());
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY2(window->frameGeometry().width() <= screen.width() + 1 ||
                     window->frameGeometry().height() <= screen.height() + 1,
                 "shrunk although the screen had room");
    }

    // The server holds this picture back far longer than any test waits: only a cancel ends
    // its transfer. init() serves it again for the next test.
    void holdBack(const QString& path) {
        TestHttpServer::Answer slow;
        // The picture has the small layout's size, so when it does arrive it would look like a
        // normal answer.
        slow.body = picture(ChartWindow::kSmallPicture, QStringLiteral("late"));
        slow.delayMs = 60000;
        // This replaces the route's answer for the rest of the test only, because init serves
        // every route again before the next one.
        server_.setAnswer(path, slow);
    }

    // Runs act once, as soon as the chart window is fetching (from inside its transfer).
    void whenBusy(std::function<void()> act) {
        // The timer belongs to the test object and fires every 2 ms from any event loop, including
        // the one that runs while the chart window fetches.
        auto* poll = new QTimer(this);
        poll->setInterval(2);
        connect(poll, &QTimer::timeout, this, [this, poll, act = std::move(act)] {
            if (!chart() || !chart()->busy())
                return;
            // The timer is stopped before act runs, so that an act which spins the event loop
            // itself cannot start a second time.
            poll->stop();
            poll->deleteLater();
            act();
        });
        poll->start();
    }

    // Tab through the focus chain until w has the focus.
    static void tabTo(QWidget* w) {
        // At most 20 Tab presses are tried, so a widget that is outside the focus chain fails the
        // compare instead of looping forever.
        for (int i = 0; i < 20 && QApplication::focusWidget() != w; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w);
    }

    void grab(QWidget* w, const QString& name) {
        // Without the environment variable nothing is saved, so normal runs write no files.
        const QString dir = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // The short wait lets pending paint events land before the window is grabbed.
        QTest::qWait(50);
        QVERIFY(w->grab().save(dir + u'/' + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // The port is needed before the quote-service text can be rewritten to point at it.
        QVERIFY(server_.listen());
        // The chart service at the local server: lines 17 to 28 as shipped, with its host.
        QStringList lines = shippedQuoteServiceText().split(u'\n');
        // Each of these lines keeps its URL's path while the host becomes the local server;
        // because QUrl's path drops the query, a trailing "?s=" is added back on.
        for (int n = 20; n <= 28; ++n)
            lines[n] = server_.url(QUrl(lines[n]).path() +
                                   (lines[n].endsWith(QStringLiteral("?s=")) ? "?s=" : ""));
        // Written into the data folder under the name the application looks for, so it replaces
        // the chart service addresses that ship with it.
        QFile own(home_.filePath(QLatin1StringView(kQuoteServiceFileName)));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write(lines.join(u'\n').toUtf8());
        own.close();

        folder_ = createAccount(accountsRoot(home_.path()), {QStringLiteral("Charts")});
        Account account(connectAccount(folder_), folder_);
        // n makes the three REC_TIME values differ by a second: 00, 01 and 02.
        int n = 0;
        for (const auto& [security, symbol] :
             {std::pair{"Microsoft", "MSFT"}, std::pair{"Intl Business", "IBM"},
              std::pair{"No Picture", "NOPICTURE"}}) {
            // Each symbol gets an info row and one buy of 10 shares, which is enough for it to
            // appear in the Update grid.
            insertRow(account.db(), schema::info,
                      {{"SECURITY", security},
                       {"SYMBOL", symbol},
                       {"XTYPE", "Stock"},
                       {"CURR_PRICE", 100.0}});
            insertRow(account.db(), schema::invest,
                      {{"SECURITY", security},
                       {"XDATE", "2026-01-02 00:00:00"},
                       {"SHARES", 10.0},
                       {"SHARES_SQL", 10.0},
                       {"NEWSHARES", 0.0},
                       {"PRICE", 90.0},
                       {"CATAGORY", "Buy"},
                       {"NET", 900.0},
                       {"NETD", 900.0},
                       {"L_S", "L"},
                       {"REC_TIME", QStringLiteral("2026-01-02 10:00:0%1").arg(n++)}});
        }
        // Answers every message box with Cancel at once and records its text, so no modal box can
        // block a test.
        setMessageResponder([this](const MessageRequest& r) {
            messages_ << r.text;
            return MessageResult::Cancel;
        });
    }

    void init() {
        // These routes are served again before every test, undoing any holdBack from the test
        // before.
        for (const char* path : {"/c/0b/m/msft.gif", "/c/0b/i/ibm.gif", "/t", "/v"})
            server_.serve(QLatin1StringView(path),
                          picture(ChartWindow::kSmallPicture, QLatin1StringView(path)));
        for (const char* path : {"/c/3m/m/msft.gif", "/c/3mm/m/msft.gif", "/b", "/w"})
            server_.serve(QLatin1StringView(path),
                          picture(ChartWindow::kLargePicture, QLatin1StringView(path)));
        // An HTML body on a picture's path checks how the window handles an answer that is not an
        // image.
        server_.serve(QStringLiteral("/c/0b/n/nopicture.gif"), "<html>Not here</html>");
        // The settings file is named after the running test function, so each test starts from
        // settings of its own.
        ini_ = home_.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        {
            QSettings ini(ini_, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Version/ShowVersion"), QStringLiteral("0"));
            // The version check is pointed at a local address so that it fails; init waits below
            // for the status this leaves.
            ini.setValue(QStringLiteral("Version/SiteUrl"), QStringLiteral("http://127.0.0.1:9"));
            ini.setValue(QStringLiteral("StartForm"), QStringLiteral("True"));
            // No drawn chart may reach out of the machine.
            ini.setValue(QStringLiteral("Quotes/StooqUrl"), server_.url(QStringLiteral("/q/l/")));
            ini.setValue(QStringLiteral("Charts/Source"), QStringLiteral("picture"));
        }
        main_ = std::make_unique<MainWindow>(
            home_.path(), std::make_unique<Settings>(ini_, std::make_shared<MemorySecretStore>()));
        main_->resize(1000, 640);
        // The Accounts dialog of the start-up opens the account, on the Update page.
        bool opened = false;
        // The start-up opens the Accounts dialog modally; this poll fires inside its event loop,
        // picks the test account and clicks Select.
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<AccountsDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            dialog->selectFolder(folder_);
            child<QPushButton>(dialog, "butSelect")->click();
            opened = true;
        });
        poll.start();
        main_->show();
        // Waiting for exposure first means that the later checks run against a window that is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        QTRY_VERIFY(opened);
        QTRY_COMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageUpdate));
        // The silent version check of the start-up reports in the application-status panel;
        // waiting for it keeps it from landing in the middle of a chart's status lines.
        QTRY_COMPARE(applicationStatus(),
                     QStringLiteral("Version status was not verifyed, Unable to connect!"));
        // Requests and messages from the start-up are dropped, so each test sees only its own.
        server_.clearRequests();
        messages_.clear();
    }

    void cleanup() {
        main_.reset();
        // Deletes objects queued with deleteLater, such as a closed chart window, before the next
        // test builds a new main window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensSmallOnTheRowAndFollowsIt() {
        openOnMsft();
        ChartWindow* window = chart();
        QCOMPARE(window->objectName(), QStringLiteral("TfrmChart"));
        // Counting the ChartWindow children checks that a single window is ever open.
        QCOMPARE(main_->findChildren<ChartWindow*>().size(), 1);
        QCOMPARE(child<QLabel>(window, "Label5")->text(), QStringLiteral("MSFT Chart Information"));
        QCOMPARE(child<QLineEdit>(window, "txtStock")->text(), QStringLiteral("msft"));
        QCOMPARE(child<QPushButton>(window, "lnkLayout")->text(),
                 QStringLiteral("Click for Large"));
        // In the small layout the period is chosen with radio buttons, so the list stays hidden
        // but still holds "1 Year".
        QVERIFY(!child<QComboBox>(window, "cboPeriod")->isVisible());
        QCOMPARE(child<QComboBox>(window, "cboPeriod")->currentText(), QStringLiteral("1 Year"));
        QVERIFY(child<QRadioButton>(window, "optOneYear")->isVisible());
        QVERIFY(child<QRadioButton>(window, "optOneYear")->isChecked());
        QCOMPARE(child<QRadioButton>(window, "optYahoo")->text(), QStringLiteral("Yahoo"));
        // The first request is replaced by the second before it could show.
        QCOMPARE(paths(), QStringList{QStringLiteral("/c/0b/m/msft.gif")});
        const QLabel* shown = child<QLabel>(window, "imgChart");
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->pixmap().size(), ChartWindow::kSmallPicture);
        // This status line is written when a fetch ends, and it appears again after a cancel.
        QCOMPARE(applicationStatus(), QStringLiteral("Processing chart complete"));
        QVERIFY(menusEnabled());
        QVERIFY(child<QPushButton>(window, "butClose")->isVisible());
        QVERIFY(!child<QPushButton>(window, "butCancel")->isVisible());
        grab(window, QStringLiteral("chart-picture-small"));

        // A second "Show Chart" leaves the window as it is.
        updatePage()->quickMenu()->findChild<QAction*>(QStringLiteral("mnuShowChart"))->trigger();
        // The same pointer shows that the open window was kept and not rebuilt.
        QCOMPARE(chart(), window);
        QCOMPARE(main_->findChildren<ChartWindow*>().size(), 1);

        // Clicking another row while the window is open fetches that row's chart in the same
        // window.
        clickRow(QStringLiteral("IBM"));
        QCOMPARE(child<QLabel>(window, "Label5")->text(), QStringLiteral("IBM Chart Information"));
        QCOMPARE(paths().last(), QStringLiteral("/c/0b/i/ibm.gif"));
        QVERIFY(child<QRadioButton>(window, "optOneYear")->isChecked());

        // A body that is no picture is said in words.
        clickRow(QStringLiteral("NOPICTURE"));
        // The no-picture text goes into the picture label and no message box is raised, which is
        // why messages_ stays empty.
        QCOMPARE(shown->text(), QLatin1StringView(kChartNoPicture));
        QVERIFY(messages_.isEmpty());
    }

    void leavingTheUpdatePageClosesIt() {
        openOnMsft();
        // QPointer turns null once the window is really deleted, which happens only after the
        // deferred delete.
        QPointer<ChartWindow> window = chart();
        QCOMPARE(updateTabs()->currentIndex(), kUpdateTabChart);
        QTabBar* pages = main_->pageControl()->tabBar();
        QTest::mouseClick(pages, Qt::LeftButton, {},
                          pages->tabRect(MainWindow::PageActivity).center());
        // The main window forgets the chart at once, even before the widget itself is gone.
        QVERIFY(!chart());
        QTRY_VERIFY(!window);
        // Leaving the page also sets the Update tabs back to the first tab.
        QCOMPARE(updateTabs()->currentIndex(), 0);

        // Back on the page, no row chosen yet: the first row's chart.
        QTest::mouseClick(pages, Qt::LeftButton, {},
                          pages->tabRect(MainWindow::PageUpdate).center());
        // With no row chosen the chart falls back to the first row, which here is IBM.
        QVERIFY(!updatePage()->grid()->currentIndex().isValid());
        clickChartTab();
        QVERIFY(chart());
        QCOMPARE(child<QLabel>(chart(), "Label5")->text(), QStringLiteral("IBM Chart Information"));
    }

    void closeSelectsTheFirstTabAndAllowsAnother() {
        openOnMsft();
        QPointer<ChartWindow> window = chart();
        // Close works like leaving the page: the window goes away and the first tab is selected
        // again.
        QTest::mouseClick(child<QPushButton>(window, "butClose"), Qt::LeftButton);
        QVERIFY(!chart());
        QTRY_VERIFY(!window);
        QCOMPARE(updateTabs()->currentIndex(), 0);
        // A new window opens on the row that is still current, so MSFT.
        updatePage()->quickMenu()->findChild<QAction*>(QStringLiteral("mnuShowChart"))->trigger();
        QVERIFY(chart());
        QCOMPARE(child<QLabel>(chart(), "Label5")->text(),
                 QStringLiteral("MSFT Chart Information"));
    }

    // While msft's picture is held back by the server: the menus off, Cancel and the status;
    // then Cancel ends it.
    void menusAreOffWhileAChartIsFetched() {
        // Only MSFT is held back, so the window stays busy until Cancel is clicked.
        holdBack(QStringLiteral("/c/0b/m/msft.gif"));
        bool seen = false;
        // The lambda runs while the fetch is in progress, and its Cancel click is what lets
        // clickChartTab return.
        whenBusy([&] {
            seen = true;
            QVERIFY(menusDisabled());
            QCOMPARE(applicationStatus(), QStringLiteral("Processing chart one moment please...."));
            QVERIFY(child<QPushButton>(chart(), "butCancel")->isVisible());
            QVERIFY(!child<QPushButton>(chart(), "butClose")->isVisible());
            QCOMPARE(child<QLabel>(chart(), "lblProcessing")->text(),
                     QStringLiteral("Processing Chart Request"));
            grab(chart(), QStringLiteral("chart-busy"));
            QTest::mouseClick(child<QPushButton>(chart(), "butCancel"), Qt::LeftButton);
        });
        clickRow(QStringLiteral("MSFT"));
        clickChartTab();
        // seen shows that the busy state was actually reached before the checks that follow.
        QVERIFY(seen);
        QVERIFY(chart() && !chart()->busy());
        QVERIFY(child<QPushButton>(chart(), "butClose")->isVisible());
        QVERIFY(!child<QPushButton>(chart(), "butCancel")->isVisible());
        QVERIFY(menusEnabled());
        QCOMPARE(applicationStatus(), QStringLiteral("Processing chart complete"));
        QVERIFY(messages_.isEmpty());
    }

    // A picture that showed stays when the next one is cancelled; a row clicked while one is
    // fetched takes its place.
    void cancelKeepsThePictureAndANewerRowWins() {
        openOnMsft();
        const QLabel* shown = child<QLabel>(chart(), "imgChart");
        // The cache key identifies this exact pixmap, so a later equal key means it was kept
        // rather than replaced.
        const qint64 msft = shown->pixmap().cacheKey();
        holdBack(QStringLiteral("/c/0b/m/msft.gif"));
        whenBusy(
            [&] { QTest::mouseClick(child<QPushButton>(chart(), "butCancel"), Qt::LeftButton); });
        // Clicking the current row again starts a new fetch, which is held back and then
        // cancelled.
        clickRow(QStringLiteral("MSFT"));
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->pixmap().cacheKey(), msft);
        QVERIFY(menusEnabled());

        // The IBM click happens while MSFT is being fetched, and the Yahoo button below is what
        // starts that fetch.
        whenBusy([&] { clickRow(QStringLiteral("IBM")); });
        // Clearing here leaves only the requests of the fetch that IBM replaces.
        server_.clearRequests();
        QTest::mouseClick(child<QRadioButton>(chart(), "optYahoo"), Qt::LeftButton);
        QVERIFY(!chart()->busy());
        // ibm in the place of the held-back msft. Whether msft reached the server before it was
        // cancelled is the transport's affair, and it may send a cancelled GET twice; what counts
        // is that ibm is asked for once, last, and shows.
        const QStringList requested = paths();
        QCOMPARE(requested.last(), QStringLiteral("/c/0b/i/ibm.gif"));
        QCOMPARE(requested.count(QStringLiteral("/c/0b/i/ibm.gif")), 1);
        // Every request other than the single IBM one must be for MSFT.
        QCOMPARE(requested.count(QStringLiteral("/c/0b/m/msft.gif")), requested.size() - 1);
        QCOMPARE(child<QLabel>(chart(), "Label5")->text(), QStringLiteral("IBM Chart Information"));
        QVERIFY(!shown->pixmap().isNull());
        // A different cache key shows that IBM's picture took the place of MSFT's.
        QVERIFY(shown->pixmap().cacheKey() != msft);
        QVERIFY(menusEnabled());
        QVERIFY(messages_.isEmpty());
    }

    void leavingThePageWhileAChartIsFetched() {
        holdBack(QStringLiteral("/c/0b/m/msft.gif"));
        QPointer<ChartWindow> window;
        whenBusy([&] {
            // The window is captured while it is busy, so the test can then see it destroyed
            // although its transfer was cut short.
            window = chart();
            QTabBar* pages = main_->pageControl()->tabBar();
            QTest::mouseClick(pages, Qt::LeftButton, {},
                              pages->tabRect(MainWindow::PageActivity).center());
        });
        clickRow(QStringLiteral("MSFT"));
        clickChartTab();
        // The window existed while busy, and chart() turns null as soon as the page is left.
        QVERIFY(window);
        QVERIFY(!chart());
        QTRY_VERIFY(!window);
        QCOMPARE(updateTabs()->currentIndex(), 0);
        QVERIFY(menusEnabled());
        QVERIFY(messages_.isEmpty());
    }

    void draggedByItsBackground() {
        openOnMsft();
        ChartWindow* window = chart();
        const QPoint before = window->pos();
        QWidget* heading = child<QLabel>(window, "Label5");
        // Pressing at (5, 5) and moving to (45, 35) should drag the window by (40, 30).
        QTest::mousePress(heading, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(heading, QPoint(45, 35));
        QTest::mouseRelease(heading, Qt::LeftButton, {}, QPoint(45, 35));
        QCOMPARE(window->pos(), before + QPoint(40, 30));
        // A control keeps its own presses.
        QWidget* field = child<QLineEdit>(window, "txtStock");
        // A drag started in the symbol field must not move the window, so its position stays where
        // the first drag left it.
        QTest::mousePress(field, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(field, QPoint(45, 35));
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(45, 35));
        QCOMPARE(window->pos(), before + QPoint(40, 30));
    }

    void keyboardTypesASymbolAndTheLayoutSwitches() {
        openOnMsft();
        ChartWindow* window = chart();
        window->activateWindow();
        // Activation is asynchronous, so it is awaited before the focus is checked.
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "txtStock"));
        // Ctrl+A selects the whole field, so the typed text replaces "msft".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("IBM"));
        // The heading follows the typed symbol at once, before Return fetches anything.
        QCOMPARE(child<QLabel>(window, "Label5")->text(), QStringLiteral("IBM Chart Information"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(paths().last(), QStringLiteral("/c/0b/i/ibm.gif"));
        // After Return the field shows the symbol in lower case and keeps the focus.
        QCOMPARE(child<QLineEdit>(window, "txtStock")->text(), QStringLiteral("ibm"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "txtStock"));

        // Back to msft, then the link by the keyboard: the large layout on "3 Month".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("msft"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* link = child<QPushButton>(window, "lnkLayout");
        tabTo(link);
        // Space activates the focused button, the same as a click.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(link->text(), QStringLiteral("Click for Small"));
        QCOMPARE(paths().last(), QStringLiteral("/c/3m/m/msft.gif"));
        // The large layout swaps the period radio buttons for the period list.
        QVERIFY(child<QComboBox>(window, "cboPeriod")->isVisible());
        QVERIFY(!child<QRadioButton>(window, "optOneYear")->isVisible());
        QCOMPARE(child<QLabel>(window, "imgChart")->pixmap().size(), ChartWindow::kLargePicture);
        grab(window, QStringLiteral("chart-picture-large"));

        // The type list by the keyboard: "Moving Avg".
        auto* type = child<QComboBox>(window, "cboChartType");
        QCOMPARE(type->currentText(), QStringLiteral("vs S&P 500"));
        tabTo(type);
        // Down moves to the next entry of the list and fetches at once, which gives the "3mm"
        // path.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(type->currentText(), QStringLiteral("Moving Avg"));
        QCOMPARE(paths().last(), QStringLiteral("/c/3mm/m/msft.gif"));
    }

    void drawnModeShowsTheFailureInPlaceOfTheChart() {
        // With no route for the price history here, the server answers 404 and the drawn view has
        // to show the failure.
        setSource("drawn");
        openOnMsft();
        ChartWindow* window = chart();
        PriceChartView* view = window->chartView();
        QVERIFY(view->isVisible());
        QVERIFY(view->showsMessage());
        QVERIFY(!view->message().isEmpty());
        QVERIFY(messages_.isEmpty());
        QVERIFY(menusEnabled());
        // In drawn mode the source choice is labelled Stooq, not Yahoo.
        QCOMPARE(child<QRadioButton>(window, "optYahoo")->text(), QStringLiteral("Stooq"));
        drawnAreaIs(window, ChartWindow::kSmallDrawn);
        grab(window, QStringLiteral("chart-drawn-small-failed"));
        // Hand-built lines stand in for the failed history, so that pictures of the drawn layout
        // can still be kept.
        view->showChart(handBuilt());
        grab(window, QStringLiteral("chart-drawn-small"));
        QTest::mouseClick(child<QPushButton>(window, "lnkLayout"), Qt::LeftButton);
        drawnAreaIs(window, ChartWindow::kLargeDrawn);
        view->showChart(handBuilt());
        grab(window, QStringLiteral("chart-drawn-large"));
    }

    // The whole way of a drawn chart: the quote source's history answer read, cached and drawn.
    void drawnModeDrawsTheSourcesHistory() {
        QByteArray csv = "Date,Open,High,Low,Close,Volume\r\n";
        const QDate today = QDate::currentDate();
        // 401 daily rows end today, with a close of 100 plus back modulo 30, so the last row, back
        // = 0, closes at 100.
        for (int back = 400; back >= 0; --back)
            csv += today.addDays(-back).toString(Qt::ISODate).toLatin1() + ",1,1,1," +
                   QByteArray::number(100 + back % 30) + ",1000\r\n";
        server_.serve(QStringLiteral("/q/d/l/"), csv);
        setSource("drawn");
        openOnMsft();
        ChartWindow* window = chart();
        PriceChartView* view = window->chartView();
        // The history is read asynchronously, so the test waits until the message is gone.
        QTRY_VERIFY(!view->showsMessage());
        const auto lines = view->chartView()->chart()->series();
        QCOMPARE(lines.size(), 1); // the small layout draws the close alone
        auto* close = qobject_cast<QLineSeries*>(lines.first());
        QVERIFY(close);
        QCOMPARE(close->name(), QStringLiteral("MSFT"));
        // "1 Year": the latest year of the answer's closes, the last one the answer's last.
        QVERIFY(close->count() > 250 && close->count() < 400);
        QCOMPARE(close->at(close->count() - 1).y(), 100.0);
        grab(window, QStringLiteral("chart-drawn-served"));

        // The large layout compares with the index, both rebased to 100; the cached history of
        // the day is used again, so only the index is asked for.
        server_.clearRequests();
        QTest::mouseClick(child<QPushButton>(window, "lnkLayout"), Qt::LeftButton);
        QTRY_COMPARE(view->chartView()->chart()->series().size(), 2);
        const auto rebased = qobject_cast<QLineSeries*>(view->chartView()->chart()->series().at(0));
        // Rebased to 100, a line's first point is 100 whatever its price is.
        QCOMPARE(rebased->at(0).y(), 100.0);
        QCOMPARE(server_.requests().size(), 1);
        QVERIFY(server_.requests().first().query.contains(QStringLiteral("spx")));
        grab(window, QStringLiteral("chart-drawn-served-large"));
    }

    void optionsChooseTheChartSource() {
        OptionsDialog* options = main_->optionsDialog();
        auto* box = child<QComboBox>(options, "cboChartSource");
        // The box's order is fixed, with drawn first, so index 0 picks "drawn".
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("Drawn from price history"));
        QCOMPARE(box->itemText(1), QStringLiteral("Picture service"));
        QCOMPARE(box->currentData().toString(), QStringLiteral("picture"));
        options->show();
        box->setCurrentIndex(0);
        child<QPushButton>(options, "butSave")->click();
        // The choice is saved both to the ini file and to the live settings object.
        QCOMPARE(QSettings(ini_, QSettings::IniFormat).value(QStringLiteral("Charts/Source")),
                 QVariant(QStringLiteral("drawn")));
        QCOMPARE(main_->settings().chartSource(), QStringLiteral("drawn"));
    }

    void chartViewDrawsTheLines() {
        PriceChartView view;
        // Resized to the large drawn size so that the chart has room for a title, a legend and
        // axes.
        view.resize(ChartWindow::kLargeDrawn);
        view.show();
        const PriceChartData data = handBuilt();
        view.showChart(data);
        QVERIFY(!view.showsMessage());
        QCOMPARE(view.note(), data.note);
        QChart* chart = view.chartView()->chart();
        QCOMPARE(chart->title(), QStringLiteral("MSFT, 1 Year"));
        const QList<QAbstractSeries*> series = chart->series();
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[0]->name(), QStringLiteral("MSFT"));
        // The second line has the 201 points that start at the 50th close.
        QCOMPARE(static_cast<QLineSeries*>(series[1])->count(), 201);
        auto* dates = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(dates);
        QCOMPARE(dates->min().date(), data.lines[0].points.first().date);
        QCOMPARE(dates->max().date(), data.lines[0].points.last().date);
        auto* values = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QCOMPARE(values->titleText(), QStringLiteral("Price"));
        // The starting values are far outside the closes, so the loop finds the real lowest and
        // highest close of both lines.
        double low = 1e9, high = -1e9;
        for (const ChartLine& line : data.lines)
            for (const PricePoint& p : line.points) {
                low = std::min(low, p.close);
                high = std::max(high, p.close);
            }
        QVERIFY(values->min() <= low && values->max() >= high);
        // The value axis must cover every close but be less than twice their spread, so the lines
        // are not pressed flat.
        QVERIFY(values->max() - values->min() < 2 * (high - low)); // not squashed flat
        QVERIFY(chart->legend()->isVisible());

        // One day alone still gets an axis of some width.
        PriceChartData one;
        // A single point gives the axis a range of zero, which the view has to widen.
        one.lines = {ChartLine{QStringLiteral("X"), {PricePoint{QDate(2026, 12, 11), 5}}}};
        view.showChart(one);
        dates = qobject_cast<QDateTimeAxis*>(view.chartView()->chart()->axes(Qt::Horizontal)[0]);
        QVERIFY(dates->min() < dates->max());
        QCOMPARE(dates->tickCount(), 2); // the day and the next, not one date six times
        // The note comes from the data, and this data has none, so it is cleared.
        QVERIFY(view.note().isEmpty());
    }

    void chartViewWithoutPricesSaysSo() {
        PriceChartView view;
        view.show();
        PriceChartData empty;
        // The line has no points at all, which the view shows as "No data".
        empty.lines = {ChartLine{QStringLiteral("X"), {}}};
        view.showChart(empty);
        QVERIFY(view.showsMessage());
        QCOMPARE(view.message(), QStringLiteral("No data"));
        view.showMessage(QStringLiteral("Exceeded the daily hits limit"));
        QCOMPARE(view.message(), QStringLiteral("Exceeded the daily hits limit"));
        // Showing a chart again replaces any message that was on screen.
        view.showChart(handBuilt());
        QVERIFY(!view.showsMessage());
    }
};

// Creates the QApplication the widgets need and runs each private slot as a test, with init before
// it and cleanup after it.
QTEST_MAIN(TestChartWindow)
#include "test_chart_window.moc"
