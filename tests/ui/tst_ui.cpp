// The main window shell and the Accounts dialog, driven as a user would, offscreen. Keys go to
// the control that has the keyboard focus, as a person's keys do.
#include "app/ledger/Recording.h"
#include "app/session/AccountSession.h"
#include "app/settings/Settings.h"
#include "app/store/Account.h"
#include "app/store/Backup.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/AccountsDialog.h"
#include "app/ui/Application.h"
#include "app/ui/CalculatorDialog.h"
#include "app/ui/CalendarDialog.h"
#include "app/ui/Help.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/MainWindow.h"
#include "app/ui/MessageBox.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/ServiceLoginDialog.h"
#include "app/ui/TrayIcon.h"
#include "app/ui/UpdatePage.h"
#include "common/Paths.h"
#include "common/http/HttpClient.h"
#include "tests/settings/CountingSecretStore.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <deque>

using namespace holdfolio;

namespace {

// Runs `act` on the next modal window as soon as it is up (exec() blocks the test otherwise).
// Gives up after five seconds, so that a window that never came cannot catch a later one. A
// window that `act` left open (a check failed in it) is closed, so that the test goes on.
QPointer<QTimer> onNextModal(const std::function<void(QWidget*)>& act) {
    // The poller is a parentless heap timer that deletes itself after its last tick. The QPointer
    // handed back lets a caller delete a poller that never fired, and it turns null once
    // deleteLater has run.
    auto* poll = new QTimer;
    // Polls every 5 ms, so the dialog's exec() has barely started when `act` runs.
    poll->setInterval(5);
    QElapsedTimer deadline;
    deadline.start();
    // The deadline is captured by value. The copy keeps measuring from the moment the poller was
    // made, not from the first tick.
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, act] {
        QWidget* w = QApplication::activeModalWidget();
        // Before the five seconds are up, a tick with no modal window does nothing. Once they are
        // up, the code falls through with `w` null, stops the timer and drops it without calling
        // `act`.
        if (!w && deadline.elapsed() < 5000)
            return;
        // Stopping comes before `act` runs. If `act` opens another modal window with exec(), the
        // nested event loop would otherwise fire this timer again and run `act` a second time on
        // the same window.
        poll->stop();
        poll->deleteLater();
        // The timed-out case: nothing to act on, and the poller is already stopped and queued for
        // deletion.
        if (!w)
            return;
        // The guard turns null if `act` closes a window that deletes itself on close. The check
        // below then sees no dialog instead of touching a freed one.
        QPointer<QWidget> modal(w);
        act(w);
        // Only a QDialog can be rejected. Rejecting it ends its exec(), so the blocked call in the
        // test returns and the test's remaining checks still run.
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    poll->start();
    return poll;
}

// Lists the menu as a person sees it. Hidden actions are skipped, a separator becomes "-", and
// captions keep their "&" mnemonic marks. So the data tables compare exact text, trailing spaces
// included.
QStringList captionsOf(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        if (a->isVisible())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Looks the child up recursively by object name. The warning names a missing child, so a later
// null use can be traced to the name that was asked for.
template <class T> T* child(const QObject* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1StringView(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

// The same lookup for actions, which sit among the window's descendants rather than in one menu.
QAction* action(const QObject* window, const QString& name) {
    QAction* a = window->findChild<QAction*>(name);
    if (!a)
        qWarning("no action %s", qPrintable(name));
    return a;
}

// Makes the window the active one, as a click on it would. Activation events still queued
// from a window that closed are handled first, so that none arrives later.
bool activate(QWidget* window) {
    // Lets queued activation and close events from an earlier window run now, before this window
    // is activated.
    QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    // Activation can be asynchronous on the platform, so the request is repeated every 10 ms for
    // up to five seconds. The result tells the caller whether the window really became active.
    while (QApplication::activeWindow() != window && waited.elapsed() < 5000) {
        window->activateWindow();
        QTest::qWait(10);
    }
    return QApplication::activeWindow() == window;
}

// A key as a person presses it: to an open pop-up menu, else to whatever has the keyboard focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // An open pop-up menu grabs the keyboard, so it is asked for first. Only without one does the
    // key go to the focused widget.
    QWidget* focus = QApplication::activePopupWidget();
    if (!focus)
        focus = QApplication::focusWidget();
    // A failing QVERIFY2 returns from press() only. The test is marked failed, and the caller's
    // later checks still run.
    QVERIFY2(focus, "nothing has the keyboard focus");
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}

// Receives the addresses the program hands to the desktop.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    // Every address handed over, in the order it came.
    QList<QUrl> urls;
public slots:
    // The method is found by name through setUrlHandler, so it has to stay a slot called exactly
    // "open".
    void open(const QUrl& url) { urls << url; }
};

// A double click as a person makes it: the first click, then the second one.
void doubleClick(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at) {
    // The plain click first gives the widget the press and release a person's first click makes.
    // Only then comes the double click, so the widget sees its current item set before the double
    // click arrives.
    QTest::mouseClick(w, button, mods, at);
    QTest::mouseDClick(w, button, mods, at);
}

} // namespace

// Each private slot is one test. init() and cleanup() give every test its own home folder,
// settings file, secret store and MainWindow. Message boxes never appear: the responder set in
// initTestCase records each request in shown_ and answers it from answers_.
class UiTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole run. The config folder and the message responder outlive every
    // single test.
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Points the XDG config lookup into the temporary folder, so anything written to the
        // default config place lands there and not in the user's own files.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        // Every message the program would show lands here instead of on screen.
        setMessageResponder([this](const MessageRequest& request) {
            shown_.push_back(request);
            // With no answer queued, a Yes/No question gets No and everything else gets Ok. For
            // example, the Exit question that Escape asks is answered No, so the window stays
            // open.
            if (answers_.empty())
                return request.buttons == MessageButtons::YesNo ? MessageResult::No
                                                                : MessageResult::Ok;
            // Queued answers are used front first, one per message, in the order the messages
            // come.
            const MessageResult r = answers_.front();
            answers_.pop_front();
            return r;
        });
    }

    // Runs before every test function and before every data row of one.
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        // One file per test function, for example "deleteAsksAndOnlyYesDeletes.ini". It is removed
        // first, so rows of the same function, and earlier runs, leave nothing behind.
        ini_ = config_.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(ini_);
        {
            // The start-up version check asks a port where nothing listens, and silently.
            QSettings ini(ini_, QSettings::IniFormat);
            // QSettings writes its values when it is destroyed at the end of this block. So they
            // are on disk before the Settings object below reads the file.
            ini.setValue(QStringLiteral("Version/ShowVersion"), QStringLiteral("0"));
            ini.setValue(QStringLiteral("Version/SiteUrl"), QStringLiteral("http://127.0.0.1:9"));
        }
        // A new store per test, so its call counts start at zero.
        secrets_ = std::make_shared<CountingSecretStore>();
        shown_.clear();
        answers_.clear();
        // The window is made last, after the file holds the values above, because it reads its
        // settings as it is built.
        main_ =
            std::make_unique<MainWindow>(home_->path(), std::make_unique<Settings>(ini_, secrets_));
    }

    void cleanup() {
        // The window goes first, while the home folder it was given still exists. The folder is
        // then deleted with everything the test left in it.
        main_.reset();
        home_.reset();
    }

    // Each row gives a menu's object name and its visible captions in order. The comparison is
    // exact, so trailing spaces such as "&Buy " and the double space in "Convert  &Accounts" are
    // part of what is checked.
    void menuTreeHasItsCaptionsAndSeparators_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("File") << "File1"
                              << QStringList{"&Accounts...",
                                             "&Passwords...",
                                             "-",
                                             "&Backup Account...",
                                             "&Restore Account...",
                                             "-",
                                             "&Import Transactions...",
                                             "Export Account To...",
                                             "-",
                                             "E&xit"};
        QTest::newRow("Passwords")
            << "Passwords" << QStringList{"&Add Password", "&Change Password"};
        QTest::newRow("Export") << "ExportAccountToQuicken1"
                                << QStringList{
                                       QStringLiteral("Intuit's Quicken 99\u00AE for Windows "),
                                       QStringLiteral("Microsoft\u00AE Investor "),
                                       "Microsoft Money 99 ",
                                       QStringLiteral("Microsoft\u00AE Excel"),
                                       QStringLiteral("Microsoft\u00AE Access"),
                                       "Standard Options [Txt,Html,Csv]"};
        QTest::newRow("Transaction") << "StockActivity"
                                     << QStringList{"&Buy ",
                                                    "&Sell",
                                                    "S&hort",
                                                    "&Cover",
                                                    "&Dividends",
                                                    "-",
                                                    "&Update Stock Prices",
                                                    "&Realtime Streamer",
                                                    "-",
                                                    "Stock S&plit",
                                                    "C&ash"};
        QTest::newRow("Dividends") << "Dividends" << QStringList{"&Reinvested", "&Cash"};
        QTest::newRow("Reports") << "Reports1"
                                 << QStringList{"Chart Portfolio",
                                                "-",
                                                "&Quote Performance",
                                                "&Buy History",
                                                "-",
                                                "&Sell History [Avg Cost]",
                                                "Sell History [FIFO]",
                                                "-",
                                                "Security &Information",
                                                "&Portfolio Type",
                                                "&Cash Transactions",
                                                "-",
                                                "Transaction History",
                                                "Brokerage History",
                                                "-",
                                                "Rate Of Return (ROR)",
                                                "Data History [Txt,Html,Csv]"};
        QTest::newRow("Options") << "Options1"
                                 << QStringList{"&Calculator", "Ca&lendar",
                                                "-",           "&Preferences",
                                                "-",           "Convert  &Accounts",
                                                "-",           "&Security Information",
                                                "-",           "Brokerage Information",
                                                "-",           "&Check for Latest Version",
                                                "-",           "&Data Connection Test"};
        QTest::newRow("Help") << "Help1" << QStringList{"&Contents",
                                                        "&Topic Search",
                                                        "&How to Use Help",
                                                        "&Holdfolio Basics",
                                                        "-",
                                                        "Holdfolio Home &Page",
                                                        "-",
                                                        "&About..."};
        QTest::newRow("tray") << "PopTrayMenu"
                              << QStringList{"&About", "&Restore Holdfolio Program", "-",
                                             "&Shutdown Holdfolio"};
    }
    void menuTreeHasItsCaptionsAndSeparators() {
        QFETCH(QString, menu);
        QFETCH(QStringList, captions);
        // The tray's pop-up menu is also found among the main window's children.
        const QMenu* m = main_->findChild<QMenu*>(menu);
        QVERIFY(m);
        QCOMPARE(captionsOf(m), captions);
        // Every action is checked, the hidden ones too: no menu item carries a keyboard shortcut
        // of its own.
        for (const QAction* a : m->actions())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    }

    void windowStartsLikeTheShell() {
        // The display name is set by the Application object made in main(). It differs from the
        // window title checked next.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Holdfolio 2000"));
        QCOMPARE(main_->objectName(), QStringLiteral("TfrmMain"));
        QCOMPARE(main_->windowTitle(), QStringLiteral("Holdfolio 7"));
        QCOMPARE(main_->minimumSize(), QSize(628, 476));
        QCOMPARE(main_->pageControl()->tabPosition(), QTabWidget::South);
        QStringList tabs;
        QStringList sheets;
        for (int i = 0; i < main_->pageControl()->count(); ++i) {
            tabs << main_->pageControl()->tabText(i);
            sheets << main_->pageControl()->widget(i)->objectName();
        }
        QCOMPARE(tabs, (QStringList{"Open Portfolio", "Activity", "Update", "Graphs", "Reports"}));
        QCOMPARE(sheets, (QStringList{"sTabSheet1", "sTabSheet2", "sTabSheet3", "sTabSheet4",
                                      "sTabSheet5"}));
        const QStringList panels{"Application Status", "Web Status", "Status Update Status",
                                 "Date Time Status"};
        // The status panels are numbered from 1, hence the shift by one into the list.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(main_->statusPanel(i)->text(), panels[i - 1]);
        QCOMPARE(main_->trayIcon()->toolTip(), QStringLiteral("Restore Holdfolio Program"));
        // The animation item is hidden, so captionsOf() leaves it out of the tray menu's list. It
        // can still be checked from code.
        QVERIFY(!action(main_.get(), QStringLiteral("AnimateIcon1"))->isVisible());
        main_->setTrayAnimation(true);
        QVERIFY(action(main_.get(), QStringLiteral("AnimateIcon1"))->isChecked());

        // A known size before showing makes the panel widths comparable. Four panels in 800 pixels
        // are expected to be equal within two pixels of rounding.
        main_->resize(800, 600);
        showMain();
        const int w1 = main_->statusPanel(1)->width();
        for (int i = 2; i <= 4; ++i)
            QVERIFY(qAbs(main_->statusPanel(i)->width() - w1) <= 2);
        // The clock ticks into the fourth panel.
        QTRY_VERIFY_WITH_TIMEOUT(main_->statusPanel(4)->text().endsWith(u' '), 2500);
        QVERIFY(main_->statusPanel(4)->text() != panels[3]);
    }

    // Which commands need an open account, before and after one is opened through the dialog
    // and after the dialog is cancelled again.
    void accountStatesSwitchTheCommands_data() {
        // The columns give the command's enabled state at three moments: a new window, after an
        // account has been opened, and after the Accounts dialog shown again was cancelled.
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("atCreation");
        QTest::addColumn<bool>("whenOpen");
        QTest::addColumn<bool>("afterCancel");
        struct Row {
            const char* item;
            bool atCreation, whenOpen, afterCancel;
        };
        // Each row is one action's object name with its three expected states. Names are used as
        // the program spells them.
        const Row rows[] = {
            {"OpenCabinet", true, true, true},
            {"Passwords", false, true, false},
            {"BackupCabinet", false, true, false},
            {"RestoreCabinet", false, true, false},
            {"ImportTransactions", false, true, false},
            // the dialog's start disables it; closing the dialog does not enable it
            {"ExportAccountToQuicken1", false, true, false},
            {"ExportOptions", false, true, false},
            {"Quickentm1", false, false, false},
            {"MicrosoftExcel1", true, true, true},
            {"StockActivity", false, true, false},
            {"Reports1", false, true, false},
            {"SecInfo", false, true, false},
            // enabled with an account and never disabled again
            {"menuconveracct", false, true, true},
            {"Caclulator", true, true, true},
            {"DataConnectionTest1", true, true, true},
            {"Exit", true, true, true},
            // the page keys, like the page tabs
            {"actNextPage", false, true, false},
        };
        // Each row is named after its action, so a failure names the command.
        for (const Row& r : rows)
            QTest::newRow(r.item) << QString::fromLatin1(r.item) << r.atCreation << r.whenOpen
                                  << r.afterCancel;
    }
    void accountStatesSwitchTheCommands() {
        QFETCH(QString, item);
        QFETCH(bool, atCreation);
        QFETCH(bool, whenOpen);
        QFETCH(bool, afterCancel);
        QAction* a = action(main_.get(), item);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), atCreation);
        // With no account, the page tabs cannot be clicked.
        QVERIFY(!main_->pageControl()->tabBar()->isEnabled());

        openAccount(QStringLiteral("Demo"));
        QCOMPARE(a->isEnabled(), whenOpen);
        QVERIFY(main_->pageControl()->tabBar()->isEnabled());

        // Cancelling the dialog shown again leaves the program with no account, so the commands
        // return to their afterCancel state.
        onNextModal([](QWidget* dialog) { child<QPushButton>(dialog, "butCancel")->click(); });
        main_->showAccounts();
        QCOMPARE(a->isEnabled(), afterCancel);
        QVERIFY(!main_->pageControl()->tabBar()->isEnabled());
        QVERIFY(!child<QToolButton>(main_.get(), "btnAccDrawer")->isChecked());
        // After the cancel, the title is the display name and not the title the window started
        // with.
        QCOMPARE(main_->windowTitle(), QStringLiteral("Holdfolio 2000"));
    }

    // File > Import Transactions: a CSV file asked for from the home folder, previewed in the
    // import window and imported with Enter; the Activity page hears of it from the account.
    void importTransactionsFromTheFileMenu() {
        openAccount(QStringLiteral("Imported"));
        // The file lies in the test's home folder, not in the folder the file dialog starts in. It
        // is picked by its full path below.
        const QString csv = home_->filePath(QStringLiteral("broker.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A header and two rows, a deposit and a buy, which is why two transactions are
            // reported imported.
            f.write("kind,date,security,symbol,shares,price,commission,amount,ratio\n"
                    "deposit,2024-01-02,,,,,,1000,\n"
                    "buy,2024-01-03,Acme Corp,ACME,10,10,,,\n");
        }
        QString title;
        QString folder;
        QString importWindow;
        // The spy is made after the account is open, so it counts only what the import announces.
        QSignalSpy changed(main_->session().account(), &Account::transactionsChanged);
        // The outer callback meets the file dialog. Accepting it lets the program open its import
        // window modally. The inner poller is started before accept(), so it is already polling
        // when that window's exec() begins. The outer poller stopped itself before calling this,
        // so it cannot take the import window.
        onNextModal([&](QWidget* w) {
            auto* files = qobject_cast<QFileDialog*>(w);
            QVERIFY(files);
            title = files->windowTitle();
            folder = files->directory().absolutePath();
            onNextModal([&](QWidget* import) {
                importWindow = import->objectName();
                // Waits until the import window is active, so the focused widget that gets Return
                // is one of its controls.
                QVERIFY(QTest::qWaitForWindowActive(import));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            files->selectFile(csv);
            static_cast<QDialog*>(files)->accept(); // QFileDialog hides accept()
        });
        action(main_.get(), QStringLiteral("ImportTransactions"))->trigger();
        QCOMPARE(title, QStringLiteral("Import Transactions"));
        // The dialog starts in the user's home folder, not in the test's temporary one.
        QCOMPARE(folder, QDir(QDir::homePath()).absolutePath());
        QCOMPARE(importWindow, QStringLiteral("frmImport"));
        QCOMPARE(texts(), QStringList{QStringLiteral("2 transactions imported.")});
        // One announcement for the whole import, not one per imported row.
        QCOMPARE(changed.count(), 1);
    }

    void openingGoesToThePageOfTheStartChoice_data() {
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("page");
        // The row's radio choice and the page the window should land on after opening.
        QTest::newRow("Account") << false << int(MainWindow::PageActivity);
        QTest::newRow("Update") << true << int(MainWindow::PageUpdate);
    }
    void openingGoesToThePageOfTheStartChoice() {
        QFETCH(bool, update);
        QFETCH(int, page);
        // Only the name is given; the account's other fields keep createAccount's defaults.
        createAccount(accountsRoot(home_->path()), {QStringLiteral("My Stocks")});
        bool pressedWhileShown = false;
        onNextModal([&](QWidget* dialog) {
            // Read inside the callback, that is while the dialog is still up.
            pressedWhileShown = child<QToolButton>(main_.get(), "btnAccDrawer")->isChecked();
            // Clicking the radio box saves the choice at once.
            child<QRadioButton>(dialog, update ? "optUpdate" : "optTrans")->click();
            // stored() reads the file itself, so this proves the click wrote to disk at once and
            // not at a later save.
            QCOMPARE(stored("StartForm"), update ? "True" : "False");
            qobject_cast<AccountsDialog*>(dialog)->selectFolder(accountsRoot(home_->path()) +
                                                                QStringLiteral("/My Stocks"));
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        QCOMPARE(main_->windowTitle(), QStringLiteral("Holdfolio My Stocks"));
        QCOMPARE(main_->pageControl()->currentIndex(), page);
        // Opening an account this way raises no message.
        QVERIFY(shown_.empty());
        // The drawer looked pressed while the dialog showed and is released now it has opened
        // an account, so the next click on it opens the dialog again.
        QVERIFY(pressedWhileShown);
        QVERIFY(!child<QToolButton>(main_.get(), "btnAccDrawer")->isChecked());
    }

    // Showing the Accounts dialog again brings the Info row's value up to date first, so the
    // dialog's Current Value counts trades made since the account was opened.
    void accountsDialogShowsCurrentTotals() {
        // The account gets a name, a type, a cost method and a fourth value. The method's trailing
        // space is part of the text the program uses.
        createAccount(
            accountsRoot(home_->path()),
            {QStringLiteral("Trades"), QStringLiteral("Personal"), QStringLiteral("FIFO "), 100});
        const QString folder = accountsRoot(home_->path()) + QStringLiteral("/Trades");
        onNextModal([folder](QWidget* dialog) {
            qobject_cast<AccountsDialog*>(dialog)->selectFolder(folder);
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        // The rows are written straight into the database behind the program's back. Nothing
        // announces them, so the dialog can show them only by recomputing. For example, 10 shares
        // of Acme at a current price of 12.5 give 125, shown as "$125.00".
        Database& db = main_->session().account()->db();
        db.exec(QStringLiteral("INSERT INTO info (SECURITY, CURR_PRICE) VALUES ('Acme', 12.5)"));
        db.exec(QStringLiteral(
            "INSERT INTO invest (SECURITY, XDATE, SHARES, SHARES_SQL, NEWSHARES, FEES, PRICE, "
            "CATAGORY, NET, NETD, L_S) VALUES ('Acme', '2026-01-05 00:00:00', 10, 10, 0, 0, 10, "
            "'Buy', 100, 100, 'L')"));
        QString shownValue;
        onNextModal([&shownValue, folder](QWidget* dialog) {
            qobject_cast<AccountsDialog*>(dialog)->selectFolder(folder);
            shownValue = child<QLabel>(dialog, "lblCurrentD")->text();
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->showAccounts();
        QCOMPARE(shownValue, QStringLiteral("$125.00"));
    }

    // Checks the dialog's names, captions, hints and defaults, then what selecting an account
    // shows.
    void accountsDialogHasItsControls() {
        const QString root = accountsRoot(home_->path());
        createAccount(root, {QStringLiteral("Red"), QStringLiteral("Trust"),
                             QStringLiteral("Average Cost"), 0});
        {
            // The extra connection ends with this block, before the dialog opens. Otherwise the
            // account would be in use, as in anAccountInUseIsShownAsAnError.
            auto db = connectAccount(root + QStringLiteral("/Red"));
            // A negative cash balance of -12.5 is expected as "(12.50)" in red. A value of 300 is
            // expected as "$300.00" in the green given by the colour 0,128,0.
            db->exec(QStringLiteral(
                "UPDATE invest SET CASH_BAL = -12.5, CURR_VALUE = 300 WHERE CATAGORY = 'Info'"));
        }
        onNextModal([&](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("TfrmAccount"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Holdfolio Portfolio Manager"));
            // The captions as shown, each with its Alt key.
            const std::pair<const char*, const char*> captions[] = {
                {"butNew", "&New"},       {"butSelect", "&Open"},
                {"butDelete", "&Delete"}, {"butCancel", "C&ancel"},
                {"butCreate", "C&reate"}, {"butCancelNewAccount", "Cance&l"},
                {"optTrans", "A&ccount"}, {"optUpdate", "&Update"}};
            // Mnemonic marks are compared as well, so a changed Alt key fails here.
            for (const auto& [name, text] : captions)
                QCOMPARE(child<QAbstractButton>(dialog, name)->text(), QLatin1StringView(text));
            const std::pair<const char*, const char*> hints[] = {
                {"butNew", "Create a new account"},
                {"butSelect", "Open an existing account"},
                {"butDelete", "Remove an account"},
                {"optTrans", "Open in transaction window"},
                {"optUpdate", "Open in update window"},
                {"lblFiledate", "Date account was last modified"}};
            // Searched as plain widgets, because the hint list holds a label as well as buttons.
            for (const auto& [name, hint] : hints)
                QCOMPARE(dialog->findChild<QWidget*>(name)->toolTip(), QLatin1StringView(hint));
            QVERIFY(child<QPushButton>(dialog, "butSelect")->isDefault());
            QCOMPARE(child<QGroupBox>(dialog, "grpStatus")->title(),
                     QStringLiteral("Account Status:"));
            auto* tree = child<QTreeWidget>(dialog, "sysTree");
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Holdfolio Portfolio"));
            // Until an account is picked, there is nothing to open.
            QVERIFY(!child<QPushButton>(dialog, "butSelect")->isEnabled());

            auto* dlg = qobject_cast<AccountsDialog*>(dialog);
            dlg->selectFolder(root + QStringLiteral("/Red"));
            QCOMPARE(child<QLabel>(dialog, "lblTypeAccD")->text(), QStringLiteral("Trust"));
            QCOMPARE(child<QLabel>(dialog, "lblMethodD")->text(), QStringLiteral("Average Cost"));
            auto* cash = child<QLabel>(dialog, "lblCashAmtD");
            auto* value = child<QLabel>(dialog, "lblCurrentD");
            QCOMPARE(cash->text(), QStringLiteral("(12.50)"));
            QCOMPARE(value->text(), QStringLiteral("$300.00"));
            QCOMPARE(cash->palette().color(QPalette::WindowText), QColor(Qt::red));
            QCOMPARE(value->palette().color(QPalette::WindowText), QColor(0, 128, 0));
            QVERIFY(child<QPushButton>(dialog, "butSelect")->isEnabled());
            QVERIFY(child<QPushButton>(dialog, "butDelete")->isEnabled());
            // Selecting an account in the dialog already changes the main window's password items:
            // Add becomes usable, Change does not.
            QVERIFY(action(main_.get(), QStringLiteral("MAddPassword"))->isEnabled());
            QVERIFY(!action(main_.get(), QStringLiteral("MChangePassword"))->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        main_->showAccounts();
        // Escape closes the dialog without opening anything, so the account commands stay off.
        QVERIFY(!action(main_.get(), QStringLiteral("StockActivity"))->isEnabled());
    }

    // Reopened while an account is open, the dialog shows no selection, so there is nothing to
    // open or delete until the user picks an account (Delete used to delete the open one).
    void reopenedDialogOffersNothingUntilAPick() {
        // The account is open before the dialog is shown again.
        const QString folder = openAccount(QStringLiteral("Open One"));
        onNextModal([&](QWidget* dialog) {
            QVERIFY(child<QTreeWidget>(dialog, "sysTree")->selectedItems().isEmpty());
            QCOMPARE(child<QLabel>(dialog, "lblTypeAccD")->text(), QString());
            QVERIFY(!child<QPushButton>(dialog, "butDelete")->isEnabled());
            QVERIFY(!child<QPushButton>(dialog, "butSelect")->isEnabled());
            // Enter presses the default button, Open, which has nothing to open.
            QTest::keyClick(dialog, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->showAccounts();
        // The open account's file is still there, so neither Return nor Cancel removed it.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/holdfolio.mdb")));
        QVERIFY(shown_.empty());
    }

    // Create selects the new account, so Open opens it; a refused name leaves nothing selected.
    void newAccountPanelCreatesSelectsAndRefuses() {
        // Starts with no account folders; the dialog is opened by showAccounts below.
        const QString root = accountsRoot(home_->path());
        onNextModal([&](QWidget* dialog) {
            auto* panel = child<QGroupBox>(dialog, "grpNewAccountBox");
            auto* create = child<QPushButton>(dialog, "butCreate");
            auto* name = child<QLineEdit>(dialog, "txtNewAcct");
            QVERIFY(!panel->isVisible());
            // The new-account fields' defaults are checked while their panel is still hidden.
            QCOMPARE(child<QLineEdit>(dialog, "meStartBal")->text(), QStringLiteral("0.00"));
            QCOMPARE(child<QComboBox>(dialog, "cboType")->currentText(),
                     QStringLiteral("Personal"));
            QCOMPARE(child<QComboBox>(dialog, "cboMethod")->currentText(), QStringLiteral("FIFO "));
            QCOMPARE(name->maxLength(), 35);

            child<QPushButton>(dialog, "butNew")->click();
            QVERIFY(panel->isVisible());
            // While the panel is open, these three buttons are disabled and also kept out of the
            // Tab order.
            for (const char* b : {"butNew", "butSelect", "butDelete"}) {
                QVERIFY2(!child<QPushButton>(dialog, b)->isEnabled(), b);
                QCOMPARE(child<QPushButton>(dialog, b)->focusPolicy(), Qt::NoFocus);
            }
            QVERIFY(!create->isEnabled());
            // Typing a name is what enables Create; an empty name keeps it disabled.
            name->setText(QStringLiteral("Savings"));
            QVERIFY(create->isEnabled());
            // A starting balance typed with a thousands separator; the status panel shows it back
            // as "$1,000.00".
            child<QLineEdit>(dialog, "meStartBal")->setText(QStringLiteral("1,000.00"));
            create->click();
            QVERIFY(!panel->isVisible());
            QVERIFY(child<QPushButton>(dialog, "butNew")->isEnabled());
            QCOMPARE(child<QLabel>(dialog, "lblCashAmtD")->text(), QStringLiteral("$1,000.00"));
            auto* dlg = qobject_cast<AccountsDialog*>(dialog);
            const QString folder = root + QStringLiteral("/Savings");
            auto* tree = child<QTreeWidget>(dialog, "sysTree");
            // itemOf() gives the tree item of a folder path. The new account's item has to be the
            // only selected one.
            QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{dlg->itemOf(folder)});
            QVERIFY(child<QPushButton>(dialog, "butSelect")->isEnabled());

            // The same name again is refused; nothing is selected afterwards.
            child<QPushButton>(dialog, "butNew")->click();
            name->setText(QStringLiteral("Savings"));
            create->click();
            QVERIFY(tree->selectedItems().isEmpty());
            QVERIFY(!child<QPushButton>(dialog, "butSelect")->isEnabled());
            QVERIFY(!child<QPushButton>(dialog, "butDelete")->isEnabled());

            // With the selection gone, the account is picked again by hand before Open.
            dlg->selectFolder(folder);
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        // The first Create and the Open raise no message, so the refused name is the only one.
        QCOMPARE(texts(), QStringList{QLatin1StringView(kMsgCouldNotCreate)});
        QCOMPARE(shown_[0].kind, MessageKind::Warning);
        // The refusal made no second folder.
        QCOMPARE(listAccounts(root), QStringList{QStringLiteral("Savings")});
        QCOMPARE(main_->windowTitle(), QStringLiteral("Holdfolio Savings"));
    }

    // The question names the account and Enter answers No; No keeps the account selected.
    void deleteAsksAndOnlyYesDeletes() {
        // createAccount returns the new account's folder path.
        const QString root = accountsRoot(home_->path());
        const QString folder = createAccount(root, {QStringLiteral("Gone")});
        // Consumed front first: the first Delete is answered No, the second Yes.
        answers_ = {MessageResult::No, MessageResult::Yes};
        onNextModal([&](QWidget* dialog) {
            auto* dlg = qobject_cast<AccountsDialog*>(dialog);
            dlg->selectFolder(folder);
            child<QPushButton>(dialog, "butDelete")->click(); // answered No
            QVERIFY(QFileInfo::exists(folder));
            QCOMPARE(child<QTreeWidget>(dialog, "sysTree")->selectedItems(),
                     QList<QTreeWidgetItem*>{dlg->itemOf(folder)});
            QVERIFY(child<QPushButton>(dialog, "butSelect")->isEnabled());
            QCOMPARE(child<QLabel>(dialog, "lblTypeAccD")->text(), QStringLiteral("Personal"));
            child<QPushButton>(dialog, "butDelete")->click(); // answered Yes
            QVERIFY(!QFileInfo::exists(folder));
            QVERIFY(!dlg->itemOf(folder));
            QVERIFY(!child<QPushButton>(dialog, "butSelect")->isEnabled());
            QVERIFY(!child<QPushButton>(dialog, "butDelete")->isEnabled());
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->showAccounts();
        // The question names the folder with the platform's separators. On Linux these are the
        // same slashes the folder path already has.
        const QString question =
            QStringLiteral("Delete Account ") + QDir::toNativeSeparators(folder) + u'?';
        QCOMPARE(texts(), (QStringList{question, question}));
        QVERIFY(question.contains(u"Gone"));
        QCOMPARE(shown_[0].kind, MessageKind::Confirmation);
        QCOMPARE(shown_[0].buttons, MessageButtons::YesNo);
        // No is the default, so Enter on the question keeps the account.
        QCOMPARE(shown_[0].defaultButton, MessageResult::No);
    }

    // However close to the screen's edge the main window sits, the dialog with its
    // new-account panel open lies within the screen's available area.
    void accountsDialogStaysOnTheScreen_data() {
        // Runs once with the window left where it opens and once pushed towards the bottom-right
        // corner.
        QTest::addColumn<bool>("nearCorner");
        QTest::newRow("centred") << false;
        QTest::newRow("bottom right") << true;
    }
    void accountsDialogStaysOnTheScreen() {
        QFETCH(bool, nearCorner);
        // The available area leaves out panels and docks, so it is stricter than the screen's full
        // size.
        const QRect area = main_->screen()->availableGeometry();
        showMain();
        if (nearCorner)
            main_->move(area.bottomRight() - QPoint(200, 150));
        QRect withPanel;
        QRect create;
        onNextModal([&](QWidget* dialog) {
            child<QPushButton>(dialog, "butNew")->click();
            // Lets the dialog finish growing for the new panel before its frame is measured.
            QCoreApplication::processEvents();
            withPanel = dialog->frameGeometry();
            auto* button = child<QPushButton>(dialog, "butCreate");
            // The Create button's rectangle in screen coordinates. It is checked on its own, so
            // the button stays reachable even where the frame is measured differently.
            create = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->showAccounts();
        // On failure the message gives the frame's position and size.
        QVERIFY2(area.contains(withPanel), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                          .arg(withPanel.x())
                                                          .arg(withPanel.y())
                                                          .arg(withPanel.width())
                                                          .arg(withPanel.height())));
        QVERIFY(area.contains(create));
    }

    // A storage error reaches the general error display; the dialog stays usable.
    void anAccountInUseIsShownAsAnError() {
        // createAccount returns the folder; the account is made but not opened.
        const QString folder = createAccount(accountsRoot(home_->path()), {QStringLiteral("Busy")});
        // This connection stays open for the whole test, so the account is in use when the dialog
        // selects it.
        auto holder = connectAccount(folder);
        onNextModal([&](QWidget* dialog) {
            qobject_cast<AccountsDialog*>(dialog)->selectFolder(folder);
            // The error came while the dialog was up, and the dialog stayed open.
            QVERIFY(dialog->isVisible());
            QVERIFY(!child<QPushButton>(dialog, "butSelect")->isEnabled());
            QVERIFY(!child<QPushButton>(dialog, "butDelete")->isEnabled());
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->showAccounts();
        // Exactly one message, worded by accountInUseMessage() for the account's name.
        QCOMPARE(texts(), QStringList{accountInUseMessage(QStringLiteral("Busy"))});
        QCOMPARE(shown_[0].kind, MessageKind::Error);
    }

    void firstActivationOpensTheAccountsDialogOnce() {
        int dialogs = 0;
        // Each call starts a poller that cancels the next dialog and counts it. The returned
        // QPointer lets the test stop a poller that found nothing.
        const auto cancelNext = [&] {
            return onNextModal([&](QWidget* dialog) {
                ++dialogs;
                child<QPushButton>(dialog, "butCancel")->click();
            });
        };
        cancelNext();
        main_->show();
        // Two activations before any event loop has run; only one dialog may follow.
        main_->formActivate();
        main_->formActivate();
        // QTRY spins the event loop, which lets the poller meet the dialog and cancel it.
        QTRY_COMPARE(dialogs, 1);
        // A second poller watches for a dialog that should not come. After 100 ms it is deleted,
        // so it cannot take a dialog in a later test. If it had already fired, it deleted itself,
        // the QPointer is null and the delete does nothing.
        QPointer<QTimer> watch = cancelNext();
        main_->formActivate();
        QTest::qWait(100);
        delete watch.data();
        QCOMPARE(dialogs, 1);
        // Cancelling the dialog leaves the window on its first page.
        QCOMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageOpenPortfolio));
    }

    // A tab click saves the settings; a page chosen by a command does not.
    void pageChangesRunTheirSteps() {
        openAccount(QStringLiteral("Demo"));
        // Counts the saves that page changes make from here on.
        QSignalSpy saves(main_.get(), &MainWindow::settingsSaved);
        // Menu commands switch pages without a tab click, so none of the three saves.
        action(main_.get(), QStringLiteral("ModemUpdatePrices"))->trigger();
        QCOMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageUpdate));
        action(main_.get(), QStringLiteral("spGraph"))->trigger();
        QCOMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageGraphs));
        action(main_.get(), QStringLiteral("RealtimeStreamer1"))->trigger();
        QCOMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageUpdate));
        QCOMPARE(saves.count(), 0);

        // A real mouse click on the tab runs the tab-click path, which saves once.
        clickTab(MainWindow::PageReports);
        QCOMPARE(saves.count(), 1);
        // The Reports page holds its list once it has been shown.
        QVERIFY(main_->pageControl()
                    ->widget(MainWindow::PageReports)
                    ->findChild<QWidget*>(QStringLiteral("lvStockBonds")));
    }

    // The Update page's show step disables "&Update Stock Prices" when IndicesCountry is -1.
    void updatePageFollowsIndicesCountry() {
        // The value is written before a new window is made, because the window reads the file as
        // it is built. The temporary QSettings is destroyed at the end of the statement, which
        // writes the value to disk.
        QSettings(ini_, QSettings::IniFormat).setValue(QStringLiteral("IndicesCountry"), "-1");
        main_ =
            std::make_unique<MainWindow>(home_->path(), std::make_unique<Settings>(ini_, secrets_));
        openAccount(QStringLiteral("Demo"));
        QAction* update = action(main_.get(), QStringLiteral("ModemUpdatePrices"));
        // Before the Update page has been shown, the command is still enabled.
        QVERIFY(update->isEnabled());
        clickTab(MainWindow::PageUpdate);
        QVERIFY(!update->isEnabled());
    }

    // A tab click writes what the windows show and reads everything back; a page chosen from
    // code writes nothing. FontTrans and SortOrder go only when the Activity page is left.
    void tabClickSavesAndReadsBackCodeSelectionDoesNot() {
        openAccount(QStringLiteral("Demo"));
        // Opening writes the home folder as an absolute path ending in a slash.
        QCOMPARE(stored("Directory"), QDir(home_->path()).absolutePath() + u'/');
        // Nothing has written ShowPage yet; "(none)" is stored()'s mark for a missing key.
        QCOMPARE(stored("ShowPage"), QStringLiteral("(none)"));
        main_->optionsDialog()->setValues({2, QStringLiteral("corp"), QStringLiteral("3128")});
        child<QCheckBox>(main_.get(), "optMrkTime")->setChecked(true);
        // Written behind the program's back, so only a read-back after the tab click can bring it
        // into the session.
        QSettings(ini_, QSettings::IniFormat).setValue(QStringLiteral("StartForm"), "True");

        action(main_.get(), QStringLiteral("ModemUpdatePrices"))->trigger();
        action(main_.get(), QStringLiteral("spGraph"))->trigger();
        // The two commands changed pages but wrote nothing.
        QCOMPARE(stored("Proxy"), QStringLiteral("(none)"));
        QVERIFY(!main_->session().startOnUpdate());

        // The table lists the values the click writes. SortOrder stays missing, because the
        // Activity page has not been left yet.
        clickTab(MainWindow::PageReports);
        const std::pair<const char*, const char*> written[] = {
            {"Proxy", "corp"},        {"Port", "3128"},       {"GridLinesVal", "2"},
            {"MrkTime", "True"},      {"ShowPage", "True"},   {"WatchOn", "True"},
            {"HotWatchOFF", "False"}, {"Service", "0"},       {"IndicesCountry", "0"},
            {"StartForm", "True"},    {"SortOrder", "(none)"}};
        for (const auto& [name, value] : written)
            QCOMPARE(stored(name), QLatin1StringView(value));
        // The StartForm value written by hand is now in the session too, which shows the click
        // read the file back.
        QVERIFY(main_->session().startOnUpdate()); // read back
        // The version client took the proxy from the read-back as well.
        QCOMPARE(main_->versionClient().proxyHost(), QStringLiteral("corp"));
        QCOMPARE(main_->versionClient().proxyPort(), 3128);

        // Leaving the Activity page writes SortOrder, here as an empty string and no longer
        // missing.
        clickTab(MainWindow::PageActivity);
        clickTab(MainWindow::PageUpdate);
        QCOMPARE(stored("SortOrder"), QString());

        // The Update page's check boxes save when clicked.
        child<QCheckBox>(main_.get(), "optHide")->click();
        QCOMPARE(stored("WatchOn"), QStringLiteral("False"));
        QVERIFY(shown_.empty());
    }

    // While the Accounts dialog shows, a save writes only StartForm, WatchOn and HotWatchOFF;
    // once it has closed (it is kept for later) saves write everything again.
    void accountsDialogShownWritesOnlyThreeValues() {
        // createAccount returns the account's folder path.
        const QString folder = createAccount(accountsRoot(home_->path()), {QStringLiteral("Demo")});
        QStringList keys;
        onNextModal([&](QWidget* dialog) {
            // The radio click saves while the dialog shows; the keys in the file are taken at that
            // moment.
            child<QRadioButton>(dialog, "optUpdate")->click();
            keys = QSettings(ini_, QSettings::IniFormat).allKeys();
            qobject_cast<AccountsDialog*>(dialog)->selectFolder(folder);
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        // Keys under Version/ were written by init(), so they are dropped before comparing.
        keys.removeIf([](const QString& k) { return k.startsWith(u"Version/"); }); // the test's own
        keys.sort();
        // At that moment the file holds these four keys and no others.
        QCOMPARE(keys, (QStringList{"Directory", "HotWatchOFF", "StartForm", "WatchOn"}));
        QCOMPARE(stored("StartForm"), QStringLiteral("True"));
        // The dialog still exists after closing.
        QVERIFY(main_->accountsDialog());
        // With the dialog closed, a tab click writes every value again: an empty proxy and the
        // default of 1 for the grid lines.
        clickTab(MainWindow::PageGraphs);
        QCOMPARE(stored("Proxy"), QString());
        QCOMPARE(stored("GridLinesVal"), QStringLiteral("1"));
    }

    // "&Preferences": Save gives the grids their width and the quote client its proxy host at
    // once and writes; the port and the version client follow at the next read.
    void preferencesSaveAppliesAndWrites() {
        bool seen = false;
        onNextModal([&](QWidget* w) {
            seen = true;
            // The modal window is the very object optionsDialog() returns, so the dialog is kept
            // and shown again.
            QCOMPARE(w, static_cast<QWidget*>(main_->optionsDialog()));
            QCOMPARE(w->objectName(), QStringLiteral("TfrmOptions"));
            QCOMPARE(w->windowTitle(), QStringLiteral("Options"));
            // Grid width 3, a proxy host, port 3128 and no automatic backups, all saved with one
            // click.
            child<QSpinBox>(w, "spinGridLines")->setValue(3);
            child<QLineEdit>(w, "txtProxy")->setText(QStringLiteral("corp-proxy"));
            child<QLineEdit>(w, "txtPort")->setText(QStringLiteral("3128"));
            child<QSpinBox>(w, "spinAutoBackups")->setValue(0);
            child<QPushButton>(w, "butSave")->click();
        });
        action(main_.get(), QStringLiteral("Prefrences"))->trigger();
        QVERIFY(seen);
        // The grid width takes effect at Save.
        QCOMPARE(main_->gridLineWidth(), 3);
        QCOMPARE(main_->quoteClient().proxyHost(), QStringLiteral("corp-proxy"));
        // The quote client already has the new host but still the old port 80; the port follows
        // only at the next read.
        QCOMPARE(main_->quoteClient().proxyPort(), 80);
        // The version client is untouched by Save.
        QVERIFY(main_->versionClient().proxyHost().isEmpty());
        QCOMPARE(stored("GridLinesVal"), QStringLiteral("3"));
        QCOMPARE(stored("Proxy"), QStringLiteral("corp-proxy"));
        QCOMPARE(stored("Port"), QStringLiteral("3128"));
        QCOMPARE(stored("AutoBackups"), QStringLiteral("0"));

        // A page-change save reads everything back, after which both clients use corp-proxy on
        // port 3128.
        main_->saveSettingsOnPageChange();
        for (HttpClient* c : {&main_->quoteClient(), &main_->versionClient()}) {
            QCOMPARE(c->proxyHost(), QStringLiteral("corp-proxy"));
            QCOMPARE(c->proxyPort(), 3128);
        }
        QVERIFY(shown_.empty());
        // No automatic backup is taken any more.
        QVERIFY(automaticBackups(openAccount(QStringLiteral("Unbacked"))).isEmpty());
    }

    // Edits left with Escape or Cancel are gone when the dialog opens again, and the next page
    // change does not write them; a port that is no port is refused at Save.
    void cancelledOptionsAreNeverSaved_data() {
        // Each row names the way out: the Escape key, or the object name of the button to click.
        QTest::addColumn<QString>("leaveBy");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Cancel") << "butCancel";
    }
    void cancelledOptionsAreNeverSaved() {
        QFETCH(QString, leaveBy);
        // Opening takes the first automatic backup, as the default setting keeps ten.
        QCOMPARE(automaticBackups(openAccount(QStringLiteral("Demo"))).size(), 1);
        onNextModal([&](QWidget* w) {
            // Activated so that press() below reaches a control inside the dialog.
            QVERIFY(activate(w));
            auto* port = child<QLineEdit>(w, "txtPort");
            child<QLineEdit>(w, "txtProxy")->setText(QStringLiteral("typed-proxy"));
            // "abc" is no port, so Save is refused with the port-range message and the dialog
            // stays open.
            port->setText(QStringLiteral("abc"));
            child<QSpinBox>(w, "spinGridLines")->setValue(4);
            child<QSpinBox>(w, "spinAutoBackups")->setValue(2);
            QTest::mouseClick(child<QPushButton>(w, "butSave"), Qt::LeftButton);
            QVERIFY(w->isVisible());
            if (leaveBy == u"Escape") {
                // Escape goes to the port field, so the dialog gets it from one of its controls as
                // it would from a person's keyboard.
                port->setFocus();
                press(Qt::Key_Escape);
            } else {
                // In the Cancel row, the row's value is the button's object name.
                QTest::mouseClick(child<QPushButton>(w, leaveBy.toLatin1().constData()),
                                  Qt::LeftButton);
            }
        });
        action(main_.get(), QStringLiteral("Prefrences"))->trigger();
        // The refused Save gave the only message; leaving by Escape or Cancel asked nothing.
        QCOMPARE(texts(), QStringList{QLatin1StringView(kMsgPortRange)});

        OptionsValues reopened;
        onNextModal([&](QWidget* w) {
            // The fields as the dialog shows them on opening again, taken before Escape closes it.
            reopened = qobject_cast<OptionsDialog*>(w)->fieldValues();
            press(Qt::Key_Escape);
        });
        action(main_.get(), QStringLiteral("Prefrences"))->trigger();
        QCOMPARE(reopened, OptionsValues::defaults());
        // The page change writes the defaults, not the edits: no proxy, port 80, one grid line and
        // ten automatic backups.
        clickTab(MainWindow::PageReports);
        QCOMPARE(stored("Proxy"), QString());
        QCOMPARE(stored("Port"), QStringLiteral("80"));
        QCOMPARE(stored("GridLinesVal"), QStringLiteral("1"));
        QCOMPARE(stored("AutoBackups"), QStringLiteral("10"));
    }

    // Start-up and page changes never ask the secret service, and a save made before the
    // password was asked for leaves the stored one alone. The login dialog asks, once.
    void secretServiceIsAskedOnlyForTheLogin() {
        // The secret store's key under which the service password is kept.
        const QString key = QStringLiteral("quote-service/0/password");
        // The password is put straight into the store's memory before any window reads it.
        secrets_->memory.write(key, QStringLiteral("kept"));
        // The user ID goes into the settings file's "0" section, then a new window is made to read
        // it.
        QSettings(ini_, QSettings::IniFormat).setValue(QStringLiteral("0/UserID"), "investor");
        main_ =
            std::make_unique<MainWindow>(home_->path(), std::make_unique<Settings>(ini_, secrets_));
        openAccount(QStringLiteral("Demo"));
        clickTab(MainWindow::PageReports);
        clickTab(MainWindow::PageActivity);
        // Opening an account and two tab clicks never called the secret store.
        QCOMPARE(secrets_->calls(), 0);
        QCOMPARE(secrets_->memory.contents().value(key), QStringLiteral("kept"));

        // Two rounds: the first leaves the login dialog with Escape, the second types a new
        // password and presses OK.
        for (const char* typed : {"", "fresh"}) {
            ServiceCredentials opened;
            onNextModal([&](QWidget* w) {
                QCOMPARE(w->objectName(), QStringLiteral("TfrmServiceID"));
                auto* password = child<QLineEdit>(w, "txtPassword");
                opened = {child<QLineEdit>(w, "txtUserID")->text(), password->text()};
                // The first, empty item in the loop is the round that leaves with Escape.
                if (*typed == 0) {
                    QTest::keyClick(w, Qt::Key_Escape);
                    return;
                }
                password->setText(QLatin1StringView(typed));
                child<QPushButton>(w, "butOk")->click();
            });
            main_->showServiceLogin();
            // Both rounds open with the user ID from the settings and the stored password. The
            // second round shows "kept" even after the first was left with Escape.
            QCOMPARE(opened,
                     (ServiceCredentials{QStringLiteral("investor"), QStringLiteral("kept")}));
        }
        // Two login dialogs, but the secret service was read only once.
        QCOMPARE(secrets_->reads, 1);
        // OK with a typed password wrote it over the old one.
        QCOMPARE(secrets_->memory.contents().value(key), QStringLiteral("fresh"));
        QVERIFY(main_->serviceLoginDialog()->findChild<QLabel*>("lblNotice")->isHidden());
        QVERIFY(shown_.empty());
    }

    // A save that cannot reach the file is shown by the general error display; the window and
    // the page change go on.
    void failedSavesReachTheErrorDisplay() {
        // The settings file lies where it cannot be written. Making the window already saves, and
        // that save fails.
        main_ = std::make_unique<MainWindow>(
            home_->path(),
            std::make_unique<Settings>(QStringLiteral("/proc/holdfolio-settings.ini"), secrets_));
        QCOMPARE(shown_.size(), size_t(1));
        QCOMPARE(shown_[0].kind, MessageKind::Error);
        // The error text names the file that could not be written.
        QVERIFY(shown_[0].text.contains(u"/proc/holdfolio-settings.ini"));
        // openAccount() clears shown_, so the one message counted next is new.
        openAccount(QStringLiteral("Demo"));
        clickTab(MainWindow::PageReports);
        // After the clear, the tab click's failed save is the one message: the page changed and
        // the error was shown.
        QCOMPARE(shown_.size(), size_t(1));
        QCOMPARE(shown_[0].kind, MessageKind::Error);
    }

    // Escape and F1 reach the window from its own controls, also after a menu was opened with
    // Alt+letter and closed with Escape (the menu bar used to keep the keyboard for good).
    void escapeAndF1ReachTheWindow_data() {
        // The key to press, and whether a menu is opened and left first.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("afterMenu");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Escape after a menu") << int(Qt::Key_Escape) << true;
        QTest::newRow("F1") << int(Qt::Key_F1) << false;
        QTest::newRow("F1 after a menu") << int(Qt::Key_F1) << true;
    }
    void escapeAndF1ReachTheWindow() {
        QFETCH(int, key);
        QFETCH(bool, afterMenu);
        showMain();
        QVERIFY(activate(main_.get()));
        QWidget* clickHere = child<QWidget>(main_.get(), "imgNoAccount");
        // With the window active and no account, "Click here" holds the focus.
        QCOMPARE(QApplication::focusWidget(), clickHere);
        if (afterMenu) {
            press(Qt::Key_F, Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(),
                         static_cast<QWidget*>(child<QMenu>(main_.get(), "File1")));
            press(Qt::Key_Escape); // closes the menu; the menu bar keeps its highlight
            QTRY_VERIFY(!QApplication::activePopupWidget());
            press(Qt::Key_Escape); // leaves the menu bar, which hands the keyboard back
            QCOMPARE(QApplication::focusWidget(), clickHere);
        }
        // The key goes to whichever control holds the focus: "Click here", or the same control
        // again after the menu.
        press(key);
        if (key == Qt::Key_Escape) {
            // Escape asks whether to exit. The question is Yes/No and nothing is queued, so it is
            // answered No and the window stays.
            QCOMPARE(texts(), QStringList{QStringLiteral("Exit Holdfolio")});
            QCOMPARE(shown_[0].buttons, MessageButtons::YesNo);
            QVERIFY(main_->isVisible());
        } else {
            QVERIFY(shown_.empty());
            QVERIFY(main_->helpWindow() && main_->helpWindow()->isVisible());
            // F1 opens the help window on the contents page.
            QCOMPARE(main_->helpWindow()->currentPage(), helpPage(QStringLiteral("index.html")));
        }
    }

    // A control of a page keeps Escape; from the shell, Yes closes the window, which compacts
    // the account's file.
    void escapeFromAPageControlDoesNothingYesCloses() {
        showMain();
        // The window is shown before the account is opened, so the dialog from the first
        // activation is already cancelled.
        const QString folder = openAccount(QStringLiteral("Demo"));
        clickTab(MainWindow::PageUpdate);
        QVERIFY(activate(main_.get()));
        // A control on the Update page holds the focus; neither Escape nor F1 reaches the window
        // from there.
        child<QCheckBox>(main_.get(), "optHide")->setFocus();
        press(Qt::Key_Escape);
        press(Qt::Key_F1);
        QVERIFY(shown_.empty());
        // No help window was made, so F1 went nowhere.
        QVERIFY(!main_->helpWindow());

        // The tab bar belongs to the shell, so Escape from there asks the exit question.
        main_->pageControl()->tabBar()->setFocus();
        answers_ = {MessageResult::Yes};
        press(Qt::Key_Escape);
        QCOMPARE(texts(), QStringList{QStringLiteral("Exit Holdfolio")});
        // Yes closed the window and the account's session. The temp.mdb file left in the folder
        // comes from compacting.
        QVERIFY(!main_->isVisible());
        QVERIFY(!main_->session().isConnected());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/temp.mdb")));
    }

    // The main window from the keyboard alone: the focus starts on "Click here", Tab reaches
    // the drawer, Space opens the Accounts dialog, whose buttons answer their Alt keys; with
    // an account open Ctrl+Tab and Ctrl+PgDn/PgUp switch pages as a tab click does.
    void mainWindowWorksFromTheKeyboard() {
        showMain();
        QVERIFY(activate(main_.get()));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("imgNoAccount"));
        // With no account the tab bar is disabled, so Ctrl+Tab leaves the page as it is.
        press(Qt::Key_Tab, Qt::ControlModifier); // no account: the pages stay
        QCOMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageOpenPortfolio));
        // The drawer button is the next control in the Tab order after "Click here".
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnAccDrawer"));

        bool drawerPressed = false;
        onNextModal([&](QWidget* dialog) {
            // Read inside the callback, while the dialog is still up.
            drawerPressed = child<QToolButton>(main_.get(), "btnAccDrawer")->isChecked();
            QVERIFY(activate(dialog));
            // The account tree holds the dialog's first focus.
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("sysTree"));
            // A button's Alt key clicks it as the mouse would, the release a moment later.
            press(Qt::Key_N, Qt::AltModifier);
            QTRY_VERIFY(child<QGroupBox>(dialog, "grpNewAccountBox")->isVisible());
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtNewAcct"));
            // Types the name into the field that holds the focus.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Keys"));
            // Alt+R is the mnemonic of "C&reate", and Alt+O the one of "&Open" below.
            press(Qt::Key_R, Qt::AltModifier);
            QTRY_VERIFY(!child<QGroupBox>(dialog, "grpNewAccountBox")->isVisible());
            QVERIFY(child<QPushButton>(dialog, "butSelect")->isEnabled());
            press(Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(!dialog->isVisible());
        });
        // Space presses the focused drawer button, which opens the Accounts dialog.
        press(Qt::Key_Space);
        QVERIFY(drawerPressed);
        QCOMPARE(main_->windowTitle(), QStringLiteral("Holdfolio Keys"));
        QVERIFY(!child<QToolButton>(main_.get(), "btnAccDrawer")->isChecked());
        // The start choice was left at Account, so the window opens on the Activity page.
        QCOMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageActivity));

        // The dialog has closed; the main window is made active again before keys go to it.
        QVERIFY(activate(main_.get()));
        // The Activity page gives its grid the focus.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dbgTrans"));
        QSignalSpy saves(main_.get(), &MainWindow::settingsSaved);
        // The pages are numbered as their tabs: Open Portfolio 0, Activity 1, Update 2, Graphs 3,
        // Reports 4. From 1, Ctrl+Tab goes to 2, Ctrl+PgDn to 3, Ctrl+PgUp back to 2, and
        // Ctrl+Shift+Backtab back to 1.
        const std::pair<QKeyCombination, int> steps[] = {
            {Qt::ControlModifier | Qt::Key_Tab, MainWindow::PageUpdate},
            {Qt::ControlModifier | Qt::Key_PageDown, MainWindow::PageGraphs},
            {Qt::ControlModifier | Qt::Key_PageUp, MainWindow::PageUpdate},
            {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab, MainWindow::PageActivity},
        };
        for (const auto& [keys, page] : steps) {
            press(keys.key(), keys.keyboardModifiers());
            QCOMPARE(main_->pageControl()->currentIndex(), page);
        }
        QCOMPARE(saves.count(), 4); // each switch saves, as a tab click does
        QVERIFY(shown_.empty());
    }

    // Help shows the shipped pages in a window of our own: their links work there, and
    // "Open in Browser" hands the page shown to the desktop.
    void helpWindowShowsTheShippedPages() {
        // The help window is not modal, so it is found through the window and not through
        // onNextModal.
        action(main_.get(), QStringLiteral("HoldfolBasics"))->trigger();
        HelpWindow* help = main_->helpWindow();
        QVERIFY(help && help->isVisible());
        QVERIFY(!help->isModal());
        QCOMPARE(help->currentPage(), helpPage(QStringLiteral("mainwindow.html")));
        QCOMPARE(help->windowTitle(), QStringLiteral("The main window - Holdfolio Help"));

        action(main_.get(), QStringLiteral("Contents"))->trigger();
        QCOMPARE(help->currentPage(), helpPage(QStringLiteral("index.html")));
        QTextBrowser* browser = help->browser();
        // Waits until the window is on screen, because cursorRect() needs the laid-out text.
        QVERIFY(QTest::qWaitForWindowExposed(help));
        // Looks for "Accounts" as a whole word with its case, in the contents page's text.
        QTextCursor link = browser->document()->find(QStringLiteral("Accounts"), 0,
                                                     QTextDocument::FindCaseSensitively |
                                                         QTextDocument::FindWholeWords);
        QVERIFY(link.charFormat().isAnchor());
        QVERIFY(!link.isNull());
        QTextCursor inside(link);
        // Two characters into the match, so the click lands inside the link and not on its edge.
        inside.setPosition(link.selectionStart() + 2);
        const QPoint at = browser->cursorRect(inside).center();
        // The cursor rectangle is in viewport coordinates, so the click goes to the viewport.
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(help->currentPage().fileName(), QStringLiteral("accounts.html"));
        QVERIFY(browser->toPlainText().contains(u"Accounts"));

        DesktopCatcher catcher;
        // File addresses are sent to the catcher's "open" slot instead of the desktop. The handler
        // is removed right after, so later tests reach the desktop again.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        child<QPushButton>(help, "butOpenInBrowser")->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Exactly one address: the page shown after the link was followed.
        QCOMPARE(catcher.urls, QList<QUrl>{helpPage(QStringLiteral("accounts.html"))});
        QVERIFY(shown_.empty());
    }

    void commandsThatComeLaterSaySo_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        // Each row is an action's object name and the information text it is expected to show.
        QTest::newRow("Home Page")
            << "HoldfolioHomePage1"
            << "\"Holdfolio Home Page\" is not available yet in this release of Holdfolio.";
    }
    void commandsThatComeLaterSaySo() {
        QFETCH(QString, item);
        QFETCH(QString, text);
        action(main_.get(), item)->trigger();
        QCOMPARE(texts(), QStringList{text});
        QCOMPARE(shown_[0].kind, MessageKind::Information);
    }

    // The Transaction menu opens the entry form on the Activity page; what it stores reaches
    // the Activity list through the account's announcement.
    void transactionMenuOpensTheEntryForm() {
        openAccount(QStringLiteral("Demo"));
        // Moves away from the Activity page from code, which does not save, so the command can be
        // seen bringing the Activity page back.
        main_->selectPageFromCode(MainWindow::PageOpenPortfolio);
        // The first table view on the Activity page; its row count is compared before and after
        // the entry.
        auto* grid =
            main_->pageControl()->widget(MainWindow::PageActivity)->findChild<QTableView*>();
        const int before = grid->model()->rowCount();
        QString title;
        onNextModal([&](QWidget* dialog) {
            title = dialog->objectName() + u' ' + dialog->windowTitle();
            QVERIFY(activate(dialog));
            // Two Tab presses move the focus to the field that gets the typed amount, and Return
            // stores the entry.
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("250"));
            press(Qt::Key_Return);
        });
        action(main_.get(), QStringLiteral("Cash"))->trigger();
        QCOMPARE(title, QStringLiteral("TfrmAction Cash Transaction"));
        QCOMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageActivity));
        // The stored cash entry reached the Activity list as one more row.
        QCOMPARE(grid->model()->rowCount(), before + 1);
        QVERIFY(shown_.empty());
    }

    // The Activity page's tab strip, pop-up menu and double click, and the Update page's trade
    // commands, each open the entry form set up for the row they stood on.
    void listCommandsOpenTheEntryFormOnTheirRow_data() {
        QTest::addColumn<QString>("command");
        // Each row gives the command, the security of the row it stands on, and what the entry
        // form should show for it.
        QTest::addColumn<QString>("row"); // the security of the row the command stands on
        // What the form shows: caption, security box (and whether it can be changed), firm.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("security");
        QTest::addColumn<bool>("securityEnabled");
        QTest::addColumn<QString>("firm");
        // "tab 2" clicks the Activity page's tab of index 2. Standing on Acme, Sell shows Acme
        // fixed with its firm.
        QTest::newRow("tab Sell") << "tab 2"
                                  << "Acme"
                                  << "Sell"
                                  << "Acme" << false << "Schwab";
        // The Buy tab opens an empty form: no security chosen, the box free to change, no firm.
        QTest::newRow("tab Buy") << "tab 1"
                                 << "Acme"
                                 << "Buy"
                                 << "" << true << "";
        QTest::newRow("pop-up BUY") << "MBuySec"
                                    << "Beta"
                                    << "Buy"
                                    << "Beta" << true << "Fidelity";
        QTest::newRow("pop-up SPLIT") << "mSplitSec"
                                      << "Beta"
                                      << "Split"
                                      << "Beta" << false << "Fidelity";
        QTest::newRow("double click") << "double click"
                                      << "Beta"
                                      << "Buy"
                                      << "Beta" << false << "Fidelity";
        // Buy from the watch grid keeps the security box changeable and shows no firm.
        QTest::newRow("watch Buy") << "mnuBuy"
                                   << "Beta"
                                   << "Buy"
                                   << "Beta" << true << "";
        QTest::newRow("watch Sell") << "mnuSell"
                                    << "Beta"
                                    << "Sell"
                                    << "Beta" << false << "Fidelity";
    }
    void listCommandsOpenTheEntryFormOnTheirRow() {
        QFETCH(QString, command);
        QFETCH(QString, row);
        QFETCH(QString, caption);
        QFETCH(QString, security);
        QFETCH(bool, securityEnabled);
        QFETCH(QString, firm);
        openAccount(QStringLiteral("Demo"));
        // The two buys below are written with the ledger functions straight into the account's
        // database.
        Database& db = main_->session().account()->db();
        // One totals state carries across both entries.
        valuation::TotalsState totals;
        int minute = 0;
        // Acme is bought on 2026-03-02 at 12:00 through Schwab, then Beta on 2026-03-03 at 12:01
        // through Fidelity. The day and the minute both grow with `minute`, which increases only
        // after the time is made.
        for (const auto& [name, symbol, broker] :
             {std::tuple{"Acme", "ACM", "Schwab"}, std::tuple{"Beta", "BET", "Fidelity"}}) {
            ledger::EntryDraft d;
            d.security = QLatin1StringView(name);
            d.date = QDate(2026, 3, 2 + minute);
            d.shares = QStringLiteral("10");
            d.price = QStringLiteral("5");
            d.firm = QLatin1StringView(broker);
            // The position is loaded before recording, as the entry needs it.
            d.position = ledger::loadPosition(db, d.security, d.side);
            d.newCard = SecurityCard{
                d.security, QStringLiteral("Stock"), QLatin1StringView(symbol), {}, {}, {}};
            d.now = QDateTime(d.date, QTime(12, minute++));
            // Each entry has to be stored, or the rows the commands stand on are missing.
            QVERIFY(ledger::recordEntry(db, d, totals).stored());
        }
        main_->selectPageFromCode(MainWindow::PageActivity);
        QWidget* activity = main_->pageControl()->widget(MainWindow::PageActivity);
        auto* grid = child<QTableView>(activity, "dbgTrans");
        // Finds the first row with any cell equal to the text, scanning rows then columns; -1 when
        // none matches.
        const auto rowOf = [](QTableView* view, const QString& text) {
            for (int r = 0; r < view->model()->rowCount(); ++r)
                for (int c = 0; c < view->model()->columnCount(); ++c)
                    if (view->model()->index(r, c).data().toString() == text)
                        return r;
            return -1;
        };
        const int listRow = rowOf(grid, row);
        QVERIFY(listRow >= 0);
        // Sets the current row; column 1 is just a cell on that row.
        grid->setCurrentIndex(grid->model()->index(listRow, 1));

        QString shown, box, firmShown, price;
        // Starts as the opposite of the expected value, so the comparison fails if the form never
        // opened.
        bool boxEnabled = !securityEnabled;
        onNextModal([&](QWidget* dialog) {
            shown = dialog->objectName() + u' ' + dialog->windowTitle();
            const auto* sec = child<QComboBox>(dialog, "cboSecurity");
            box = sec->currentText();
            boxEnabled = sec->isEnabled();
            // The firm shown is taken from whichever of the two firm boxes is visible in the form.
            for (const char* name : {"cboFirm", "cboFirmSplit"})
                if (auto* f = dialog->findChild<QComboBox*>(QLatin1StringView(name));
                    f && f->isVisibleTo(dialog))
                    firmShown = f->currentText();
            price = child<QLineEdit>(dialog, "txtfracPrice")->text();
            // Escape leaves the form without storing anything.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        if (command.startsWith(u"tab ")) {
            auto* tabs = child<QTabBar>(activity, "TabControl1");
            QTest::mouseClick(tabs, Qt::LeftButton, {},
                              tabs->tabRect(command.mid(4).toInt()).center());
            // After the form closes, the tab strip is back on its first tab.
            QCOMPARE(tabs->currentIndex(), 0);
        } else if (command == u"double click") {
            doubleClick(grid->viewport(), Qt::LeftButton, {},
                        grid->visualRect(grid->currentIndex()).center());
        } else if (command.startsWith(u"mnu")) {
            // The watch commands act on the Update page's grid, so that page is shown and its row
            // made current.
            main_->selectPageFromCode(MainWindow::PageUpdate);
            auto* update =
                qobject_cast<UpdatePage*>(main_->pageControl()->widget(MainWindow::PageUpdate));
            const int watchRow = rowOf(update->grid(), row);
            QVERIFY(watchRow >= 0);
            update->grid()->setCurrentIndex(update->grid()->model()->index(watchRow, 1));
            // Emitting aboutToShow sets the menu up for the current row without showing it on
            // screen.
            emit update->quickMenu()->aboutToShow();
            child<QAction>(update->quickMenu(), qPrintable(command))->trigger();
            // The command moved the window to the Activity page.
            QCOMPARE(main_->pageControl()->currentIndex(), int(MainWindow::PageActivity));
        } else {
            // Queued before the signal: the timer runs once the event loop turns with the pop-up
            // menu up, and clicks the item at the centre of its rectangle.
            QTimer::singleShot(0, this, [command] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                QAction* a = child<QAction>(menu, qPrintable(command));
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            });
            // The request is made at the centre of the current cell, as a right click there would
            // be.
            emit grid->customContextMenuRequested(grid->visualRect(grid->currentIndex()).center());
        }
        QCOMPARE(shown, QStringLiteral("TfrmAction ") + caption);
        QCOMPARE(box, security);
        QCOMPARE(boxEnabled, securityEnabled);
        QCOMPARE(firmShown, firm);
        if (command == u"mnuBuy")
            QCOMPARE(price.toDouble(), 5.0); // the price the watch grid shows
        if (command == u"mnuSell") {
            // The list narrowed to the security sold.
            QCOMPARE(grid->model()->rowCount(), 1);
            QVERIFY(!child<QCheckBox>(activity, "optViewAll")->isChecked());
        }
        QVERIFY(shown_.empty());
    }

    void dataConnectionTestAndConversionReport() {
        openAccount(QStringLiteral("Demo"));
        action(main_.get(), QStringLiteral("DataConnectionTest1"))->trigger();
        action(main_.get(), QStringLiteral("menuconveracct"))->trigger();
        action(main_.get(), QStringLiteral("menuconveracct"))->trigger();
        // Three commands, and two messages in all.
        QCOMPARE(shown_.size(), size_t(2));
        QVERIFY(shown_[0].text.startsWith(u"3.6 "));
        QCOMPARE(shown_[1].text, QStringLiteral("The current database version 1.01 is up to date"));
    }

    void calculatorComputesLikeADeskCalculator_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("display");
        // Worked examples of the display. "1 2 + 3 =" is 12 + 3 = 15. "2 + 3 * 4 =" is worked left
        // to right, (2 + 3) * 4 = 20. A second "." is ignored, leaving 0.5.
        QTest::newRow("sum") << QStringList{"1", "2", "+", "3", "="} << "15";
        QTest::newRow("left to right") << QStringList{"2", "+", "3", "*", "4", "="} << "20";
        QTest::newRow("decimals") << QStringList{"1", ".", "5", "*", "2", "="} << "3";
        QTest::newRow("leading point") << QStringList{".", ".", "5"} << "0.5";
        QTest::newRow("divide by zero") << QStringList{"1", "/", "0", "="} << "Error";
        QTest::newRow("error holds until C") << QStringList{"1", "/", "0", "=", "5"} << "Error";
        QTest::newRow("clear") << QStringList{"1", "/", "0", "=", "C", "7"} << "7";
        QTest::newRow("sign") << QStringList{"1", "2", "+/-"} << "-12";
        QTest::newRow("back space") << QStringList{"9", "<"} << "0";
        // "%" turns 5 into 5% of the 200 before it, which is 10, so the sum is 210.
        QTest::newRow("percent of total")
            << QStringList{"2", "0", "0", "+", "5", "%", "="} << "210";
        // A second "-" in a row replaces the first, so the sum is 6 - 2 = 4.
        QTest::newRow("repeated operator") << QStringList{"6", "-", "-", "2", "="} << "4";
    }
    void calculatorComputesLikeADeskCalculator() {
        QFETCH(QStringList, keys);
        QFETCH(QString, display);
        // Keys are fed straight to the calculator; no window is shown.
        CalculatorDialog calc;
        for (const QString& k : keys)
            calc.pressKey(k);
        QCOMPARE(calc.displayText(), display);
    }

    void utilityWindowsOpenModallyAndCloseOnEscape_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("calculator") << "Caclulator"
                                    << "Calculator";
        QTest::newRow("calendar") << "Calendar"
                                  << "Calendar";
    }
    void utilityWindowsOpenModallyAndCloseOnEscape() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QPointer<QWidget> seen;
        onNextModal([&](QWidget* w) {
            seen = w;
            // Both windows carry the same object name, so only the class tells the calendar from
            // the calculator.
            QCOMPARE(w->objectName(), QStringLiteral("TfrmCalculator"));
            QCOMPARE(w->windowTitle(), caption);
            QCOMPARE(qobject_cast<CalendarDialog*>(w) != nullptr, caption == u"Calendar");
            if (auto* calc = qobject_cast<CalculatorDialog*>(w)) {
                // Typed keys go through the window's own key handling; "7*6" then Return shows 42.
                QTest::keyClicks(w, QStringLiteral("7*6"));
                QTest::keyClick(w, Qt::Key_Return);
                QCOMPARE(calc->displayText(), QStringLiteral("42"));
            }
            QTest::keyClick(w, Qt::Key_Escape);
        });
        action(main_.get(), item)->trigger();
        // The guard is null once the window has closed, so closing it also freed it.
        QVERIFY(seen.isNull()); // freed on close
    }

    // The start-up form starts on Enter and on Escape, and a "do not show again" choice is
    // remembered; "&About..." shows the form all the same, where the choice can be undone.
    void startupFormStartsFromTheKeyboardAndCanStayAway() {
        // The form on its own first, outside the window, to check its texts.
        AboutDialog about;
        about.show();
        QCOMPARE(about.objectName(), QStringLiteral("TfrmAbout"));
        QCOMPARE(child<QPushButton>(&about, "butStart")->text(),
                 QStringLiteral("&Start Holdfolio 2000"));
        // The version text is the HOLDFOLIO_VERSION_TEXT macro given to the build.
        QCOMPARE(child<QLabel>(&about, "lblVersion")->text(),
                 QStringLiteral("Version: ") + QStringLiteral(HOLDFOLIO_VERSION_TEXT));
        about.close();

        int shownForms = 0;
        // Each call starts a poller that closes the next form with the given key and counts it.
        // The key and the choice are copied, because the poller runs after this lambda has
        // returned.
        const auto closeWith = [&](int key, bool doNotShow) {
            return onNextModal([&, key, doNotShow](QWidget* w) {
                ++shownForms;
                QVERIFY(activate(w));
                if (doNotShow)
                    child<QCheckBox>(w, "chkDoNotShow")->setChecked(true);
                press(key);
            });
        };
        closeWith(Qt::Key_Return, false);
        main_->showStartupForm();
        closeWith(Qt::Key_Escape, false);
        main_->showStartupForm();
        QCOMPARE(shownForms, 2);
        // Closing with the box unchecked wrote no ShowStartForm at all.
        QCOMPARE(stored("ShowStartForm"), QStringLiteral("(none)"));

        closeWith(Qt::Key_Return, true);
        main_->showStartupForm();
        QCOMPARE(stored("ShowStartForm"), QStringLiteral("False"));
        // A new window reads "False" and shows no form. The poller is deleted after 50 ms, so it
        // cannot take a later dialog, and the count stays at 3.
        QPointer<QTimer> watch = closeWith(Qt::Key_Return, false);
        main_ =
            std::make_unique<MainWindow>(home_->path(), std::make_unique<Settings>(ini_, secrets_));
        main_->showStartupForm();
        QTest::qWait(50);
        delete watch.data();
        QCOMPARE(shownForms, 3);

        onNextModal([&](QWidget* w) {
            ++shownForms;
            // Opened from the About item, the form offers Close instead of Start and shows the
            // saved choice ticked.
            QCOMPARE(child<QPushButton>(w, "butStart")->text(), QStringLiteral("Close"));
            QVERIFY(child<QCheckBox>(w, "chkDoNotShow")->isChecked());
            child<QCheckBox>(w, "chkDoNotShow")->setChecked(false);
            child<QPushButton>(w, "butStart")->click();
        });
        action(main_.get(), QStringLiteral("About1"))->trigger();
        QCOMPARE(shownForms, 4);
        QVERIFY(!main_->aboutMode());
        // Unticking the box there writes "True" back, and the form leaves its About mode.
        QCOMPARE(stored("ShowStartForm"), QStringLiteral("True"));
    }

    // Pictures of the windows for a person to look at, written only when a folder is named.
    void grabScreens() {
        // The pictures are written only when this environment variable names a folder; otherwise
        // the test is skipped.
        const QString dir = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
        if (dir.isEmpty())
            QSKIP("HOLDFOLIO_GRAB_DIR not set");
        QDir().mkpath(dir);
        const auto save = [&](QWidget* w, const char* name) {
            // Renders the widget into a picture and saves it as "<name>.png" in the folder.
            QVERIFY(w->grab().save(dir + u'/' + QLatin1StringView(name) + QStringLiteral(".png")));
        };
        const QString root = accountsRoot(home_->path());
        createAccount(root, {QStringLiteral("Retirement Fund"), QStringLiteral("Retirement"),
                             QStringLiteral("Average Cost"), 25000});
        createAccount(root, {QStringLiteral("Demo"), QStringLiteral("Personal"),
                             QStringLiteral("FIFO "), 1000});
        showMain();
        QVERIFY(activate(main_.get()));
        // Waits a little over a second, so the status bar's clock has ticked before the picture is
        // taken.
        QTest::qWait(1100);
        save(main_.get(), "main-no-account");
        press(Qt::Key_Tab);
        QTest::qWait(50);
        save(main_.get(), "main-keyboard-on-drawer");
        grabMenu("StockActivity", dir + QStringLiteral("/menu-transaction-no-account.png"));
        grabMenu("File1", dir + QStringLiteral("/menu-file-no-account.png"));

        onNextModal([&](QWidget* dialog) {
            auto* dlg = qobject_cast<AccountsDialog*>(dialog);
            QTest::qWait(50);
            save(dialog, "accounts-shown");
            dlg->selectFolder(root + QStringLiteral("/Retirement Fund"));
            QTest::qWait(50);
            save(dialog, "accounts-selected");
            child<QPushButton>(dialog, "butNew")->click();
            child<QLineEdit>(dialog, "txtNewAcct")->setText(QStringLiteral("College Savings"));
            QTest::qWait(50);
            save(dialog, "accounts-new-panel");
            // Logs the screen's available size and the dialog's frame, to read alongside the
            // pictures.
            const QRect area = dialog->screen()->availableGeometry();
            qInfo("screen %dx%d, dialog at %d,%d size %dx%d", area.width(), area.height(),
                  dialog->frameGeometry().x(), dialog->frameGeometry().y(),
                  dialog->frameGeometry().width(), dialog->frameGeometry().height());
            // The new-account panel is closed before Demo is picked and opened.
            child<QPushButton>(dialog, "butCancelNewAccount")->click();
            dlg->selectFolder(root + QStringLiteral("/Demo"));
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        QTest::qWait(50);
        save(main_.get(), "main-account-open");
        grabMenu("StockActivity", dir + QStringLiteral("/menu-transaction-open.png"));
        grabMenu("Options1", dir + QStringLiteral("/menu-options-open.png"));
        main_->selectPageFromCode(MainWindow::PageOpenPortfolio);
        QTest::qWait(50);
        save(main_.get(), "main-open-portfolio-page");
        onNextModal([&](QWidget* w) {
            QTest::qWait(50);
            save(w, "options-from-preferences");
            QTest::keyClick(w, Qt::Key_Escape);
        });
        action(main_.get(), QStringLiteral("Prefrences"))->trigger();
        main_->selectPageFromCode(MainWindow::PageUpdate);
        QTest::qWait(50);
        save(main_.get(), "main-update-page");
        main_->showHelp(QStringLiteral("index.html"));
        QTest::qWait(50);
        save(main_->helpWindow(), "help-window");

        AboutDialog about;
        about.show();
        QTest::qWait(50);
        save(&about, "startup-form");
        CalculatorDialog calc;
        calc.show();
        QTest::qWait(50);
        save(&calc, "calculator");
        CalendarDialog cal;
        cal.show();
        QTest::qWait(50);
        save(&cal, "calendar");
    }

private:
    // Shows the main window; its first activation opens the Accounts dialog, cancelled here.
    void showMain() {
        // Set by the callback when it finds and cancels the dialog.
        bool cancelled = false;
        onNextModal([&](QWidget* dialog) {
            cancelled = true;
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->show();
        // Waits until the window is on screen, then until the poller has met and cancelled the
        // dialog.
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        QTRY_VERIFY(cancelled);
    }

    // Creates the account in the home folder, opens it through the dialog, and returns its folder
    // path.
    QString openAccount(const QString& name) {
        QString folder = createAccount(accountsRoot(home_->path()), {name});
        onNextModal([folder](QWidget* dialog) {
            qobject_cast<AccountsDialog*>(dialog)->selectFolder(folder);
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        // QVERIFY returns from the function it is in. A lambda called on the spot lets it be used
        // in a function that returns a QString.
        [&] { QVERIFY(main_->session().accountCommandsEnabled()); }();
        // Messages from the opening are dropped, so a test counts only its own.
        shown_.clear();
        return folder;
    }

    void grabMenu(const char* name, const QString& file) {
        auto* m = child<QMenu>(main_.get(), name);
        // Pops the menu up near the window's top-left corner, long enough to take its picture.
        m->popup(main_->mapToGlobal(QPoint(10, 30)));
        QTest::qWait(50);
        QVERIFY(m->grab().save(file));
        m->hide();
    }

    // The texts of all messages shown so far, in order.
    QStringList texts() const {
        QStringList out;
        for (const MessageRequest& s : shown_)
            out << s.text;
        return out;
    }

    // A value as the settings file holds it now; "(none)" when it holds nothing.
    QString stored(const char* name) const {
        // A new QSettings on each call reads the file as it is on disk at that moment, not the
        // program's copy in memory.
        return QSettings(ini_, QSettings::IniFormat)
            .value(QLatin1StringView(name), QStringLiteral("(none)"))
            .toString();
    }
    void clickTab(int page) {
        QTabBar* tabs = main_->pageControl()->tabBar();
        // A mouse click at the tab's centre goes through the same path as a person's click, unlike
        // choosing the page from code. The page number is the tab's index.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QCOMPARE(main_->pageControl()->currentIndex(), page);
    }

    // Kept for the whole run; every test's settings file lies in it.
    QTemporaryDir config_;
    QString ini_;
    // Shared by the test and each window's Settings, so the test can read the counts and contents.
    std::shared_ptr<CountingSecretStore> secrets_;
    // Made in init() and removed in cleanup(), so each test starts with no accounts.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<MainWindow> main_;
    // Every message the program asked to show, in order.
    std::deque<MessageRequest> shown_;
    // Answers for the coming messages, taken from the front.
    std::deque<MessageResult> answers_;
};

// The program's own application object, so that what it sets up is what the windows see.
int main(int argc, char** argv) {
    Application app(argc, argv);
    // Fixes font sizing at 96 dpi, so the sizes and positions the tests check do not depend on the
    // screen's DPI.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    UiTest test;
    // Records this source file's folder, where QFINDTESTDATA looks for test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui.moc"
