// The main window shell and the Accounts dialog, driven as a user would, offscreen.
#include "app/settings/Settings.h"
#include "app/session/AccountSession.h"
#include "app/ui/Help.h"
#include "app/ui/MessageBox.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/ServiceLoginDialog.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmAccount.h"
#include "app/ui/TfrmCalculator.h"
#include "app/ui/TfrmMain.h"
#include "common/Paths.h"
#include "common/http/HttpClient.h"
#include "tests/settings/CountingSecretStore.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <deque>

using namespace holdfolio;

namespace {

struct Shown {
    QString text;
    MessageKind kind;
    MessageButtons buttons;
};

// Runs `act` on the next modal window as soon as it is up (exec() blocks the test otherwise).
// Gives up after five seconds, so that a window that never came cannot catch a later one.
QPointer<QTimer> onNextModal(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QElapsedTimer deadline;
    deadline.start();
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && deadline.elapsed() < 5000)
            return;
        poll->stop();
        poll->deleteLater();
        if (w)
            act(w);
    });
    poll->start();
    return poll;
}

QStringList captionsOf(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        if (a->isVisible())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1StringView(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

// Receives the addresses the program hands to the desktop.
class HelpCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class UiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        setMessageResponder([this](const QString& text, MessageKind kind, MessageButtons b) {
            shown_.push_back({text, kind, b});
            if (answers_.empty())
                return b == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
            const MessageResult r = answers_.front();
            answers_.pop_front();
            return r;
        });
    }

    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        ini_ = config_.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(ini_);
        secrets_ = std::make_shared<CountingSecretStore>();
        shown_.clear();
        answers_.clear();
        main_ =
            std::make_unique<TfrmMain>(home_->path(), std::make_unique<Settings>(ini_, secrets_));
    }

    void cleanup() {
        main_.reset();
        home_.reset();
    }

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
        const QMenu* m = main_->findChild<QMenu*>(menu);
        QVERIFY(m);
        QCOMPARE(captionsOf(m), captions);
        for (const QAction* a : m->actions())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    }

    void windowStartsLikeTheShell() {
        QCOMPARE(main_->windowTitle(), QStringLiteral("Holdfolio 7"));
        QCOMPARE(main_->minimumSize(), QSize(628, 476));
        QCOMPARE(main_->pageControl()->tabPosition(), QTabWidget::South);
        QStringList tabs;
        for (int i = 0; i < main_->pageControl()->count(); ++i)
            tabs << main_->pageControl()->tabText(i);
        QCOMPARE(tabs, (QStringList{"Open Portfolio", "Activity", "Update", "Graphs", "Reports"}));
        const QStringList panels{"Application Status", "Web Status", "Status Update Status",
                                 "Date Time Status"};
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(main_->statusPanel(i)->text(), panels[i - 1]);
        QCOMPARE(main_->trayIcon()->toolTip(), QStringLiteral("Restore Holdfolio Program"));
        QVERIFY(!main_->menuItem(QStringLiteral("AnimateIcon1"))->isVisible());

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
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("atCreation");
        QTest::addColumn<bool>("whenOpen");
        QTest::addColumn<bool>("afterCancel");
        struct Row {
            const char* item;
            bool atCreation, whenOpen, afterCancel;
        };
        const Row rows[] = {
            {"OpenCabinet", true, true, true},
            {"Passwords", false, true, false},
            {"BackupCabinet", false, true, false},
            {"RestoreCabinet", false, true, false},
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
        };
        for (const Row& r : rows)
            QTest::newRow(r.item) << QString::fromLatin1(r.item) << r.atCreation << r.whenOpen
                                  << r.afterCancel;
    }
    void accountStatesSwitchTheCommands() {
        QFETCH(QString, item);
        QFETCH(bool, atCreation);
        QFETCH(bool, whenOpen);
        QFETCH(bool, afterCancel);
        QAction* a = main_->menuItem(item);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), atCreation);
        QVERIFY(!main_->pageControl()->tabBar()->isEnabled());

        openAccount(QStringLiteral("Demo"));
        QCOMPARE(a->isEnabled(), whenOpen);
        QVERIFY(main_->pageControl()->tabBar()->isEnabled());

        onNextModal([](QWidget* dialog) { child<QPushButton>(dialog, "butCancel")->click(); });
        main_->showAccounts();
        QCOMPARE(a->isEnabled(), afterCancel);
        QVERIFY(!main_->pageControl()->tabBar()->isEnabled());
        QVERIFY(!child<QToolButton>(main_.get(), "btnAccDrawer")->isChecked());
        QCOMPARE(main_->windowTitle(), QStringLiteral("Holdfolio 2000"));
    }

    void openingGoesToThePageOfTheStartChoice_data() {
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("page");
        QTest::newRow("Account") << false << int(TfrmMain::PageActivity);
        QTest::newRow("Update") << true << int(TfrmMain::PageUpdate);
    }
    void openingGoesToThePageOfTheStartChoice() {
        QFETCH(bool, update);
        QFETCH(int, page);
        createAccount(accountsRoot(home_->path()), {QStringLiteral("My Stocks")});
        onNextModal([this, update](QWidget* dialog) {
            // Clicking the radio box saves the choice at once.
            child<QRadioButton>(dialog, update ? "optUpdate" : "optTrans")->click();
            QCOMPARE(stored("StartForm"), update ? "True" : "False");
            qobject_cast<TfrmAccount*>(dialog)->selectFolder(accountsRoot(home_->path()) +
                                                             QStringLiteral("/My Stocks"));
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        QCOMPARE(main_->windowTitle(), QStringLiteral("Holdfolio My Stocks"));
        QCOMPARE(main_->pageControl()->currentIndex(), page);
        QVERIFY(shown_.empty());
    }

    // Showing the Accounts dialog again brings the Info row's value up to date first, so the
    // dialog's Current Value counts trades made since the account was opened.
    void accountsDialogShowsCurrentTotals() {
        createAccount(
            accountsRoot(home_->path()),
            {QStringLiteral("Trades"), QStringLiteral("Personal"), QStringLiteral("FIFO "), 100});
        const QString folder = accountsRoot(home_->path()) + QStringLiteral("/Trades");
        onNextModal([folder](QWidget* dialog) {
            qobject_cast<TfrmAccount*>(dialog)->selectFolder(folder);
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        Database& db = main_->session().account()->db();
        db.exec(QStringLiteral("INSERT INTO info (SECURITY, CURR_PRICE) VALUES ('Acme', 12.5)"));
        db.exec(QStringLiteral(
            "INSERT INTO invest (SECURITY, XDATE, SHARES, SHARES_SQL, NEWSHARES, FEES, PRICE, "
            "CATAGORY, NET, NETD, L_S) VALUES ('Acme', '2026-01-05 00:00:00', 10, 10, 0, 0, 10, "
            "'Buy', 100, 100, 'L')"));
        QString shownValue;
        onNextModal([&shownValue, folder](QWidget* dialog) {
            qobject_cast<TfrmAccount*>(dialog)->selectFolder(folder);
            shownValue = child<QLabel>(dialog, "lblCurrentD")->text();
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->showAccounts();
        QCOMPARE(shownValue, QStringLiteral("$125.00"));
    }

    void accountsDialogHasItsControls() {
        const QString root = accountsRoot(home_->path());
        createAccount(root, {QStringLiteral("Red"), QStringLiteral("Trust"),
                             QStringLiteral("Average Cost"), 0});
        {
            auto db = connectAccount(root + QStringLiteral("/Red"));
            db->exec(QStringLiteral(
                "UPDATE invest SET CASH_BAL = -12.5, CURR_VALUE = 300 WHERE CATAGORY = 'Info'"));
        }
        onNextModal([&](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Holdfolio Portfolio Manager"));
            const std::pair<const char*, const char*> captions[] = {
                {"butNew", "New"},       {"butSelect", "Open"},
                {"butDelete", "Delete"}, {"butCancel", "Cancel"},
                {"butCreate", "Create"}, {"butCancelNewAccount", "Cancel"}};
            for (const auto& [name, text] : captions)
                QCOMPARE(child<QPushButton>(dialog, name)->text(), QLatin1StringView(text));
            const std::pair<const char*, const char*> hints[] = {
                {"butNew", "Create a new account"},
                {"butSelect", "Open an existing account"},
                {"butDelete", "Remove an account"},
                {"optTrans", "Open in transaction window"},
                {"optUpdate", "Open in update window"},
                {"lblFiledate", "Date account was last modified"}};
            for (const auto& [name, hint] : hints)
                QCOMPARE(dialog->findChild<QWidget*>(name)->toolTip(), QLatin1StringView(hint));
            QVERIFY(child<QPushButton>(dialog, "butSelect")->isDefault());
            QCOMPARE(child<QGroupBox>(dialog, "grpStatus")->title(),
                     QStringLiteral("Account Status:"));
            auto* tree = child<QTreeWidget>(dialog, "sysTree");
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Holdfolio Portfolio"));
            QVERIFY(!child<QPushButton>(dialog, "butSelect")->isEnabled());

            auto* dlg = qobject_cast<TfrmAccount*>(dialog);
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
            QVERIFY(main_->menuItem(QStringLiteral("MAddPassword"))->isEnabled());
            QVERIFY(!main_->menuItem(QStringLiteral("MChangePassword"))->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        main_->showAccounts();
        QVERIFY(!main_->menuItem(QStringLiteral("StockActivity"))->isEnabled());
    }

    void newAccountPanelCreatesAndRefuses() {
        onNextModal([this](QWidget* dialog) {
            auto* panel = child<QGroupBox>(dialog, "grpNewAccountBox");
            auto* create = child<QPushButton>(dialog, "butCreate");
            auto* name = child<QLineEdit>(dialog, "txtNewAcct");
            QVERIFY(panel->isHidden());
            QCOMPARE(child<QLineEdit>(dialog, "meStartBal")->text(), QStringLiteral("0.00"));
            QCOMPARE(child<QComboBox>(dialog, "cboType")->currentText(),
                     QStringLiteral("Personal"));
            QCOMPARE(child<QComboBox>(dialog, "cboMethod")->currentText(), QStringLiteral("FIFO "));
            QCOMPARE(name->maxLength(), 35);

            child<QPushButton>(dialog, "butNew")->click();
            QVERIFY(!panel->isHidden());
            for (const char* b : {"butNew", "butSelect", "butDelete"}) {
                QVERIFY2(!child<QPushButton>(dialog, b)->isEnabled(), b);
                QCOMPARE(child<QPushButton>(dialog, b)->focusPolicy(), Qt::NoFocus);
            }
            QVERIFY(!create->isEnabled());
            name->setText(QStringLiteral("Savings"));
            QVERIFY(create->isEnabled());
            child<QLineEdit>(dialog, "meStartBal")->setText(QStringLiteral("1,000.00"));
            create->click();
            QVERIFY(panel->isHidden());
            QVERIFY(child<QPushButton>(dialog, "butNew")->isEnabled());
            QCOMPARE(child<QLabel>(dialog, "lblCashAmtD")->text(), QStringLiteral("$1,000.00"));
            auto* dlg = qobject_cast<TfrmAccount*>(dialog);
            const QString folder = accountsRoot(home_->path()) + QStringLiteral("/Savings");
            QVERIFY(dlg->itemOf(folder));

            // The same name again is refused; nothing is selected afterwards, so Open warns.
            child<QPushButton>(dialog, "butNew")->click();
            name->setText(QStringLiteral("Savings"));
            create->click();
            child<QPushButton>(dialog, "butSelect")->click();
            QVERIFY(dialog->isVisible());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        main_->showAccounts();
        QCOMPARE(texts(), (QStringList{QLatin1StringView(kMsgCouldNotCreate),
                                       QLatin1StringView(kMsgNoAccountSelected)}));
        QCOMPARE(shown_[0].kind, MessageKind::Warning);
        QCOMPARE(listAccounts(accountsRoot(home_->path())), QStringList{QStringLiteral("Savings")});
    }

    void deleteAsksAndOnlyYesDeletes() {
        const QString root = accountsRoot(home_->path());
        const QString folder = createAccount(root, {QStringLiteral("Gone")});
        answers_ = {MessageResult::No, MessageResult::Ok, MessageResult::Yes};
        onNextModal([&](QWidget* dialog) {
            auto* dlg = qobject_cast<TfrmAccount*>(dialog);
            dlg->selectFolder(folder);
            child<QPushButton>(dialog, "butDelete")->click(); // answered No
            QVERIFY(QFileInfo::exists(folder));
            dlg->selectFolder(folder);
            child<QPushButton>(dialog, "butDelete")->click(); // answered Yes
            QVERIFY(!QFileInfo::exists(folder));
            QVERIFY(!dlg->itemOf(folder));
            QVERIFY(!child<QPushButton>(dialog, "butSelect")->isEnabled());
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->showAccounts();
        const QString question =
            QStringLiteral("Delete Account ") + QDir::toNativeSeparators(folder) + u'?';
        QCOMPARE(texts(),
                 (QStringList{question, QLatin1StringView(kMsgNoAccountSelected), question}));
        QCOMPARE(shown_[0].kind, MessageKind::Confirmation);
        QCOMPARE(shown_[0].buttons, MessageButtons::YesNo);
    }

    // A storage error reaches the general error display; the dialog stays usable.
    void anAccountInUseIsShownAsAnError() {
        const QString folder = createAccount(accountsRoot(home_->path()), {QStringLiteral("Busy")});
        auto holder = connectAccount(folder);
        onNextModal([&](QWidget* dialog) {
            qobject_cast<TfrmAccount*>(dialog)->selectFolder(folder);
            QVERIFY(dialog->isVisible());
            QVERIFY(!child<QPushButton>(dialog, "butSelect")->isEnabled());
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->showAccounts();
        QCOMPARE(texts(), QStringList{accountInUseMessage(QStringLiteral("Busy"))});
        QCOMPARE(shown_[0].kind, MessageKind::Error);
    }

    void firstActivationOpensTheAccountsDialogOnce() {
        int dialogs = 0;
        const auto cancelNext = [&] {
            return onNextModal([&](QWidget* dialog) {
                ++dialogs;
                child<QPushButton>(dialog, "butCancel")->click();
            });
        };
        cancelNext();
        main_->show();
        main_->formActivate();
        main_->formActivate();
        QTRY_COMPARE(dialogs, 1);
        QPointer<QTimer> watch = cancelNext();
        main_->formActivate();
        QTest::qWait(100);
        delete watch.data();
        QCOMPARE(dialogs, 1);
        QCOMPARE(main_->pageControl()->currentIndex(), int(TfrmMain::PageOpenPortfolio));
    }

    // A tab click saves the settings; a page chosen by a command does not.
    void pageChangesRunTheirSteps() {
        openAccount(QStringLiteral("Demo"));
        QSignalSpy saves(main_.get(), &TfrmMain::settingsSaved);
        main_->menuItem(QStringLiteral("ModemUpdatePrices"))->trigger();
        QCOMPARE(main_->pageControl()->currentIndex(), int(TfrmMain::PageUpdate));
        main_->menuItem(QStringLiteral("spGraph"))->trigger();
        QCOMPARE(main_->pageControl()->currentIndex(), int(TfrmMain::PageGraphs));
        main_->menuItem(QStringLiteral("RealtimeStreamer1"))->trigger();
        QCOMPARE(main_->pageControl()->currentIndex(), int(TfrmMain::PageUpdate));
        QCOMPARE(saves.count(), 0);

        QTabBar* tabs = main_->pageControl()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TfrmMain::PageReports).center());
        QCOMPARE(main_->pageControl()->currentIndex(), int(TfrmMain::PageReports));
        QCOMPARE(saves.count(), 1);
        QVERIFY(main_->pageControl()
                    ->widget(TfrmMain::PageReports)
                    ->findChild<QLabel*>()
                    ->text()
                    .startsWith(u"Not available yet"));
    }

    // A tab click writes what the windows show and reads everything back; a page chosen from
    // code writes nothing. FontTrans and SortOrder go only when the Activity page is left.
    void tabClickSavesAndReadsBackCodeSelectionDoesNot() {
        openAccount(QStringLiteral("Demo"));
        QCOMPARE(stored("Directory"), QDir(home_->path()).absolutePath() + u'/');
        QCOMPARE(stored("ShowPage"), QStringLiteral("(none)"));
        main_->optionsDialog()->setValues({2, QStringLiteral("corp"), QStringLiteral("3128")});
        child<QCheckBox>(main_.get(), "optMrkTime")->setChecked(true);
        QSettings(ini_, QSettings::IniFormat).setValue(QStringLiteral("StartForm"), "True");

        main_->menuItem(QStringLiteral("ModemUpdatePrices"))->trigger();
        main_->menuItem(QStringLiteral("spGraph"))->trigger();
        QCOMPARE(stored("Proxy"), QStringLiteral("(none)"));
        QVERIFY(!main_->session().startOnUpdate());

        clickTab(TfrmMain::PageReports);
        const std::pair<const char*, const char*> written[] = {
            {"Proxy", "corp"},        {"Port", "3128"},       {"GridLinesVal", "2"},
            {"MrkTime", "True"},      {"ShowPage", "True"},   {"WatchOn", "True"},
            {"HotWatchOFF", "False"}, {"Service", "0"},       {"IndicesCountry", "0"},
            {"StartForm", "True"},    {"SortOrder", "(none)"}};
        for (const auto& [name, value] : written)
            QCOMPARE(stored(name), QLatin1StringView(value));
        QVERIFY(main_->session().startOnUpdate()); // read back
        QCOMPARE(main_->versionClient().proxyHost(), QStringLiteral("corp"));
        QCOMPARE(main_->versionClient().proxyPort(), 3128);

        clickTab(TfrmMain::PageActivity);
        clickTab(TfrmMain::PageUpdate);
        QCOMPARE(stored("SortOrder"), QString());

        // The Update page's check boxes save when clicked.
        child<QCheckBox>(main_.get(), "optHide")->click();
        QCOMPARE(stored("WatchOn"), QStringLiteral("False"));
        QVERIFY(shown_.empty());
    }

    // While the Accounts dialog shows, a save writes only StartForm, WatchOn and HotWatchOFF;
    // once it has closed (it is kept for later) saves write everything again.
    void accountsDialogShownWritesOnlyThreeValues() {
        const QString folder = createAccount(accountsRoot(home_->path()), {QStringLiteral("Demo")});
        QStringList keys;
        onNextModal([&](QWidget* dialog) {
            child<QRadioButton>(dialog, "optUpdate")->click();
            keys = QSettings(ini_, QSettings::IniFormat).allKeys();
            qobject_cast<TfrmAccount*>(dialog)->selectFolder(folder);
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        keys.sort();
        QCOMPARE(keys, (QStringList{"Directory", "HotWatchOFF", "StartForm", "WatchOn"}));
        QCOMPARE(stored("StartForm"), QStringLiteral("True"));
        QVERIFY(main_->accountDialog());
        clickTab(TfrmMain::PageGraphs);
        QCOMPARE(stored("Proxy"), QString());
        QCOMPARE(stored("GridLinesVal"), QStringLiteral("1"));
    }

    // "&Preferences": Save gives the grids their width and the quote client its proxy host at
    // once and writes; the port and the version client follow at the next read.
    void preferencesSaveAppliesAndWrites() {
        bool seen = false;
        onNextModal([&](QWidget* w) {
            seen = true;
            QCOMPARE(w, static_cast<QWidget*>(main_->optionsDialog()));
            QCOMPARE(w->windowTitle(), QStringLiteral("Options"));
            child<QSpinBox>(w, "spinGridLines")->setValue(3);
            child<QLineEdit>(w, "txtProxy")->setText(QStringLiteral("corp-proxy"));
            child<QLineEdit>(w, "txtPort")->setText(QStringLiteral("3128"));
            child<QPushButton>(w, "butSave")->click();
        });
        main_->menuItem(QStringLiteral("Prefrences"))->trigger();
        QVERIFY(seen);
        QCOMPARE(main_->gridLineWidth(), 3);
        QCOMPARE(main_->quoteClient().proxyHost(), QStringLiteral("corp-proxy"));
        QCOMPARE(main_->quoteClient().proxyPort(), 80);
        QVERIFY(main_->versionClient().proxyHost().isEmpty());
        QCOMPARE(stored("GridLinesVal"), QStringLiteral("3"));
        QCOMPARE(stored("Proxy"), QStringLiteral("corp-proxy"));
        QCOMPARE(stored("Port"), QStringLiteral("3128"));

        main_->saveSettingsOnPageChange();
        for (HttpClient* c : {&main_->quoteClient(), &main_->versionClient()}) {
            QCOMPARE(c->proxyHost(), QStringLiteral("corp-proxy"));
            QCOMPARE(c->proxyPort(), 3128);
        }
        QVERIFY(shown_.empty());
    }

    // Start-up and page changes never ask the secret service, and a save made before the
    // password was asked for leaves the stored one alone. The login dialog asks, once.
    void secretServiceIsAskedOnlyForTheLogin() {
        const QString key = QStringLiteral("quote-service/0/password");
        secrets_->memory.write(key, QStringLiteral("kept"));
        QSettings(ini_, QSettings::IniFormat).setValue(QStringLiteral("0/UserID"), "investor");
        main_ =
            std::make_unique<TfrmMain>(home_->path(), std::make_unique<Settings>(ini_, secrets_));
        openAccount(QStringLiteral("Demo"));
        clickTab(TfrmMain::PageReports);
        clickTab(TfrmMain::PageActivity);
        QCOMPARE(secrets_->calls(), 0);
        QCOMPARE(secrets_->memory.contents().value(key), QStringLiteral("kept"));

        for (const char* typed : {"", "fresh"}) {
            ServiceCredentials opened;
            onNextModal([&](QWidget* w) {
                auto* password = child<QLineEdit>(w, "txtPassword");
                opened = {child<QLineEdit>(w, "txtUserID")->text(), password->text()};
                if (*typed == 0) {
                    QTest::keyClick(w, Qt::Key_Escape);
                    return;
                }
                password->setText(QLatin1StringView(typed));
                child<QPushButton>(w, "butOk")->click();
            });
            main_->showServiceLogin();
            QCOMPARE(opened,
                     (ServiceCredentials{QStringLiteral("investor"), QStringLiteral("kept")}));
        }
        QCOMPARE(secrets_->reads, 1);
        QCOMPARE(secrets_->memory.contents().value(key), QStringLiteral("fresh"));
        QVERIFY(main_->serviceLoginDialog()->findChild<QLabel*>("lblNotice")->isHidden());
        QVERIFY(shown_.empty());
    }

    // A save that cannot reach the file is shown by the general error display; the window and
    // the page change go on.
    void failedSavesReachTheErrorDisplay() {
        main_ = std::make_unique<TfrmMain>(
            home_->path(),
            std::make_unique<Settings>(QStringLiteral("/proc/holdfolio-settings.ini"), secrets_));
        QCOMPARE(shown_.size(), size_t(1));
        QCOMPARE(shown_[0].kind, MessageKind::Error);
        QVERIFY(shown_[0].text.contains(u"/proc/holdfolio-settings.ini"));
        openAccount(QStringLiteral("Demo"));
        clickTab(TfrmMain::PageReports);
        QCOMPARE(shown_.size(), size_t(1));
        QCOMPARE(shown_[0].kind, MessageKind::Error);
    }

    void escapeAsksOnlyWithoutAFocusedControl() {
        showMain();
        const QString folder = openAccount(QStringLiteral("Demo"));
        // The offscreen platform does not hand activation back when a dialog closes.
        QApplication::setActiveWindow(main_.get());
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        QLineEdit edit(main_.get());
        edit.show();
        edit.setFocus();
        QTest::keyClick(&edit, Qt::Key_Escape);
        QVERIFY(shown_.empty());

        edit.clearFocus();
        main_->setFocus();
        answers_ = {MessageResult::No};
        QTest::keyClick(main_.get(), Qt::Key_Escape);
        QCOMPARE(texts(), QStringList{QStringLiteral("Exit Holdfolio")});
        QCOMPARE(shown_[0].buttons, MessageButtons::YesNo);
        QVERIFY(main_->isVisible());

        // Yes closes the window, which compacts the account's file.
        answers_ = {MessageResult::Yes};
        QTest::keyClick(main_.get(), Qt::Key_Escape);
        QVERIFY(!main_->isVisible());
        QVERIFY(!main_->session().isConnected());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/temp.mdb")));
    }

    void helpOpensTheShippedPages() {
        HelpCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        showMain();
        main_->setFocus();
        QTest::keyClick(main_.get(), Qt::Key_F1);
        main_->menuItem(QStringLiteral("HoldfolBasics"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls, (QList<QUrl>{helpPage(QStringLiteral("index.html")),
                                            helpPage(QStringLiteral("mainwindow.html"))}));
        // The pages the menu names are shipped.
        const QString source = QStringLiteral(HOLDFOLIO_SOURCE_DIR "/docs/help/");
        for (const char* page : {"index.html", "mainwindow.html", "accounts.html"})
            QVERIFY2(QFileInfo::exists(source + QLatin1StringView(page)), page);
    }

    void commandsThatComeLaterSaySo_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("Buy") << "BuySecurity"
                             << "\"Buy\" is not available yet in this release of Holdfolio.";
        QTest::newRow("Check for Latest Version")
            << "VersionChecker"
            << "\"Check for Latest Version\" is not available yet in this release of Holdfolio.";
    }
    void commandsThatComeLaterSaySo() {
        QFETCH(QString, item);
        QFETCH(QString, text);
        main_->menuItem(item)->trigger();
        QCOMPARE(texts(), QStringList{text});
        QCOMPARE(shown_[0].kind, MessageKind::Information);
    }

    void dataConnectionTestAndConversionReport() {
        openAccount(QStringLiteral("Demo"));
        main_->menuItem(QStringLiteral("DataConnectionTest1"))->trigger();
        main_->menuItem(QStringLiteral("menuconveracct"))->trigger();
        main_->menuItem(QStringLiteral("menuconveracct"))->trigger();
        QCOMPARE(shown_.size(), size_t(2));
        QVERIFY(shown_[0].text.startsWith(u"3.6 "));
        QCOMPARE(shown_[1].text, QStringLiteral("The current database version 1.01 is up to date"));
    }

    void calculatorComputesLikeADeskCalculator_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("display");
        QTest::newRow("sum") << QStringList{"1", "2", "+", "3", "="} << "15";
        QTest::newRow("left to right") << QStringList{"2", "+", "3", "*", "4", "="} << "20";
        QTest::newRow("decimals") << QStringList{"1", ".", "5", "*", "2", "="} << "3";
        QTest::newRow("leading point") << QStringList{".", ".", "5"} << "0.5";
        QTest::newRow("divide by zero") << QStringList{"1", "/", "0", "="} << "Error";
        QTest::newRow("error holds until C") << QStringList{"1", "/", "0", "=", "5"} << "Error";
        QTest::newRow("clear") << QStringList{"1", "/", "0", "=", "C", "7"} << "7";
        QTest::newRow("sign") << QStringList{"1", "2", "+/-"} << "-12";
        QTest::newRow("back space") << QStringList{"9", "<"} << "0";
        QTest::newRow("percent of total")
            << QStringList{"2", "0", "0", "+", "5", "%", "="} << "210";
        QTest::newRow("repeated operator") << QStringList{"6", "-", "-", "2", "="} << "4";
    }
    void calculatorComputesLikeADeskCalculator() {
        QFETCH(QStringList, keys);
        QFETCH(QString, display);
        TfrmCalculator calc(TfrmCalculator::Mode::Calculator);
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
            QCOMPARE(w->windowTitle(), caption);
            QCOMPARE(w->findChild<QCalendarWidget*>() != nullptr, caption == u"Calendar");
            if (caption == u"Calculator") {
                QTest::keyClicks(w, QStringLiteral("7*6"));
                QTest::keyClick(w, Qt::Key_Return);
                QCOMPARE(qobject_cast<TfrmCalculator*>(w)->displayText(), QStringLiteral("42"));
            }
            QTest::keyClick(w, Qt::Key_Escape);
        });
        main_->menuItem(item)->trigger();
        QVERIFY(seen.isNull() || !seen->isVisible());
        QTRY_VERIFY(seen.isNull()); // freed on close
    }

    void startupFormLabelsItsButton() {
        TfrmAbout about;
        about.show();
        QCOMPARE(child<QPushButton>(&about, "butStart")->text(),
                 QStringLiteral("&Start Holdfolio 2000"));
        QCOMPARE(child<QLabel>(&about, "lblVersion")->text(),
                 QStringLiteral("Version: ") + QStringLiteral(HOLDFOLIO_VERSION_TEXT));
        about.close();
        onNextModal([](QWidget* w) {
            QCOMPARE(child<QPushButton>(w, "butStart")->text(), QStringLiteral("Close"));
            child<QPushButton>(w, "butStart")->click();
        });
        main_->menuItem(QStringLiteral("About1"))->trigger();
        QVERIFY(!main_->aboutMode());
    }

    // Pictures of the windows for a person to look at; written only when a folder is named.
    void grabScreens() {
        const QString dir = qEnvironmentVariable("HOLDFOLIO_GRAB_DIR");
        if (dir.isEmpty())
            QSKIP("HOLDFOLIO_GRAB_DIR not set");
        QDir().mkpath(dir);
        const auto save = [&](QWidget* w, const char* name) {
            QVERIFY(w->grab().save(dir + u'/' + QLatin1StringView(name) + QStringLiteral(".png")));
        };
        const QString root = accountsRoot(home_->path());
        createAccount(root, {QStringLiteral("Retirement Fund"), QStringLiteral("Retirement"),
                             QStringLiteral("Average Cost"), 25000});
        createAccount(root, {QStringLiteral("Demo"), QStringLiteral("Personal"),
                             QStringLiteral("FIFO "), 1000});
        showMain();
        QTest::qWait(1100);
        save(main_.get(), "main-no-account");
        grabMenu("StockActivity", dir + QStringLiteral("/menu-transaction-no-account.png"));
        grabMenu("File1", dir + QStringLiteral("/menu-file-no-account.png"));

        onNextModal([&](QWidget* dialog) {
            auto* dlg = qobject_cast<TfrmAccount*>(dialog);
            dlg->selectFolder(root + QStringLiteral("/Retirement Fund"));
            QTest::qWait(50);
            save(dialog, "accounts-selected");
            child<QPushButton>(dialog, "butNew")->click();
            child<QLineEdit>(dialog, "txtNewAcct")->setText(QStringLiteral("College Savings"));
            QTest::qWait(50);
            save(dialog, "accounts-new-panel");
            child<QPushButton>(dialog, "butCancelNewAccount")->click();
            dlg->selectFolder(root + QStringLiteral("/Demo"));
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        QTest::qWait(50);
        save(main_.get(), "main-account-open");
        grabMenu("StockActivity", dir + QStringLiteral("/menu-transaction-open.png"));
        grabMenu("File1", dir + QStringLiteral("/menu-file-open.png"));
        grabMenu("Options1", dir + QStringLiteral("/menu-options-open.png"));
        main_->selectPageFromCode(TfrmMain::PageOpenPortfolio);
        QTest::qWait(50);
        save(main_.get(), "main-open-portfolio-page");
        onNextModal([&](QWidget* w) {
            QTest::qWait(50);
            save(w, "options-from-preferences");
            QTest::keyClick(w, Qt::Key_Escape);
        });
        main_->menuItem(QStringLiteral("Prefrences"))->trigger();
        main_->selectPageFromCode(TfrmMain::PageUpdate);
        QTest::qWait(50);
        save(main_.get(), "main-update-page");

        TfrmAbout about;
        about.show();
        QTest::qWait(50);
        save(&about, "startup-form");
        TfrmCalculator calc(TfrmCalculator::Mode::Calculator);
        calc.show();
        QTest::qWait(50);
        save(&calc, "calculator");
        TfrmCalculator cal(TfrmCalculator::Mode::Calendar);
        cal.show();
        QTest::qWait(50);
        save(&cal, "calendar");
    }

private:
    // Shows the main window; its first activation opens the Accounts dialog, cancelled here.
    void showMain() {
        bool cancelled = false;
        onNextModal([&](QWidget* dialog) {
            cancelled = true;
            child<QPushButton>(dialog, "butCancel")->click();
        });
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        QTRY_VERIFY(cancelled);
    }

    QString openAccount(const QString& name) {
        const QString folder = createAccount(accountsRoot(home_->path()), {name});
        onNextModal([folder](QWidget* dialog) {
            qobject_cast<TfrmAccount*>(dialog)->selectFolder(folder);
            child<QPushButton>(dialog, "butSelect")->click();
        });
        main_->showAccounts();
        [&] { QVERIFY(main_->session().accountCommandsEnabled()); }();
        shown_.clear();
        return folder;
    }

    void grabMenu(const char* name, const QString& file) {
        QMenu* m = main_->menu(QLatin1StringView(name));
        m->popup(main_->mapToGlobal(QPoint(10, 30)));
        QTest::qWait(50);
        QVERIFY(m->grab().save(file));
        m->hide();
    }

    QStringList texts() const {
        QStringList out;
        for (const Shown& s : shown_)
            out << s.text;
        return out;
    }

    // A value as the settings file holds it now; "(none)" when it holds nothing.
    QString stored(const char* name) const {
        return QSettings(ini_, QSettings::IniFormat)
            .value(QLatin1StringView(name), QStringLiteral("(none)"))
            .toString();
    }
    void clickTab(int page) {
        QTabBar* tabs = main_->pageControl()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QCOMPARE(main_->pageControl()->currentIndex(), page);
    }

    QTemporaryDir config_;
    QString ini_;
    std::shared_ptr<CountingSecretStore> secrets_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<TfrmMain> main_;
    std::deque<Shown> shown_;
    std::deque<MessageResult> answers_;
};

QTEST_MAIN(UiTest)
#include "tst_ui.moc"
