/*
 * Builds the main window around one AccountSession: it wires the menu bar, five tab pages, a
 * four-panel status bar, a tray icon and a version check, then locks the account commands until
 * the Accounts dialog opens an account. accountOpened unlocks them, and disableAccountCommands
 * locks them again whenever the account is closed, lost or rewritten. Page switches arrive in
 * pageSwitched; a switch made by the user first writes the settings and runs the leaving page's
 * leaveStep, which selectPageFromCode suppresses for its own switches. Settings travel both ways:
 * collectFor gathers a SettingsSave from the pages and dialogs, and applyRead pushes a
 * SettingsRead back into them and into held_, which keeps the values no widget shows. Most
 * commands open a modal dialog on the current account and return quietly when none is open.
 */
#include "app/ui/MainWindow.h"

#include "app/session/AccountSession.h"
#include "app/settings/Settings.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/AccountsDialog.h"
#include "app/ui/AccountsPage.h"
#include "app/ui/ActivityPage.h"
#include "app/ui/BrokerageDialogs.h"
#include "app/ui/CalculatorDialog.h"
#include "app/ui/CalendarDialog.h"
#include "app/ui/ChartWindow.h"
#include "app/ui/EntryDialog.h"
#include "app/ui/ExportDialog.h"
#include "app/ui/GraphsPage.h"
#include "app/ui/Help.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/Icons.h"
#include "app/ui/ImportDialog.h"
#include "app/ui/MessageBox.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/PasswordDialogs.h"
#include "app/ui/ReportsPage.h"
#include "app/ui/SecurityCardDialog.h"
#include "app/ui/ServiceLoginDialog.h"
#include "app/ui/TrayIcon.h"
#include "app/ui/UpdatePage.h"
#include "app/ui/VersionDialog.h"
#include "common/Paths.h"
#include "common/http/HttpClient.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <array>

namespace holdfolio {

namespace {

// Tab captions in tab order; buildPages pairs index i here with the i-th entry of its page array,
// so both lists must keep the same order.
const char* const kPageCaptions[] = {"Open Portfolio", "Activity", "Update", "Graphs", "Reports"};

// Removes every '&' mnemonic marker, then the surrounding spaces; for example "&Calculator "
// becomes "Calculator". The parameter is taken by value, so the remove works on the function's own
// copy.
QString plainCaption(QString caption) {
    return caption.remove(u'&').trimmed();
}

} // namespace

// The session and the menu are made with make_unique and the settings are moved in; the two HTTP
// clients and the two long-lived dialogs get the window as their Qt parent, so they are deleted
// with it. menuBar() is called in the initializer list, so the menu is built on the window's own
// bar before the body runs.
MainWindow::MainWindow(const QString& dataFolder, std::unique_ptr<Settings> settings,
                       QWidget* parent)
    : QMainWindow(parent), session_(std::make_unique<AccountSession>(dataFolder)),
      settings_(std::move(settings)), menu_(std::make_unique<MainMenu>(*menuBar())),
      dataFolder_(dataFolder), quoteHttp_(new HttpClient(this)), versionHttp_(new HttpClient(this)),
      optionsDialog_(new OptionsDialog(this)), serviceLoginDialog_(new ServiceLoginDialog(this)) {
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QLatin1StringView(kCaptionNoAccount));
    setWindowIcon(icons::application());
    setMinimumSize(628, 476);
    resize(680, 439 + 22 + 21);
    // rect() already reflects the resize above, so the window's new size is what gets centred in
    // the primary screen's available area; with no primary screen the position is left as the
    // system places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The build order matters: disableAccountCommands below needs pages_, accountsPage_, nextPage_
    // and previousPage_, and buildVersionCheck connects to statusPanels_[0], which buildStatusBar
    // must already have created.
    connectMenu();
    buildPages();
    buildPageKeys();
    buildStatusBar();
    buildTray();
    buildVersionCheck();
    connect(serviceLoginDialog_, &ServiceLoginDialog::saveRequested, this,
            &MainWindow::serviceLoginSaved);
    connect(optionsDialog_, &OptionsDialog::saveRequested, this, &MainWindow::optionsSaved);

    // The start choice is clicked while the Accounts dialog shows, so this save writes it.
    connect(session_.get(), &AccountSession::startFormChanged, this, [this] { saveSettings(); });
    // Fires when the session's connection changes; the password items are then re-evaluated for
    // the account now open.
    connect(session_.get(), &AccountSession::connectionChanged, this, [this] {
        totals_ = {}; // the cash balance shown belonged to the account before
        updatePasswordItems();
    });
    // The open account's file has disappeared: commands are locked, the caption falls back to the
    // session's, the warning is shown, and the Accounts dialog opens so another account can be
    // chosen.
    connect(session_.get(), &AccountSession::accountFileGone, this, [this](const QString& text) {
        disableAccountCommands();
        setWindowTitle(session_->mainCaption());
        showMessage(this, text, MessageKind::Warning, MessageButtons::Ok);
        showAccounts();
    });
    // Every start begins with the account commands locked; only a successful Accounts dialog
    // unlocks them.
    disableAccountCommands();
    // The login box is parented to the Accounts dialog once that dialog exists, so it appears
    // above it; before the dialog is first made, the main window is the parent.
    session_->setPasswordPrompt([this](const QString&) {
        return LoginDialog::ask(accountsDialog_ ? static_cast<QWidget*>(accountsDialog_) : this);
    });

    // Set before loadSettings reads anything; the service password is fetched later by
    // loadServicePassword, and only while held_.passwordKnown is false.
    settings_->setPasswordOnDemand(true);
    loadSettings();
}

MainWindow::~MainWindow() = default;

// ---- building ----

void MainWindow::connectMenu() {
    // Binds each menu item to its command; the items collected in comingLater only get the "not
    // available yet" notice.
    const MainMenu& m = *menu_;
    connect(m.accounts, &QAction::triggered, this, &MainWindow::showAccounts);
    connect(m.exit, &QAction::triggered, this, &MainWindow::close);
    connect(m.updatePrices, &QAction::triggered, this, &MainWindow::showUpdatePage);
    connect(m.realtimeStreamer, &QAction::triggered, this, &MainWindow::showStreamer);
    connect(m.chartPortfolio, &QAction::triggered, this, &MainWindow::showGraphsPage);
    // The position in this array is the report index handed to showReport, so quotePerformance is
    // 0 and dataHistory is 10; the Standard export below and the accounts page's import/export
    // button both rely on 10 meaning Data History.
    const std::array<QAction*, 11> reports = {m.quotePerformance,
                                              m.buyHistory,
                                              m.sellHistoryAverageCost,
                                              m.sellHistoryFifo,
                                              m.securityInformationReport,
                                              m.portfolioType,
                                              m.cashTransactions,
                                              m.transactionHistory,
                                              m.brokerageHistory,
                                              m.rateOfReturn,
                                              m.dataHistory};
    // i is captured by value, so each lambda keeps its own report index rather than the loop's
    // final value.
    for (std::size_t i = 0; i < reports.size(); ++i)
        connect(reports[i], &QAction::triggered, this, [this, i] { showReport(int(i)); });
    // "Standard Options [Txt,Html,Csv]" is the Data History report, previewed at once.
    connect(m.exportStandard, &QAction::triggered, this, [this] {
        showReport(10);
        reportsPage_->preview();
    });
    // true selects the spreadsheet target and false the database-file target, as decided in
    // exportTransactions.
    connect(m.exportExcel, &QAction::triggered, this, [this] { exportTransactions(true); });
    connect(m.exportAccess, &QAction::triggered, this, [this] { exportTransactions(false); });
    connect(m.calculator, &QAction::triggered, this, &MainWindow::showCalculator);
    connect(m.calendar, &QAction::triggered, this, &MainWindow::showCalendar);
    connect(m.preferences, &QAction::triggered, this, &MainWindow::showOptions);
    connect(m.convertAccounts, &QAction::triggered, this, &MainWindow::convertAccounts);
    connect(m.dataConnectionTest, &QAction::triggered, this, &MainWindow::testDataConnection);
    // All three items open the help index.
    for (QAction* contents : {m.helpContents, m.topicSearch, m.howToUseHelp})
        connect(contents, &QAction::triggered, this,
                [this] { showHelp(QStringLiteral("index.html")); });
    connect(m.basics, &QAction::triggered, this,
            [this] { showHelp(QStringLiteral("mainwindow.html")); });
    connect(m.about, &QAction::triggered, this, &MainWindow::showAbout);
    connect(m.securityCards, &QAction::triggered, this, &MainWindow::showSecurityCards);
    connect(m.brokerageInformation, &QAction::triggered, this,
            &MainWindow::showBrokerageInformation);
    connect(m.addPassword, &QAction::triggered, this, [this] { changePassword(true); });
    connect(m.changePassword, &QAction::triggered, this, [this] { changePassword(false); });
    connect(m.backupAccount, &QAction::triggered, this,
            [this] { showBackup(BackupDialog::Mode::Backup); });
    connect(m.restoreAccount, &QAction::triggered, this,
            [this] { showBackup(BackupDialog::Mode::Restore); });
    // Both dividend items start the same Dividend entry kind.
    const std::pair<QAction*, StartKind> entries[] = {{m.buy, StartKind::Buy},
                                                      {m.sell, StartKind::Sell},
                                                      {m.sellShort, StartKind::Short},
                                                      {m.cover, StartKind::Cover},
                                                      {m.reinvestedDividend, StartKind::Dividend},
                                                      {m.cashDividend, StartKind::Dividend},
                                                      {m.split, StartKind::Split},
                                                      {m.cash, StartKind::Cash}};
    // The init-capture copies kind into the lambda, because a structured binding cannot be
    // captured by name before C++20.
    for (const auto& [action, kind] : entries)
        connect(action, &QAction::triggered, this, [this, kind = kind] { startEntry(kind); });
    connect(m.importTransactions, &QAction::triggered, this, &MainWindow::importTransactions);
    // later is captured so the notice can name the exact item chosen; its text still carries the
    // '&' marker, which notAvailable strips.
    for (QAction* later : m.comingLater)
        connect(later, &QAction::triggered, this, [this, later] { notAvailable(later->text()); });
}

// Builds the tab widget, creates the five pages, connects their requests to the window's commands,
// and installs the page control as the central widget.
void MainWindow::buildPages() {
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("sPageControl1"));
    pages_->setTabPosition(QTabWidget::South);
    pages_->setIconSize(QSize(32, 32));
    pages_->setDocumentMode(true);

    // The pages are created without a parent; addTab below reparents each one to the tab widget.
    accountsPage_ = new AccountsPage;
    connect(accountsPage_, &AccountsPage::accountsRequested, this, &MainWindow::showAccounts);
    connect(accountsPage_, &AccountsPage::backupRequested, this,
            [this] { showBackup(BackupDialog::Mode::Backup); });
    connect(accountsPage_, &AccountsPage::restoreRequested, this,
            [this] { showBackup(BackupDialog::Mode::Restore); });
    connect(accountsPage_, &AccountsPage::importExportRequested, this, [this] { showReport(10); });
    updatePage_ = new UpdatePage(menu_->updatePrices);
    connect(updatePage_, &UpdatePage::settingClicked, this, &MainWindow::saveSettings);
    // While a download runs, the tab bar is disabled so the user cannot leave the Update page.
    // followDownloads also turns the five menu titles off, and they come back only once neither
    // this page nor an open chart is busy.
    connect(updatePage_, &UpdatePage::busyChanged, this, [this](bool busy) {
        followDownloads();
        pages_->tabBar()->setEnabled(!busy);
    });
    connect(updatePage_, &UpdatePage::chartRequested, this, &MainWindow::openChart);
    connect(updatePage_, &UpdatePage::rowClicked, this, [this](const QString& symbol) {
        if (chart_)
            chart_->followGridSymbol(symbol);
    });
    connect(updatePage_, &UpdatePage::chartReleased, this, &MainWindow::closeChart);
    connect(updatePage_, &UpdatePage::loginNeeded, this, &MainWindow::showServiceLogin);
    // Both stamps are stored together inside runGuarded; the reference capture is used only within
    // that call.
    connect(updatePage_, &UpdatePage::stampsChanged, this,
            [this](const QString& watch, const QString& account) {
                runGuarded(this, [&] { settings_->storeUpdateStamps(watch, account); });
            });
    // statusPanel is 1-based: panel 2 is the one that began as "Web Status", and panel 1 is the
    // one that began as "Application Status".
    connect(updatePage_, &UpdatePage::webStatus, this,
            [this](const QString& text) { statusPanel(2)->setText(text); });
    connect(updatePage_, &UpdatePage::symbolStatus, this,
            [this](const QString& text) { statusPanel(1)->setText(text); });

    // The pages receive a getter rather than an Account pointer, so every call sees the account
    // open at that moment, which is null when none is open.
    reportsPage_ = new ReportsPage([this] { return session_->account(); });
    auto* graphsPage =
        new GraphsPage([this] { return session_->account(); },
                       [this] { valuation::rebuildHoldings(session_->account()->db(), totals_); });
    activityPage_ = new ActivityPage([this] { return session_->account(); }, totals_);
    connect(activityPage_, &ActivityPage::graphsRequested, this, &MainWindow::showGraphsPage);
    connect(activityPage_, &ActivityPage::fontDescriptionChanged, this, [this](const QString& f) {
        held_.fontTrans = f;
        saveSettings();
    });
    connect(activityPage_, &ActivityPage::entryRequested, this,
            [this](StartKind kind, StartOrigin origin) { startEntry(kind, origin); });
    connect(activityPage_, &ActivityPage::editRequested, this, &MainWindow::editSelectedRow);
    connect(updatePage_, &UpdatePage::tradeRequested, this, &MainWindow::startWatchEntry);
    connect(updatePage_, &UpdatePage::fontDescriptionChanged, this, [this](const QString& f) {
        held_.fontStockUpdate = f;
        saveSettings();
    });
    // Placed after activityPage_ exists because the services include that page's sort toggle.
    updatePage_->setServices({[this] { return session_->account(); }, settings_.get(), quoteHttp_,
                              dataFolder_, activityPage_->state().sortToggle()});
    // The index in this array becomes the tab index, so it must match kPageCaptions and the
    // Page... constants used throughout the window.
    const std::array<Page*, 5> pages = {accountsPage_, activityPage_, updatePage_, graphsPage,
                                        reportsPage_};
    for (std::size_t i = 0; i < pages.size(); ++i)
        pages_->addTab(pages[i], QLatin1StringView(kPageCaptions[i]));
    connect(pages_, &QTabWidget::currentChanged, this, &MainWindow::pageSwitched);
    // See eventFilter: the tab widget's own Ctrl+Tab and Ctrl+PageUp/PageDown handling is blocked
    // there.
    pages_->installEventFilter(this);
    setCentralWidget(pages_);
}

void MainWindow::buildPageKeys() {
    // Creates one window-wide action that moves the current tab by step. The action is added to
    // the window because a WindowShortcut only works for an action that belongs to a widget in
    // that window.
    const auto pageKey = [this](const char* name, int step, const QList<QKeySequence>& keys) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1StringView(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, step] {
            const int count = pages_->count();
            // Adding count keeps the left operand non-negative before %, since C++ gives a
            // negative remainder for a negative operand. With 5 tabs on tab 0, a step of -1 gives
            // (0 - 1 + 5) % 5 = 4, the last tab; on tab 4, a step of +1 gives (4 + 1 + 5) % 5 = 0.
            pages_->setCurrentIndex((pages_->currentIndex() + step + count) % count);
        });
        addAction(a);
        return a;
    };
    nextPage_ =
        pageKey("actNextPage", 1,
                {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    // Shift+Tab may be reported either as Backtab or as Tab with Shift, so both forms are
    // registered.
    previousPage_ = pageKey("actPreviousPage", -1,
                            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                             QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
}

void MainWindow::buildStatusBar() {
    static const char* const initial[] = {"Application Status", "Web Status",
                                          "Status Update Status", "Date Time Status"};
    // The object names run from 1 to 4 to match the 1-based numbering used by statusPanel.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(QLatin1StringView(initial[i]), this);
        panel->setObjectName(QStringLiteral("bsSkinStatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Without this, a label's minimum width follows its text, and a long status message could
        // break the equal four-way split.
        panel->setMinimumWidth(1);
        // Equal stretch keeps the four panels a quarter of the bar each.
        statusBar()->addWidget(panel, 1);
        statusPanels_[i] = panel;
    }
    statusBar()->setSizeGripEnabled(true);
    // Ticks every second to rewrite the fourth panel through showClock.
    clock_ = new QTimer(this);
    clock_->setObjectName(QStringLiteral("TimerMain"));
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &MainWindow::showClock);
    clock_->start();
}

void MainWindow::buildTray() {
    tray_ = new TrayIcon(this);
    connect(tray_, &TrayIcon::aboutRequested, this, &MainWindow::aboutFromTray);
    connect(tray_, &TrayIcon::restoreRequested, this, &MainWindow::restoreFromTray);
    connect(tray_, &TrayIcon::shutdownRequested, this, &MainWindow::shutDownNow);
    connect(tray_, &TrayIcon::doubleClicked, this, &MainWindow::trayDoubleClicked);
    // Without a system tray the icon is built but never shown.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray_->show();
}

Page* MainWindow::page(int index) const {
    // The static_cast relies on buildPages adding only Page objects as tabs.
    return static_cast<Page*>(pages_->widget(index));
}

QLabel* MainWindow::statusPanel(int index) const {
    // Takes a 1-based panel number; any number outside 1..4 yields null. For example,
    // statusPanel(4) is statusPanels_[3], the clock panel.
    return index >= 1 && index <= 4 ? statusPanels_[index - 1] : nullptr;
}

// ---- menu states ----

void MainWindow::setTabPictures(bool enabled) {
    // Each tab gets the icon for its index in either its enabled or its disabled form.
    for (int i = 0; i < pages_->count(); ++i)
        pages_->setTabIcon(i, icons::pageTab(i, enabled));
}

void MainWindow::disableAccountCommands() {
    const MainMenu& m = *menu_;
    // Accounts stays available so that an account can still be opened.
    m.accounts->setEnabled(true);
    // Disabling a submenu's menuAction greys out the whole submenu, so the Transaction, Reports
    // and Passwords items do not need to be turned off one by one.
    for (QAction* a :
         {m.securityCards, m.transactionMenu->menuAction(), m.reportsMenu->menuAction(),
          m.backupAccount, m.restoreAccount, m.passwordsMenu->menuAction(), m.exportStandard})
        a->setEnabled(false);
    m.importTransactions->setEnabled(false);
    // Only the tabs are locked: the drawer on the first page stays usable.
    pages_->tabBar()->setEnabled(false);
    nextPage_->setEnabled(false);
    previousPage_->setEnabled(false);
    setTabPictures(false);
    accountsPage_->showNoAccount();
    // Runs after the tab bar is disabled, so focus can move off a tab bar that can no longer take
    // it.
    keepKeyboardFocus();
}

void MainWindow::enableAccountCommands() {
    const MainMenu& m = *menu_;
    // Individual items are re-enabled as well as the titles, because other paths switch single
    // items off; the Accounts dialog's started handler disables the export menu, and this turns it
    // back on.
    for (QAction* a :
         {m.accounts, m.securityCards, m.transactionMenu->menuAction(), m.reportsMenu->menuAction(),
          m.backupAccount, m.restoreAccount, m.passwordsMenu->menuAction(), m.exportStandard, m.buy,
          m.sell, m.sellShort, m.cover, m.dividendsMenu->menuAction(), m.split, m.convertAccounts,
          m.exportMenu->menuAction()})
        a->setEnabled(true);
    m.importTransactions->setEnabled(true);
    pages_->tabBar()->setEnabled(true);
    nextPage_->setEnabled(true);
    previousPage_->setEnabled(true);
    setTabPictures(true);
    // The first page now shows the open account's name and path in place of its no-account state.
    accountsPage_->showOpenAccount(session_->accountName(), session_->accountPath());
    keepKeyboardFocus();
}

void MainWindow::disableMainMenus() {
    // titles holds the five top-level menus, File included, so while they are off no menu command
    // can be reached.
    for (QAction* a : menu_->titles)
        a->setEnabled(false);
}

void MainWindow::enableMainMenus() {
    for (QAction* a : menu_->titles)
        a->setEnabled(true);
}

void MainWindow::followDownloads() {
    // Runs on every busy change of either the Update page or the chart, so the menus return only
    // once both are idle.
    if (updatePage_->state().busy() || (chart_ && chart_->busy()))
        disableMainMenus();
    else
        enableMainMenus();
}

void MainWindow::updatePasswordItems() {
    // With no account connected there is nothing to reflect, and the items stay as the lock left
    // them.
    if (!session_->isConnected())
        return;
    // Exactly one of the two items is enabled: Add when the account has no password, Change when
    // it does.
    menu_->addPassword->setEnabled(!session_->passwordUsed());
    menu_->changePassword->setEnabled(session_->passwordUsed());
}

// ---- accounts ----

void MainWindow::showAccounts() {
    // Guards against re-entry; although exec is modal, the drawer or the version dialog's closed
    // handler could ask again while it is showing.
    if (accountsDialog_ && accountsDialog_->isVisible())
        return;
    // Commands are locked for as long as the dialog shows; if it is cancelled they stay locked
    // (see the end of this method).
    disableAccountCommands();
    if (isMinimized() || isMaximized())
        showNormal();
    // The first page holds the drawer that the dialog appears beside.
    selectPageFromCode(PageOpenPortfolio);
    // The Info row's value and cash figures are made current before the dialog shows them.
    if (session_->isConnected())
        runGuarded(this,
                   [this] { valuation::rebuildHoldings(session_->account()->db(), totals_); });
    // The start choice is reloaded from the settings each time the dialog opens.
    session_->loadStartOnUpdate(settings_->startFormUpdate());
    accountsPage_->setDrawerPressed(true);

    // The dialog is made once and kept. Its started signal refreshes the caption and switches off
    // the export menu until enableAccountCommands turns it back on.
    if (!accountsDialog_) {
        accountsDialog_ = new AccountsDialog(*session_, this);
        connect(accountsDialog_, &AccountsDialog::started, this, [this] {
            setWindowTitle(session_->mainCaption());
            menu_->exportMenu->menuAction()->setEnabled(false);
        });
    }
    // Below and to the right of the drawer's page; the dialog keeps itself on the screen.
    if (isVisible())
        accountsDialog_->move(mapToGlobal(QPoint(60, menuBar()->height() + 60)));
    const bool opened = accountsDialog_->exec() == QDialog::Accepted;
    // Released in every case, so that the next click on the drawer opens the dialog again.
    accountsPage_->setDrawerPressed(false);
    // The session's start choice decides the landing page: the Update page when true, the Activity
    // page otherwise.
    if (opened) {
        accountOpened(session_->startOnUpdate());
        return;
    }
    disableAccountCommands();
}

// The account's file is rewritten with the account closed; the user then opens it again, with
// its password as it now is, through the Accounts dialog.
void MainWindow::changePassword(bool add) {
    if (!session_->isConnected())
        return;
    // The path is captured before the account is closed, because the password dialogs work on the
    // file itself.
    const QString path = session_->accountPath();
    session_->closeAccount();
    disableAccountCommands();
    if (add)
        SetPasswordDialog(path, this).exec();
    else
        ChangePasswordDialog(path, this).exec();
    // The Accounts dialog then opens so the account can be reopened with its new password.
    selectPageFromCode(PageOpenPortfolio);
    showAccounts();
}

void MainWindow::showBackup(BackupDialog::Mode mode) {
    if (!session_->isConnected())
        return;
    // Whichever mode runs, the account is closed afterwards and the Accounts dialog shown, so the
    // account is reopened from its file as it now is.
    BackupDialog(*session_, mode, this).exec();
    session_->closeAccount();
    disableAccountCommands();
    selectPageFromCode(PageOpenPortfolio);
    showAccounts();
}

void MainWindow::importTransactions() {
    Account* account = session_->account();
    // Returns quietly when no account is open or when the session reports its commands as off.
    if (!account || !session_->accountCommandsEnabled())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import Transactions"), QDir::homePath(),
                                     QStringLiteral("CSV files (*.csv);;All files (*)"));
    // A cancelled file dialog returns an empty path.
    if (path.isEmpty())
        return;
    ImportDialog dialog(*account, totals_, this);
    // The dialog is shown only when load succeeds.
    if (dialog.load(path))
        dialog.exec();
}

void MainWindow::accountOpened(bool showUpdate) {
    setWindowTitle(session_->mainCaption());
    // Runs before updatePasswordItems, because it enables the Passwords menu, within which
    // updatePasswordItems then picks one item.
    enableAccountCommands();
    updatePasswordItems();
    if (showUpdate)
        showUpdatePage();
    else
        selectPageFromCode(PageActivity);
}

// ---- pages ----

void MainWindow::selectPageFromCode(int index) {
    // currentChanged fires synchronously inside setCurrentIndex, so pageSwitched sees the flag and
    // skips leavePage and its own enterPage; enterPage then runs exactly once, here. When index is
    // already current, no signal fires, so showStep does not run and only enterPage does.
    changingFromCode_ = true;
    pages_->setCurrentIndex(index);
    changingFromCode_ = false;
    enterPage();
}

void MainWindow::pageSwitched(int index) {
    // currentChanged reports only the new index, so shownPage_ remembers which page is being left.
    const int leaving = shownPage_;
    shownPage_ = index;
    if (!changingFromCode_)
        leavePage(leaving);
    // showStep runs on every switch, whether the user or the code made it.
    page(index)->showStep();
    if (!changingFromCode_)
        enterPage();
}

void MainWindow::leavePage(int leaving) {
    // The Activity page's own values (FontTrans, SortOrder) go only when it is the page left.
    writeAndReadBack(leaving);
    page(leaving)->leaveStep();
}

void MainWindow::enterPage() {
    // Called after every page change, so focus lands on a control of the page now showing.
    keepKeyboardFocus();
    update();
}

// The window always has a control with the keyboard focus (a menu closed with Escape hands the
// keyboard back to it): the page's own first control, else the page tabs.
void MainWindow::keepKeyboardFocus() {
    QWidget* focus = focusWidget();
    // An enabled tab bar that already holds the focus keeps it.
    if (focus == pages_->tabBar() && focus->isEnabled())
        return;
    // firstFocus may be null; the tab bar is then used if it is enabled. With neither available,
    // the focus is left where it is.
    QWidget* wanted = page(pages_->currentIndex())->firstFocus();
    if (!wanted && pages_->tabBar()->isEnabled())
        wanted = pages_->tabBar();
    if (wanted && focus != wanted)
        wanted->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::keyboardOnShell() const {
    const QWidget* focus = QApplication::focusWidget();
    // Counts as the shell when no widget has focus, or when the focus is on the window, the menu
    // bar, the tab bar, or anything inside the accounts page.
    return !focus || focus == this || focus == menuBar() || focus == pages_->tabBar() ||
           accountsPage_->isAncestorOf(focus);
}

void MainWindow::saveSettingsOnPageChange() {
    writeAndReadBack(pages_->currentIndex());
}

void MainWindow::writeAndReadBack(int activePage) {
    // Writes the set and reads it straight back, so the widgets and held_ show what the store now
    // holds. settingsSaved is emitted even when runGuarded reports a failure.
    runGuarded(this, [this, activePage] {
        settings_->writeRegistrySet(collectFor(activePage));
        applyRead(settings_->readRegistrySet());
    });
    emit settingsSaved();
}

void MainWindow::saveSettings() {
    // Writes only, with no read-back, so held_ keeps the values from the last read.
    runGuarded(this, [this] { settings_->writeRegistrySet(collect()); });
}

void MainWindow::loadSettings() {
    runGuarded(this, [this] {
        // The data folder is written before the read, so the read starts from that folder.
        settings_->writeDirectory(dataFolder_);
        applyRead(settings_->readRegistrySet());
    });
}

SettingsSave MainWindow::collect() const {
    return collectFor(pages_->currentIndex());
}

SettingsSave MainWindow::collectFor(int activePage) const {
    // Values that have a widget are taken from it; those without one (service, passwordKnown, the
    // two fonts, sortOrder) come from held_, as last read or as last set by the window.
    SettingsSave s;
    // The dialog is kept once made; it counts as there while it shows.
    s.accountsDialogExists = accountsDialog_ && accountsDialog_->isVisible();
    s.startFormUpdate = session_->startOnUpdate();
    s.watchOn = updatePage_->showHotwatchPanel();
    s.hotWatchCurrent = updatePage_->hotWatchCurrent();
    s.serviceIndex = held_.service.toInt();
    const ServiceCredentials login = serviceLoginDialog_->fields();
    s.userId = login.user;
    s.password = login.password;
    s.passwordKnown = held_.passwordKnown;
    const OptionsValues options = optionsDialog_->values();
    s.proxy = options.proxy;
    s.port = options.port;
    s.gridLineWidth = options.gridLineWidth;
    s.automaticBackups = options.automaticBackups;
    s.quoteSource = optionsDialog_->quoteSource();
    s.chartSource = optionsDialog_->chartSource();
    s.refresh = updatePage_->checkedRefresh();
    s.showBorder = updatePage_->showBorder();
    s.showMTime = updatePage_->showMTime();
    s.fontStockUpdate = held_.fontStockUpdate;
    s.activityPageActive = activePage == PageActivity;
    s.fontTrans = held_.fontTrans;
    s.sortOrder = held_.sortOrder;
    return s;
}

void MainWindow::applyRead(const SettingsRead& read) {
    // held_ is replaced as a whole, so any value set only in held_ since the last read, such as a
    // font or passwordKnown, takes on the stored value.
    held_ = read;
    // Both HTTP clients get the same proxy settings.
    read.proxy.applyTo(*quoteHttp_, true);
    read.proxy.applyTo(*versionHttp_, true);
    updatePage_->setShowBorder(read.showBorder);
    updatePage_->setShowMTime(read.showMTime);
    updatePage_->setIndicesCountry(read.indicesCountry);
    updatePage_->applyRead(read);
    optionsDialog_->applyRead(read);
    session_->setAutomaticBackupsKept(read.automaticBackups);
    gridLineWidth_ = read.gridLineWidth;
    serviceLoginDialog_->applyRead(read);
    session_->loadStartOnUpdate(read.startFormUpdate);
    updatePage_->setShowHotwatchPanel(read.watchOn);
    activityPage_->setFontDescription(read.fontTrans);
    updatePage_->setFontDescription(read.fontStockUpdate);
}

void MainWindow::loadServicePassword() {
    // The password is fetched from the store at most once per read: after a fetch, passwordKnown
    // stays true until applyRead brings in a new set.
    if (held_.passwordKnown)
        return;
    held_.password = settings_->servicePassword(held_.service);
    held_.passwordKnown = true;
    held_.passwordNotice = settings_->passwordNotice();
    // A copy is applied so the user name currently typed in the dialog survives; only the password
    // and its notice come from the store.
    SettingsRead shown = held_;
    shown.userId = serviceLoginDialog_->fields().user;
    serviceLoginDialog_->applyRead(shown);
}

void MainWindow::showServiceLogin() {
    loadServicePassword();
    serviceLoginDialog_->exec();
}

void MainWindow::serviceLoginSaved() {
    // What the user typed replaces whatever the secret store holds, asked or not.
    held_.passwordKnown = true;
    saveSettings();
    serviceLoginDialog_->setPasswordNotice(settings_->passwordNotice());
}

void MainWindow::showOptions() {
    optionsDialog_->exec();
}

void MainWindow::optionsSaved(const OptionsValues& values) {
    // The grids take the width at once; the port and the other clients follow at the next read.
    gridLineWidth_ = values.gridLineWidth;
    // Only the quote client takes the proxy host now; the version client gets it at the next
    // applyRead.
    quoteHttp_->setProxyHost(values.proxy);
    session_->setAutomaticBackupsKept(values.automaticBackups);
    // An empty key leaves the stored key as it is.
    if (const QString key = optionsDialog_->takeQuoteKey(); !key.isEmpty())
        runGuarded(this,
                   [&] { settings_->setQuoteSourceKey(QStringLiteral("alphavantage"), key); });
    saveSettings();
}

// ---- window events ----

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs only for a show requested by the program. Each such show, including restoreFromTray's
    // show() after hiding to the tray, resets the run flags and the activation count, so the next
    // activation schedules the start-up version check again.
    if (event->spontaneous())
        return; // restored from the task bar: not a new show
    updateAvailable_ = false;
    closing_ = false;
    activationCount_ = 1;
    selectPageFromCode(PageOpenPortfolio);
    aboutMode_ = false;
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Acts only when the window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        formActivate();
}

void MainWindow::formActivate() {
    // showEvent sets the count to 1; the first activation raises it to 2 and schedules the check,
    // and later activations return here until the next show resets it.
    if (activationCount_ > 1)
        return;
    ++activationCount_;
    // After the activation event has returned, so that the modal dialog does not run inside it.
    QTimer::singleShot(0, this, &MainWindow::checkVersionAtStart);
}

void MainWindow::buildVersionCheck() {
    // The version dialog is built once and kept for the window's life.
    versionDialog_ = new VersionDialog(settings_->store(), dataFolder_, *versionHttp_, this);
    connect(versionDialog_, &VersionDialog::updateAvailableChanged, this, [this](bool available) {
        setUpdateAvailable(available);
        setTrayAnimation(available);
    });
    // Connected straight to the first panel, which buildStatusBar must already have created.
    connect(versionDialog_, &VersionDialog::applicationStatusChanged, statusPanels_[0],
            &QLabel::setText);
    // The updater is given a callback that closes this window.
    connect(versionDialog_, &VersionDialog::handOverRequested, this,
            [this] { handOverToUpdater([this] { close(); }, programFolder()); });
    // After a check from the menu the Accounts dialog follows, as at start-up, unless an
    // account is already open or the Update page is showing.
    connect(versionDialog_, &VersionDialog::closed, this, [this] {
        // closing_ keeps the Accounts dialog from opening while the window shuts down.
        if (!closing_ && pages_->currentIndex() != PageUpdate &&
            !session_->accountCommandsEnabled() &&
            !(accountsDialog_ && accountsDialog_->isVisible()))
            showAccounts();
    });
    // The menu's check-version item goes straight to the dialog.
    connect(menu_->checkVersion, &QAction::triggered, versionDialog_, &VersionDialog::checkNow);
}

void MainWindow::checkVersionAtStart() {
    // The check runs in the background; its window appears when it answers, so the Accounts
    // dialog follows at once unless Update is showing.
    versionDialog_->checkAtStart();
    // Showing the Accounts dialog would lock the commands and move to the first page, so this is
    // skipped while the Update page shows.
    if (pages_->currentIndex() != PageUpdate)
        showAccounts();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Like the old window without key preview, a control of a page keeps these keys; the
    // shell's own controls stood for no control there, as they never took the focus.
    const bool plain = event->modifiers() == Qt::NoModifier;
    // Only a plain Escape with the focus on the shell asks to exit; any other Escape goes to the
    // base class.
    if (plain && event->key() == Qt::Key_Escape && keyboardOnShell()) {
        if (showMessage(this, QStringLiteral("Exit Holdfolio"), MessageKind::Confirmation,
                        MessageButtons::YesNo) == MessageResult::Yes)
            close();
        return;
    }
    // A plain F1 with the focus on the shell opens the help index.
    if (plain && event->key() == Qt::Key_F1 && keyboardOnShell()) {
        showHelp(QStringLiteral("index.html"));
        return;
    }
    // All other keys, and these same keys when a page control has focus, take the default path.
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Set first so that the version dialog's closed handler will not open the Accounts dialog
    // during shutdown.
    closing_ = true;
    quoteHttp_->cancel();
    // The chart's closing signal clears chart_.
    closeChart();
    tray_->hide();
    if (helpWindow_)
        helpWindow_->close();
    // terminating_ is set only by shutDownNow, which skips the compacting close of the account.
    if (!terminating_)
        session_->closeWithCompaction();
    // The close is always accepted; nothing here can cancel it.
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The page keys are the window's own and work only while an account is open; the page
    // control's built-in copy of them would switch pages with none.
    if (watched == pages_ && event->type() == QEvent::KeyPress) {
        // testFlag also matches when Shift or other modifiers are held alongside Control, so
        // Ctrl+Shift+Tab is caught too.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool pageKey = key->modifiers().testFlag(Qt::ControlModifier) &&
                             (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                              key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        // Returning true drops the key before the tab widget's own handling can switch pages.
        if (pageKey)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- commands ----

void MainWindow::notAvailable(const QString& caption) {
    // For example, an item captioned "&Calculator" gives a notice quoting "Calculator".
    showMessage(this,
                QStringLiteral("\"%1\" is not available yet in this release of Holdfolio.")
                    .arg(plainCaption(caption)),
                MessageKind::Information);
}

void MainWindow::showUpdatePage() {
    selectPageFromCode(PageUpdate);
}

// The window has no sixth page; the streamer's nearest relative is the Update page.
void MainWindow::showStreamer() {
    selectPageFromCode(PageUpdate);
}

void MainWindow::showGraphsPage() {
    selectPageFromCode(PageGraphs);
}

void MainWindow::showReport(int index) {
    // The Reports page is shown first, then the report is picked by its connectMenu index.
    selectPageFromCode(PageReports);
    reportsPage_->selectReport(index);
}

void MainWindow::exportTransactions(bool spreadsheet) {
    if (!session_->account())
        return;
    // The dialog gets a getter rather than the account itself, matching how the pages reach the
    // account.
    ExportDialog dialog([this] { return session_->account(); }, this);
    dialog.prepare(spreadsheet ? ExportDialog::Target::Spreadsheet
                               : ExportDialog::Target::DatabaseFile);
    dialog.exec();
}

void MainWindow::showCalculator() {
    CalculatorDialog calculator(this);
    calculator.exec();
}

void MainWindow::showCalendar() {
    CalendarDialog calendar(this);
    calendar.exec();
}

void MainWindow::convertAccounts() {
    runGuarded(this, [this] {
        // The session's message is shown only when it is not empty.
        const SessionMessage m = session_->convertAccountsCommand();
        if (!m.isEmpty())
            showMessage(this, m.text, MessageKind::Information);
    });
}

void MainWindow::testDataConnection() {
    showMessage(this, session_->dataConnectionTest().text, MessageKind::Information);
}

void MainWindow::showHelp(const QString& helpFile) {
    // The help window is made once and kept; closeEvent closes it along with the main window.
    if (!helpWindow_)
        helpWindow_ = new HelpWindow(this);
    helpWindow_->showPage(helpPage(helpFile));
}

void MainWindow::showAboutForm() {
    if (!aboutDialog_)
        aboutDialog_ = new AboutDialog(this);
    // Reread first, so the show-at-start choice compared below is the stored one.
    loadSettings();
    aboutDialog_->setAboutMode(aboutMode_);
    aboutDialog_->setShowAtStart(settings_->showStartForm());
    aboutDialog_->exec();
    // Reset after every showing, so an opening from the tray or at start-up does not inherit the
    // mode set by the Help menu's About item.
    aboutMode_ = false;
    // The setting is written only when the user changed the checkbox.
    if (aboutDialog_->showAtStart() != settings_->showStartForm())
        runGuarded(this, [this] { settings_->setShowStartForm(aboutDialog_->showAtStart()); });
}

void MainWindow::showStartupForm() {
    // Without the form the settings are as the window read them when it was made.
    if (settings_->showStartForm())
        showAboutForm();
}

void MainWindow::showAbout() {
    aboutMode_ = true;
    showAboutForm();
}

SecurityCardListWindow* MainWindow::securityCardList() const {
    return cardList_;
}

ChartWindow* MainWindow::chartWindow() const {
    return chart_;
}

void MainWindow::openChart(const QString& gridSymbol) {
    // At most one chart exists; a second request while one is open is ignored. The closing handler
    // clears chart_ so the next request builds a new one.
    if (chart_)
        return;
    // The chart shares the quote HTTP client with the Update page.
    chart_ = new ChartWindow({settings_.get(), dataFolder_, quoteHttp_}, this);
    connect(chart_, &ChartWindow::busyChanged, this, &MainWindow::followDownloads);
    connect(chart_, &ChartWindow::applicationStatus, statusPanel(1), &QLabel::setText);
    connect(chart_, &ChartWindow::closing, this, [this] {
        chart_ = nullptr;
        updatePage_->selectFirstTab();
    });
    chart_->openChart(gridSymbol);
}

void MainWindow::closeChart() {
    if (chart_)
        chart_->close();
}

void MainWindow::showSecurityCards() {
    // A list already open is brought to the front instead of a second one being made.
    if (cardList_) {
        cardList_->raise();
        cardList_->activateWindow();
        return;
    }
    Account* account = session_->account();
    if (!account)
        return;
    cardList_ = new SecurityCardListWindow(*account, this);
    // Near the lower left corner of the main window.
    cardList_->resize(270, 255);
    // The y position is clamped at 0: in a window 476 tall, y is 476 - 384 = 92, and in any window
    // shorter than 384 it stays 0.
    cardList_->move(mapToGlobal(QPoint(1, std::max(0, height() - 380 - 4))));
    cardList_->show();
}

qint64 MainWindow::currentActivityRow() const {
    auto* activity = static_cast<ActivityPage*>(page(PageActivity));
    const auto* grid = activity->findChild<QTableView*>();
    // Returns -1 when the Activity page has no table view; editRow rejects negative ids.
    return grid ? activity->model().rowId(grid->currentIndex().row()) : -1;
}

void MainWindow::startEntry(StartKind kind, StartOrigin origin) {
    Account* account = session_->account();
    if (!account)
        return;
    // Only a menu start forces the Activity page; a start requested from the Activity page already
    // has it showing.
    if (origin == StartOrigin::Menu && pages_->currentIndex() != PageActivity)
        selectPageFromCode(PageActivity);
    const ActivityListState& list = static_cast<ActivityPage*>(page(PageActivity))->state();
    // True only in the Stocks view, when the list is narrowed rather than showing everything, and
    // the pick is not empty.
    const bool pickHasValue =
        list.view() == ActivityListState::View::Stocks && !list.all() && !list.pick().isEmpty();
    EntryStart start;
    // When runGuarded reports a failure, no entry dialog opens.
    if (!runGuarded(this, [&] {
            start = holdfolio::startEntry(account->db(), kind,
                                          selectedRow(account->db(), currentActivityRow()), origin,
                                          pickHasValue, QDate::currentDate());
        }))
        return;
    runEntry(start);
}

void MainWindow::startWatchEntry(StartKind kind, const WatchHandOver& watch) {
    Account* account = session_->account();
    if (!account)
        return;
    // As the menu command of its kind: the Activity page shows first; a sale's list narrows to
    // the security, whose current row gives the firm.
    selectPageFromCode(PageActivity);
    // The list is narrowed to the security before currentActivityRow is read, so the row passed
    // below belongs to that security.
    if (kind == StartKind::Sell || kind == StartKind::Cover)
        activityPage_->handOverTrade(watch.security, watch.side);
    EntryStart start;
    if (!runGuarded(this, [&] {
            start = holdfolio::startWatchEntry(account->db(), kind, watch,
                                               selectedRow(account->db(), currentActivityRow()),
                                               QDate::currentDate());
        }))
        return;
    runEntry(start);
}

void MainWindow::editSelectedRow() {
    editRow(currentActivityRow());
}

void MainWindow::editRow(qint64 rowid) {
    Account* account = session_->account();
    if (!account || rowid < 0)
        return;
    EntryStart start;
    if (runGuarded(this, [&] { start = startCorrection(account->db(), rowid); }))
        runEntry(start);
}

void MainWindow::runEntry(const EntryStart& start) {
    // A refusal is shown first; if a setup also came back, the entry dialog still opens after the
    // message.
    if (start.refusal)
        showMessage(this, *start.refusal, MessageKind::Warning);
    // The account is fetched again because the message box runs its own event loop before the
    // dialog.
    Account* account = session_->account();
    if (!start.setup || !account)
        return;
    EntryDialog dialog(*account, totals_, *start.setup, this);
    dialog.exec();
}

void MainWindow::showBrokerageInformation() {
    if (Account* account = session_->account()) {
        BrokerageDialog dialog(account->db(), this);
        dialog.exec();
    }
}

void MainWindow::aboutFromTray() {
    // The window is restored first so the dialog appears over a visible window.
    restoreFromTray();
    showAboutForm();
}

void MainWindow::restoreFromTray() {
    // show() undoes a hide to the tray, and showNormal undoes minimizing; raise and activateWindow
    // then bring the window to the front.
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::trayDoubleClicked() {
    // The flag lasts the whole run once a check has found a newer release.
    if (updateAvailable_ || versionDialog_->versionCheck().updateAvailable()) {
        // When a newer release is known, a double-click starts the updater instead of restoring
        // the window.
        startUpdater(programFolder());
        return;
    }
    restoreFromTray();
}

void MainWindow::setTrayAnimation(bool on) {
    tray_->setAnimated(on);
}

void MainWindow::showClock() {
    // Refreshed every second by the clock timer, in the system locale's short date-time format.
    statusPanels_[3]->setText(
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
        QLatin1Char(' '));
}

void MainWindow::shutDownNow() {
    // Ends the program without the close step, so the account file is not compacted.
    terminating_ = true;
    tray_->hide();
    // Leaves the event loop with exit code 0.
    QCoreApplication::exit(0);
}

} // namespace holdfolio
