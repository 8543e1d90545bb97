/*
 * Builds the program's main window: a menu bar, a five-page tab control with its tabs at the
 * bottom, a four-panel status bar whose last panel is a clock, a tray icon with its own menu, and
 * two dialogs made once and reused. Account-bound commands stay locked until the Accounts dialog
 * is accepted; showAccounts then calls accountOpened, which unlocks them and picks the start page.
 * Settings go out through collect or collectFor, which gather widget states and the held_ copy
 * into a SettingsSave, and come back through applyRead, which replaces held_ and resets the
 * widgets. The constructor builds everything and then loads settings; the first activation after
 * each show posts checkVersionAtStart, which opens the Accounts dialog unless the Update page is
 * current.
 */
#include "app/ui/TfrmMain.h"

#include "app/settings/Settings.h"
#include "app/session/AccountSession.h"
#include "app/ui/Help.h"
#include "app/ui/Icons.h"
#include "app/ui/MessageBox.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/ServiceLoginDialog.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmAccount.h"
#include "app/ui/TfrmCalculator.h"
#include "common/Paths.h"
#include "common/http/HttpClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace holdfolio {

namespace {

// Tab captions in page order: entry 0 is the first page, and buildPages reads the others by the
// page constants from PageActivity to PageReports, so this order must follow those constants.
const char* const kPageCaptions[] = {"Open Portfolio", "Activity", "Update", "Graphs", "Reports"};

// What each page will show once its part of the program is built.
const char* const kPageComingText[] = {
    nullptr,
    "Not available yet: the transaction list of the open account, with its summary figures, "
    "will be shown here.",
    "Not available yet: the account watch and hot watch lists with their price updates will be "
    "shown here.",
    "Not available yet: the allocation charts of the open account will be shown here.",
    "Not available yet: the list of reports with their date ranges and choices will be shown "
    "here.",
};

// Removes every accelerator ampersand and the trailing blank, so "&Backup Account..." becomes
// "Backup Account..." in the notAvailable message.
QString plainCaption(QString caption) {
    return caption.remove(u'&').trimmed();
}

} // namespace

// The build order matters: the menus must exist before disableAccountCommands looks items up by
// name, the pages before anything touches the tab control or check boxes, and the dialogs before
// loadSettings calls applyRead, which fills them.
TfrmMain::TfrmMain(const QString& dataFolder, std::unique_ptr<Settings> settings, QWidget* parent)
    : QMainWindow(parent), session_(std::make_unique<AccountSession>(dataFolder)),
      settings_(std::move(settings)), dataFolder_(dataFolder), agHttp_(new HttpClient(this)),
      versionHttp_(new HttpClient(this)) {
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QLatin1StringView(kCaptionNoAccount));
    setWindowIcon(icons::application());
    setMinimumSize(628, 476);
    // The height adds up to 482, above the 476 minimum set just before.
    resize(680, 439 + 22 + 21);
    // Centres the window on the primary screen's usable area; with no screen it keeps its default
    // place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    buildMenus();
    buildPages();
    buildStatusBar();
    buildTray();
    buildDialogs();

    // The start choice is clicked while the Accounts dialog shows, so this save writes it.
    connect(session_.get(), &AccountSession::startFormChanged, this, [this] { saveSettings(); });
    // Runs on each connect or disconnect of the session; the password items change only while
    // connected, because updatePasswordItems returns early otherwise.
    connect(session_.get(), &AccountSession::connectionChanged, this, [this] {
        totals_ = {}; // the cash balance shown belonged to the account before
        updatePasswordItems();
    });
    // The window starts with no account open, so every account command starts locked.
    disableAccountCommands();

    // Set before the first read in loadSettings; the service password itself is fetched later by
    // loadServicePassword, only while held_.passwordKnown is false.
    settings_->setPasswordOnDemand(true);
    loadSettings();
}

TfrmMain::~TfrmMain() {
    if (tray_)
        tray_->hide();
}

// ---- building ----

QMenu* TfrmMain::addMenu(QMenu* parent, const QString& name, const QString& caption) {
    // A null parent puts the menu on the menu bar. The name goes on both the menu and its menu
    // action, so menuItem finds the action that enables or disables the whole submenu, as for
    // "StockActivity" or "Passwords".
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

QAction* TfrmMain::addItem(QMenu* menu, const QString& name, const QString& caption, bool enabled,
                           void (TfrmMain::*command)()) {
    // Every item gets an object name; menuItem finds items by that name, so renaming one breaks
    // the lookups in the enable and disable lists.
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setEnabled(enabled);
    // Items without a command show the not-available message with their own caption, which the
    // lambda keeps by value.
    if (command)
        connect(a, &QAction::triggered, this, command);
    else
        connect(a, &QAction::triggered, this, [this, caption] { notAvailable(caption); });
    return a;
}

// The names given here are the keys used by disableAccountCommands, enableAccountCommands and
// updatePasswordItems; Contents, Topic Search and How to Use Help all run contentsClick.
void TfrmMain::buildMenus() {
    QMenu* file = addMenu(nullptr, QStringLiteral("File1"), QStringLiteral("&File"));
    addItem(file, QStringLiteral("OpenCabinet"), QStringLiteral("&Accounts..."), true,
            &TfrmMain::openCabinetClick);
    QMenu* passwords = addMenu(file, QStringLiteral("Passwords"), QStringLiteral("&Passwords..."));
    // Locked until an account opens; enableAccountCommands enables "Passwords" again.
    passwords->menuAction()->setEnabled(false);
    addItem(passwords, QStringLiteral("MAddPassword"), QStringLiteral("&Add Password"), true);
    addItem(passwords, QStringLiteral("MChangePassword"), QStringLiteral("&Change Password"), true);
    file->addSeparator();
    addItem(file, QStringLiteral("BackupCabinet"), QStringLiteral("&Backup Account..."), false);
    addItem(file, QStringLiteral("RestoreCabinet"), QStringLiteral("&Restore Account..."), false);
    file->addSeparator();
    QMenu* exportTo = addMenu(file, QStringLiteral("ExportAccountToQuicken1"),
                              QStringLiteral("Export Account To..."));
    // Enabled by enableAccountCommands, but the Accounts dialog's started signal disables it again
    // while the dialog runs.
    exportTo->menuAction()->setEnabled(false);
    addItem(exportTo, QStringLiteral("Quickentm1"),
            QStringLiteral("Intuit's Quicken 99\u00AE for Windows "), false);
    addItem(exportTo, QStringLiteral("MicrosoftMoney1"),
            QStringLiteral("Microsoft\u00AE Investor "), false);
    addItem(exportTo, QStringLiteral("MicrosoftMoney991"), QStringLiteral("Microsoft Money 99 "),
            false);
    addItem(exportTo, QStringLiteral("MicrosoftExcel1"), QStringLiteral("Microsoft\u00AE Excel"),
            true);
    addItem(exportTo, QStringLiteral("MicrosoftAccess1"), QStringLiteral("Microsoft\u00AE Access"),
            true);
    addItem(exportTo, QStringLiteral("ExportOptions"),
            QStringLiteral("Standard Options [Txt,Html,Csv]"), false);
    file->addSeparator();
    addItem(file, QStringLiteral("Exit"), QStringLiteral("E&xit"), true, &TfrmMain::exitClick);

    QMenu* trans =
        addMenu(nullptr, QStringLiteral("StockActivity"), QStringLiteral("&Transaction"));
    addItem(trans, QStringLiteral("BuySecurity"), QStringLiteral("&Buy "), true);
    addItem(trans, QStringLiteral("Sell"), QStringLiteral("&Sell"), true);
    addItem(trans, QStringLiteral("Short"), QStringLiteral("S&hort"), true);
    addItem(trans, QStringLiteral("Cover"), QStringLiteral("&Cover"), true);
    QMenu* dividends = addMenu(trans, QStringLiteral("Dividends"), QStringLiteral("&Dividends"));
    addItem(dividends, QStringLiteral("Reinvested1"), QStringLiteral("&Reinvested"), true);
    addItem(dividends, QStringLiteral("Cash1"), QStringLiteral("&Cash"), true);
    trans->addSeparator();
    addItem(trans, QStringLiteral("ModemUpdatePrices"), QStringLiteral("&Update Stock Prices"),
            true, &TfrmMain::modemUpdatePricesClick);
    addItem(trans, QStringLiteral("RealtimeStreamer1"), QStringLiteral("&Realtime Streamer"), true,
            &TfrmMain::realtimeStreamer1Click);
    trans->addSeparator();
    addItem(trans, QStringLiteral("Split"), QStringLiteral("Stock S&plit"), true);
    addItem(trans, QStringLiteral("Cash"), QStringLiteral("C&ash"), true);

    QMenu* reports = addMenu(nullptr, QStringLiteral("Reports1"), QStringLiteral("&Reports"));
    addItem(reports, QStringLiteral("spGraph"), QStringLiteral("Chart Portfolio"), true,
            &TfrmMain::spGraphClick);
    reports->addSeparator();
    addItem(reports, QStringLiteral("quotesPerf"), QStringLiteral("&Quote Performance"), true);
    addItem(reports, QStringLiteral("BuyHistory"), QStringLiteral("&Buy History"), true);
    reports->addSeparator();
    addItem(reports, QStringLiteral("SellHistory"), QStringLiteral("&Sell History [Avg Cost]"),
            true);
    addItem(reports, QStringLiteral("SellHistoryFifo1"), QStringLiteral("Sell History [FIFO]"),
            true);
    reports->addSeparator();
    addItem(reports, QStringLiteral("SecurityInformation"), QStringLiteral("Security &Information"),
            true);
    addItem(reports, QStringLiteral("PortfolioType"), QStringLiteral("&Portfolio Type"), true);
    addItem(reports, QStringLiteral("CashTransactions"), QStringLiteral("&Cash Transactions"),
            true);
    reports->addSeparator();
    addItem(reports, QStringLiteral("TransactionHistory1"), QStringLiteral("Transaction History"),
            true);
    addItem(reports, QStringLiteral("BrokrageHistory1"), QStringLiteral("Brokerage History"), true);
    reports->addSeparator();
    addItem(reports, QStringLiteral("R1"), QStringLiteral("Rate Of Return (ROR)"), true);
    addItem(reports, QStringLiteral("HistoryRawData1"),
            QStringLiteral("Data History [Txt,Html,Csv]"), true);

    QMenu* options = addMenu(nullptr, QStringLiteral("Options1"), QStringLiteral("&Options"));
    addItem(options, QStringLiteral("Caclulator"), QStringLiteral("&Calculator"), true,
            &TfrmMain::caclulatorClick);
    addItem(options, QStringLiteral("Calendar"), QStringLiteral("Ca&lendar"), true,
            &TfrmMain::calendarClick);
    options->addSeparator();
    addItem(options, QStringLiteral("Prefrences"), QStringLiteral("&Preferences"), true,
            &TfrmMain::prefrencesClick);
    options->addSeparator();
    // Starts disabled; enableAccountCommands turns it on once an account is open.
    addItem(options, QStringLiteral("menuconveracct"), QStringLiteral("Convert  &Accounts"), false,
            &TfrmMain::menuconveracctClick);
    options->addSeparator();
    addItem(options, QStringLiteral("SecInfo"), QStringLiteral("&Security Information"), true);
    options->addSeparator();
    addItem(options, QStringLiteral("BrokerageInformation1"),
            QStringLiteral("Brokerage Information"), true);
    options->addSeparator();
    addItem(options, QStringLiteral("VersionChecker"), QStringLiteral("&Check for Latest Version"),
            true);
    options->addSeparator();
    addItem(options, QStringLiteral("DataConnectionTest1"), QStringLiteral("&Data Connection Test"),
            true, &TfrmMain::dataConnectionTest1Click);

    QMenu* help = addMenu(nullptr, QStringLiteral("Help1"), QStringLiteral("&Help"));
    addItem(help, QStringLiteral("Contents"), QStringLiteral("&Contents"), true,
            &TfrmMain::contentsClick);
    addItem(help, QStringLiteral("TopicSearch"), QStringLiteral("&Topic Search"), true,
            &TfrmMain::contentsClick);
    addItem(help, QStringLiteral("Howto"), QStringLiteral("&How to Use Help"), true,
            &TfrmMain::contentsClick);
    addItem(help, QStringLiteral("HoldfolBasics"), QStringLiteral("&Holdfolio Basics"), true,
            &TfrmMain::holdfolBasicsClick);
    help->addSeparator();
    addItem(help, QStringLiteral("HoldfolioHomePage1"), QStringLiteral("Holdfolio Home &Page"),
            true);
    help->addSeparator();
    addItem(help, QStringLiteral("About1"), QStringLiteral("&About..."), true,
            &TfrmMain::about1Click);
}

void TfrmMain::buildPages() {
    sPageControl1_ = new QTabWidget(this);
    sPageControl1_->setObjectName(QStringLiteral("sPageControl1"));
    // Tabs sit at the bottom with 32-pixel icons, which setTabPictures swaps between enabled and
    // disabled looks.
    sPageControl1_->setTabPosition(QTabWidget::South);
    sPageControl1_->setIconSize(QSize(32, 32));
    sPageControl1_->setDocumentMode(true);
    // Neither the tab control nor its bar takes focus, so keyPressEvent still receives Escape and
    // F1.
    sPageControl1_->setFocusPolicy(Qt::NoFocus);
    sPageControl1_->tabBar()->setFocusPolicy(Qt::NoFocus);

    // Page 0: the account drawer and the account tab strip.
    sPanelcab_ = new QWidget;
    sPanelcab_->setObjectName(QStringLiteral("sPanelcab"));
    auto* cab = new QVBoxLayout(sPanelcab_);
    tbTransaction_ = new QTabBar(sPanelcab_);
    tbTransaction_->setObjectName(QStringLiteral("tbTransaction"));
    // The tab order is the meaning of the index in tbTransactionChange: 0 does nothing, 1 opens
    // Accounts, 2 to 4 show the not-available message.
    for (const char* t : {"Portfolio Center", "Open Portfolio", "Backup Portfolio",
                          "Restore Portfolio", "Import/Export"})
        tbTransaction_->addTab(QLatin1StringView(t));
    tbTransaction_->setExpanding(false);
    tbTransaction_->setDrawBase(false);
    // The shell's own controls are worked by mouse and menu; keeping them out of the focus lets
    // Escape and F1 reach the window.
    tbTransaction_->setFocusPolicy(Qt::NoFocus);
    connect(tbTransaction_, &QTabBar::currentChanged, this, &TfrmMain::tbTransactionChange);
    cab->addWidget(tbTransaction_);
    cab->addStretch(1);

    // The prompt shows only while no account is open: disableAccountCommands shows it and
    // enableAccountCommands hides it.
    imgNoAccount_ = new QToolButton(sPanelcab_);
    imgNoAccount_->setObjectName(QStringLiteral("imgNoAccount"));
    imgNoAccount_->setAutoRaise(true);
    imgNoAccount_->setFocusPolicy(Qt::NoFocus);
    imgNoAccount_->setIcon(icons::application());
    imgNoAccount_->setIconSize(QSize(64, 64));
    imgNoAccount_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    imgNoAccount_->setText(QStringLiteral("No account is open.\nClick here to choose one."));
    connect(imgNoAccount_, &QToolButton::clicked, this, &TfrmMain::showAccounts);
    cab->addWidget(imgNoAccount_, 0, Qt::AlignHCenter);
    lblAccountShown_ = new QLabel(sPanelcab_);
    lblAccountShown_->setObjectName(QStringLiteral("lblAccountShown"));
    lblAccountShown_->setAlignment(Qt::AlignCenter);
    lblAccountShown_->setWordWrap(true);
    cab->addWidget(lblAccountShown_);
    cab->addStretch(2);

    // The drawer is not in the layout; its fixed size is set below and placeDrawer positions it on
    // each resize of the page.
    btnAccDrawer_ = new QToolButton(sPanelcab_);
    btnAccDrawer_->setObjectName(QStringLiteral("btnAccDrawer"));
    btnAccDrawer_->setCheckable(true);
    btnAccDrawer_->setAutoRaise(true);
    btnAccDrawer_->setFocusPolicy(Qt::NoFocus);
    btnAccDrawer_->setToolTip(QStringLiteral("Accounts"));
    QIcon drawer;
    // Unchecked it shows the normal or hover picture; checked it shows the pressed picture whether
    // active or not.
    drawer.addPixmap(icons::drawer(icons::DrawerLook::Normal), QIcon::Normal, QIcon::Off);
    drawer.addPixmap(icons::drawer(icons::DrawerLook::Hover), QIcon::Active, QIcon::Off);
    drawer.addPixmap(icons::drawer(icons::DrawerLook::Pressed), QIcon::Normal, QIcon::On);
    drawer.addPixmap(icons::drawer(icons::DrawerLook::Pressed), QIcon::Active, QIcon::On);
    btnAccDrawer_->setIcon(drawer);
    btnAccDrawer_->setIconSize(QSize(120, 96));
    btnAccDrawer_->resize(128, 104);
    // Only a click that checks the button opens the dialog; a click that unchecks it does nothing,
    // and showAccounts sets the checked state itself.
    connect(btnAccDrawer_, &QToolButton::clicked, this, [this](bool pressed) {
        if (pressed)
            showAccounts();
    });
    // The page's resize events pass through eventFilter, which moves the drawer to the
    // bottom-right corner.
    sPanelcab_->installEventFilter(this);
    sPageControl1_->addTab(sPanelcab_, QLatin1StringView(kPageCaptions[0]));

    for (int page = PageActivity; page <= PageReports; ++page) {
        auto* sheet = new QWidget;
        // Names count from one more than the page constant, so the sheet of page 3 is
        // "sTabSheet4".
        sheet->setObjectName(QStringLiteral("sTabSheet%1").arg(page + 1));
        auto* layout = new QVBoxLayout(sheet);
        auto* coming = new QLabel(QLatin1StringView(kPageComingText[page]), sheet);
        coming->setObjectName(QStringLiteral("lblComing%1").arg(page));
        coming->setAlignment(Qt::AlignCenter);
        coming->setWordWrap(true);
        layout->addWidget(coming);
        // The check boxes live only on the Update page; each click writes all settings through
        // saveSettings.
        if (page == PageUpdate) {
            // The bottom panel's check boxes hold settings, so they are here before the lists.
            auto* panel = new QWidget(sheet);
            panel->setObjectName(QStringLiteral("sPanel4"));
            auto* row = new QHBoxLayout(panel);
            const auto box = [panel, row, this](const char* name, const char* caption) {
                auto* b = new QCheckBox(QLatin1StringView(caption), panel);
                b->setObjectName(QLatin1StringView(name));
                b->setFocusPolicy(Qt::NoFocus);
                row->addWidget(b);
                connect(b, &QCheckBox::clicked, this, &TfrmMain::saveSettings);
                return b;
            };
            optHide_ = box("optHide", "Show Hotwatch Panel");
            optPage_ = box("optPage", "Show Boarder");
            optMrkTime_ = box("optMrkTime", "Show MTime");
            row->addStretch(1);
            layout->addWidget(panel);
        }
        sPageControl1_->addTab(sheet, QLatin1StringView(kPageCaptions[page]));
    }
    sPanelcab_->setObjectName(QStringLiteral("sPanelcab"));
    // Connected only after all tabs exist, so the current-page change that adding the first tab
    // causes does not run pageSwitched during construction.
    connect(sPageControl1_, &QTabWidget::currentChanged, this, &TfrmMain::pageSwitched);
    setCentralWidget(sPageControl1_);
}

// Four equal panels; statusPanel numbers them from 1, and the fourth is rewritten each second by
// timerMainTick.
void TfrmMain::buildStatusBar() {
    static const char* const initial[] = {"Application Status", "Web Status",
                                          "Status Update Status", "Date Time Status"};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(QLatin1StringView(initial[i]), this);
        panel->setObjectName(QStringLiteral("bsSkinStatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A minimum width of 1 lets a panel shrink below its text instead of widening the bar.
        panel->setMinimumWidth(1);
        // Equal stretch keeps the four panels a quarter of the bar each.
        statusBar()->addWidget(panel, 1);
        statusPanels_[i] = panel;
    }
    statusBar()->setSizeGripEnabled(true);
    timerMain_ = new QTimer(this);
    timerMain_->setObjectName(QStringLiteral("TimerMain"));
    timerMain_->setInterval(1000);
    connect(timerMain_, &QTimer::timeout, this, &TfrmMain::timerMainTick);
    timerMain_->start();
}

void TfrmMain::buildTray() {
    popTrayMenu_ = new QMenu(this);
    popTrayMenu_->setObjectName(QStringLiteral("PopTrayMenu"));
    auto add = [this](const QString& name, const QString& caption, void (TfrmMain::*command)()) {
        QAction* a = popTrayMenu_->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, command);
        return a;
    };
    add(QStringLiteral("MenuItem8"), QStringLiteral("&About"), &TfrmMain::trayAboutClick);
    add(QStringLiteral("Restore1"), QStringLiteral("&Restore Holdfolio Program"),
        &TfrmMain::restore1Click);
    popTrayMenu_->addSeparator()->setObjectName(QStringLiteral("MenuItem9"));
    add(QStringLiteral("Close1"), QStringLiteral("&Shutdown Holdfolio"), &TfrmMain::terminateNow);
    // A hidden, checkable action that only holds whether the tray animation is on;
    // setTrayAnimation sets it.
    animateIcon1_ = popTrayMenu_->addAction(QStringLiteral("Animate"));
    animateIcon1_->setObjectName(QStringLiteral("AnimateIcon1"));
    animateIcon1_->setCheckable(true);
    animateIcon1_->setVisible(false);

    tray_ = new QSystemTrayIcon(icons::trayFrame(0), this);
    tray_->setObjectName(QStringLiteral("trayIcon"));
    tray_->setToolTip(QStringLiteral("Restore Holdfolio Program"));
    tray_->setContextMenu(popTrayMenu_);
    // Only a double click acts; other activations are left to the context menu.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            trayDoubleClick();
    });
    // Without a system tray the icon exists but is never shown.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray_->show();

    // Not started here: setTrayAnimation starts and stops it.
    timer3_ = new QTimer(this);
    timer3_->setObjectName(QStringLiteral("Timer3"));
    timer3_->setInterval(1000);
    connect(timer3_, &QTimer::timeout, this, &TfrmMain::trayAnimationTick);
}

void TfrmMain::buildDialogs() {
    // Both dialogs are made once and kept; their save signals bring the edited values back for
    // saveSettings.
    frmServiceID_ = new TfrmServiceID(this);
    connect(frmServiceID_, &TfrmServiceID::saveRequested, this, &TfrmMain::serviceLoginSaved);
    frmOptions_ = new TfrmOptions(this);
    connect(frmOptions_, &TfrmOptions::saveRequested, this, &TfrmMain::optionsSaved);
}

// ---- lookup ----

QAction* TfrmMain::menuItem(const QString& name) const {
    // Searches all descendants, menu actions included, and returns the first match or null;
    // callers use the result without a check, so each name they pass must exist.
    const auto hits = findChildren<QAction*>(name);
    return hits.isEmpty() ? nullptr : hits.first();
}

QMenu* TfrmMain::menu(const QString& name) const {
    return findChild<QMenu*>(name);
}

QLabel* TfrmMain::statusPanel(int index) const {
    // Numbered from 1: statusPanel(4) returns the clock panel statusPanels_[3], while 0 or 5
    // return null.
    return index >= 1 && index <= 4 ? statusPanels_[index - 1] : nullptr;
}

// ---- menu states ----

void TfrmMain::setTabPictures(bool enabled) {
    for (int i = 0; i < sPageControl1_->count(); ++i)
        sPageControl1_->setTabIcon(i, icons::pageTab(i, enabled));
}

void TfrmMain::disableAccountCommands() {
    // The Accounts item always stays usable, so the user can always reach the dialog.
    menuItem(QStringLiteral("OpenCabinet"))->setEnabled(true);
    for (const char* name : {"SecInfo", "StockActivity", "Reports1", "BackupCabinet",
                             "RestoreCabinet", "Passwords", "ExportOptions"})
        menuItem(QLatin1StringView(name))->setEnabled(false);
    // Only the tabs are locked: the drawer on the first page stays usable.
    sPageControl1_->tabBar()->setEnabled(false);
    setTabPictures(false);
    imgNoAccount_->setVisible(true);
    lblAccountShown_->clear();
}

// Enables a longer list than disableAccountCommands locks, including the transaction items and
// submenus that start disabled.
void TfrmMain::enableAccountCommands() {
    for (const char* name :
         {"OpenCabinet", "SecInfo", "StockActivity", "Reports1", "BackupCabinet", "RestoreCabinet",
          "Passwords", "ExportOptions", "BuySecurity", "Sell", "Short", "Cover", "Dividends",
          "Split", "menuconveracct", "ExportAccountToQuicken1"})
        menuItem(QLatin1StringView(name))->setEnabled(true);
    sPageControl1_->tabBar()->setEnabled(true);
    setTabPictures(true);
    imgNoAccount_->setVisible(false);
    // Shows the account name and its path, with separators in the platform's form.
    lblAccountShown_->setText(
        QStringLiteral("Account: %1\n%2")
            .arg(session_->accountName(), QDir::toNativeSeparators(session_->accountPath())));
}

void TfrmMain::disableMainMenus() {
    // Only the top-level menu actions change; the items inside keep their own states.
    for (QAction* a : menuBar()->actions())
        a->setEnabled(false);
}

void TfrmMain::enableMainMenus() {
    for (QAction* a : menuBar()->actions())
        a->setEnabled(true);
}

void TfrmMain::updatePasswordItems() {
    if (!session_->isConnected())
        return;
    // Exactly one of the two items is enabled: Add when the account has no password, Change when
    // it has one.
    menuItem(QStringLiteral("MAddPassword"))->setEnabled(!session_->passwordUsed());
    menuItem(QStringLiteral("MChangePassword"))->setEnabled(session_->passwordUsed());
}

// ---- accounts ----

void TfrmMain::showAccounts() {
    // Does nothing while the dialog is already showing.
    if (frmAccount_ && frmAccount_->isVisible())
        return;
    // Locks the account commands while the user chooses, so a cancelled dialog leaves them locked.
    disableAccountCommands();
    if (isMinimized() || isMaximized())
        showNormal();
    selectPageFromCode(PageOpenPortfolio);
    // The Info row's value and cash figures are made current before the dialog shows them.
    if (session_->isConnected())
        runGuarded(this,
                   [this] { valuation::rebuildHoldings(session_->account()->db(), totals_); });
    // Hands the saved start choice to the session before the dialog shows it.
    session_->loadStartOnUpdate(settings_->startFormUpdate());
    btnAccDrawer_->setChecked(true);

    // Created on the first call and reused after that, so its started connection is made only
    // once.
    if (!frmAccount_) {
        frmAccount_ = new TfrmAccount(*session_, this);
        connect(frmAccount_, &TfrmAccount::started, this, [this] {
            setWindowTitle(session_->mainCaption());
            menuItem(QStringLiteral("ExportAccountToQuicken1"))->setEnabled(false);
        });
    }
    // Placed 60 pixels in from the window's left edge and 60 below the menu bar, but only when the
    // main window is visible.
    if (isVisible())
        frmAccount_->move(mapToGlobal(QPoint(60, menuBar()->height() + 60)));
    // Runs modally; on Accept the session's start choice decides whether Update or Activity opens.
    if (frmAccount_->exec() == QDialog::Accepted) {
        accountOpened(session_->startOnUpdate());
        return;
    }
    // On cancel the commands stay locked and the drawer goes back to unchecked.
    disableAccountCommands();
    btnAccDrawer_->setChecked(false);
}

void TfrmMain::accountOpened(bool showUpdate) {
    setWindowTitle(session_->mainCaption());
    enableAccountCommands();
    updatePasswordItems();
    // Opens on the Update page when the start choice asks for it, otherwise on Activity.
    if (showUpdate)
        modemUpdatePricesClick();
    else
        selectPageFromCode(PageActivity);
}

// ---- pages ----

void TfrmMain::selectPageFromCode(int index) {
    // While the flag is set pageSwitched skips the leaving step and the change step, so switches
    // made by code write no settings; the change step then runs once here, even if the index did
    // not change.
    changingFromCode_ = true;
    sPageControl1_->setCurrentIndex(index);
    changingFromCode_ = false;
    sPageControl1Change();
}

// Example: the user goes from Activity to Graphs, so leaving is Activity, writeAndReadBack saves
// with activityPageActive true, Graphs is shown, then the window repaints.
void TfrmMain::pageSwitched(int index) {
    const int leaving = previousPage_;
    previousPage_ = index;
    if (!changingFromCode_)
        sPageControl1Changing(leaving);
    pageShow(index);
    if (!changingFromCode_)
        sPageControl1Change();
}

void TfrmMain::sPageControl1Changing(int leaving) {
    // The Activity page's own values (FontTrans, SortOrder) go only when it is the page left.
    writeAndReadBack(leaving);
    // Leaving Update, Graphs or Reports stops their refresh, animation or previews; those pages
    // have nothing running yet.
}

void TfrmMain::pageShow(int index) {
    // The pages' own show steps arrive with their pages; of the Update page's, the menu rule.
    if (index == PageUpdate && held_.indicesCountry == u"-1")
        menuItem(QStringLiteral("ModemUpdatePrices"))->setEnabled(false);
}

void TfrmMain::sPageControl1Change() {
    // Asks for a repaint of the window.
    update();
}

void TfrmMain::saveSettingsOnPageChange() {
    writeAndReadBack(sPageControl1_->currentIndex());
}

void TfrmMain::writeAndReadBack(int activePage) {
    // Writes the settings for the given page and reads them back at once, so held_ and the widgets
    // match what was stored.
    runGuarded(this, [this, activePage] {
        settings_->writeRegistrySet(collectFor(activePage));
        applyRead(settings_->readRegistrySet());
    });
    // Emitted once runGuarded returns.
    emit settingsSaved();
}

void TfrmMain::saveSettings() {
    // Write only: held_ and the widgets are left as they are.
    runGuarded(this, [this] { settings_->writeRegistrySet(collect()); });
}

void TfrmMain::loadSettings() {
    runGuarded(this, [this] {
        // The data folder is written before the read so that the read uses it.
        settings_->writeDirectory(dataFolder_);
        applyRead(settings_->readRegistrySet());
    });
}

SettingsSave TfrmMain::collect() const {
    return collectFor(sPageControl1_->currentIndex());
}

SettingsSave TfrmMain::collectFor(int activePage) const {
    SettingsSave s;
    // The dialog is kept once made; it counts as there while it shows.
    s.accountsDialogExists = frmAccount_ && frmAccount_->isVisible();
    s.startFormUpdate = session_->startOnUpdate();
    s.watchOn = optHide_->isChecked();
    // True only when the held watch list is 1.
    s.hotWatchCurrent = held_.watchList == 1;
    // A value that is not a number becomes 0 through QString::toInt.
    s.serviceIndex = held_.service.toInt();
    const ServiceCredentials login = frmServiceID_->fields();
    s.userId = login.user;
    s.password = login.password;
    s.passwordKnown = held_.passwordKnown;
    const OptionsValues options = frmOptions_->values();
    s.proxy = options.proxy;
    s.port = options.port;
    s.gridLineWidth = options.gridLineWidth;
    // Values with no control in this window go back out as they were read.
    s.refresh = held_.refresh;
    s.showBorder = optPage_->isChecked();
    s.showMTime = optMrkTime_->isChecked();
    s.fontStockUpdate = held_.fontStockUpdate;
    s.activityPageActive = activePage == PageActivity;
    s.fontTrans = held_.fontTrans;
    s.sortOrder = held_.sortOrder;
    return s;
}

void TfrmMain::applyRead(const SettingsRead& read) {
    held_ = read;
    // The same proxy goes to both HTTP clients.
    read.proxy.applyTo(*agHttp_, true);
    read.proxy.applyTo(*versionHttp_, true);
    // setChecked does not emit clicked, so restoring the boxes does not start another
    // saveSettings.
    optPage_->setChecked(read.showBorder);
    optMrkTime_->setChecked(read.showMTime);
    frmOptions_->applyRead(read);
    gridLineWidth_ = read.gridLineWidth;
    frmServiceID_->applyRead(read);
    session_->loadStartOnUpdate(read.startFormUpdate);
    optHide_->setChecked(read.watchOn);
}

void TfrmMain::loadServicePassword() {
    // The password is fetched once; after that, held_ keeps it until the next read replaces held_.
    if (held_.passwordKnown)
        return;
    held_.password = settings_->servicePassword(held_.service);
    held_.passwordKnown = true;
    held_.passwordNotice = settings_->passwordNotice();
    SettingsRead shown = held_;
    // Keeps the user name shown in the dialog, so an unsaved edit of it survives the password
    // fetch.
    shown.userId = frmServiceID_->fields().user;
    frmServiceID_->applyRead(shown);
}

void TfrmMain::showServiceLogin() {
    // The stored password is loaded before the dialog opens, so the dialog shows it.
    loadServicePassword();
    frmServiceID_->exec();
}

void TfrmMain::serviceLoginSaved() {
    // What the user typed replaces whatever the secret store holds, asked or not.
    held_.passwordKnown = true;
    saveSettings();
    frmServiceID_->setPasswordNotice(settings_->passwordNotice());
}

void TfrmMain::prefrencesClick() {
    frmOptions_->exec();
}

void TfrmMain::optionsSaved(const OptionsValues& values) {
    // The grids take the width at once; the port and the other clients follow at the next read.
    gridLineWidth_ = values.gridLineWidth;
    agHttp_->setProxyHost(values.proxy);
    saveSettings();
}

void TfrmMain::tbTransactionChange(int index) {
    switch (index) {
    case 1:
        showAccounts();
        break;
    case 2:
        notAvailable(QStringLiteral("&Backup Account..."));
        break;
    case 3:
        notAvailable(QStringLiteral("&Restore Account..."));
        break;
    case 4:
        notAvailable(QStringLiteral("Data History [Txt,Html,Csv]"));
        break;
    default:
        return;
    }
    // The strip acts as a row of buttons: it always returns to its first tab.
    const QSignalBlocker quiet(tbTransaction_);
    tbTransaction_->setCurrentIndex(0);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Every event still goes on to the base class; the drawer is only moved.
    if (watched == sPanelcab_ && event->type() == QEvent::Resize)
        placeDrawer();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::placeDrawer() {
    // Bottom-right, 30 pixels above the bottom: on a 680 by 400 page the 128 by 104 drawer lands
    // at (552, 266).
    btnAccDrawer_->move(sPanelcab_->width() - btnAccDrawer_->width(),
                        sPanelcab_->height() - btnAccDrawer_->height() - 30);
}

// ---- window events ----

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return; // restored from the task bar: not a new show
    // Each non-spontaneous show resets the start state; the activation count of 1 lets the next
    // activation post the start check once.
    updateAvailable_ = false;
    closing_ = false;
    activationCount_ = 1;
    selectPageFromCode(PageOpenPortfolio);
    aboutMode_ = false;
}

void TfrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Reacts only when the window has just become active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        formActivate();
}

void TfrmMain::formActivate() {
    // The count starts at 1 after a show: the first activation raises it to 2 and posts the check,
    // later ones return here.
    if (activationCount_ > 1)
        return;
    ++activationCount_;
    // After the activation event has returned, so that the modal dialog does not run inside it.
    QTimer::singleShot(0, this, &TfrmMain::checkVersionAtStart);
}

void TfrmMain::checkVersionAtStart() {
    // The version check joins here; the Accounts dialog follows it unless Update is showing.
    if (sPageControl1_->currentIndex() != PageUpdate)
        showAccounts();
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
    // Like a window without key preview: the keys act only when no control has the focus.
    QWidget* focus = QApplication::focusWidget();
    // A focused control inside the window gets default handling, so Escape and F1 act only when no
    // child holds the focus.
    if (focus && focus != this && isAncestorOf(focus)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape asks for confirmation first; only Yes closes the window.
        if (showMessage(this, QStringLiteral("Exit Holdfolio"), MessageKind::Confirmation,
                        MessageButtons::YesNo) == MessageResult::Yes)
            close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        // F1 opens the same help page as the Contents item.
        contentsClick();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Stops any request of the first HTTP client and hides the tray icon.
    closing_ = true;
    agHttp_->cancel();
    if (tray_)
        tray_->hide();
    // The account is compacted on close unless terminateNow set terminating_; the close is always
    // accepted.
    if (!terminating_)
        session_->closeWithCompaction();
    event->accept();
}

// ---- commands ----

void TfrmMain::notAvailable(const QString& caption) {
    // Uses plainCaption, so the menu's ampersands and trailing blanks do not appear in the
    // message.
    showMessage(this,
                QStringLiteral("\"%1\" is not available yet in this release of Holdfolio.")
                    .arg(plainCaption(caption)),
                MessageKind::Information);
}

void TfrmMain::openCabinetClick() {
    showAccounts();
}

void TfrmMain::exitClick() {
    // Goes through close so closeEvent compacts the account.
    close();
}

void TfrmMain::modemUpdatePricesClick() {
    selectPageFromCode(PageUpdate);
}

// The window has no sixth page; the streamer's nearest relative is the Update page.
void TfrmMain::realtimeStreamer1Click() {
    selectPageFromCode(PageUpdate);
}

void TfrmMain::spGraphClick() {
    selectPageFromCode(PageGraphs);
}

void TfrmMain::showUtility(bool calculator) {
    // A new window for each call, freed by WA_DeleteOnClose once it closes.
    auto* w = new TfrmCalculator(
        calculator ? TfrmCalculator::Mode::Calculator : TfrmCalculator::Mode::Calendar, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->exec();
}

void TfrmMain::caclulatorClick() {
    showUtility(true);
}

void TfrmMain::calendarClick() {
    showUtility(false);
}

void TfrmMain::menuconveracctClick() {
    runGuarded(this, [this] {
        const SessionMessage m = session_->convertAccountsCommand();
        // An empty session message shows nothing.
        if (!m.isEmpty())
            showMessage(this, m.text, MessageKind::Information);
    });
}

void TfrmMain::dataConnectionTest1Click() {
    // Shows the session's test result text, whatever it is.
    showMessage(this, session_->dataConnectionTest().text, MessageKind::Information);
}

void TfrmMain::contentsClick() {
    openHelpPage(QStringLiteral("index.html"));
}

void TfrmMain::holdfolBasicsClick() {
    openHelpPage(QStringLiteral("mainwindow.html"));
}

void TfrmMain::showAboutForm() {
    // Made on first use and kept afterwards.
    if (!frmAbout_)
        frmAbout_ = new TfrmAbout(this);
    // Settings are read again before the form shows.
    loadSettings();
    frmAbout_->setAboutMode(aboutMode_);
    frmAbout_->exec();
    // Only the menu path sets about mode; it is cleared after each showing, so the tray path
    // always shows it with the mode off.
    aboutMode_ = false;
}

void TfrmMain::about1Click() {
    aboutMode_ = true;
    showAboutForm();
}

void TfrmMain::trayAboutClick() {
    restore1Click();
    showAboutForm();
}

void TfrmMain::restore1Click() {
    // Shows the window, undoes a minimize and brings it to the front.
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TfrmMain::trayDoubleClick() {
    // With an update flagged the updater starts in the program folder, with that folder as its
    // working folder, and the window is not restored.
    if (updateAvailable_) {
        const QString folder = programFolder();
        QProcess::startDetached(QDir(folder).filePath(QStringLiteral("holdupdate")), {}, folder);
        return;
    }
    restore1Click();
}

void TfrmMain::setTrayAnimation(bool on) {
    // The hidden action records the state; each start begins again from frame 0.
    animateIcon1_->setChecked(on);
    if (on) {
        trayFrame_ = 0;
        timer3_->start();
    } else {
        timer3_->stop();
        // Stopping puts frame 0 back so the tray never stays on the second frame.
        tray_->setIcon(icons::trayFrame(0));
    }
}

void TfrmMain::trayAnimationTick() {
    // Alternates the frames each second: 0 becomes 1, 1 becomes 0, and any other value becomes 1.
    trayFrame_ = trayFrame_ == 1 ? 0 : 1;
    tray_->setIcon(icons::trayFrame(trayFrame_));
}

void TfrmMain::timerMainTick() {
    // The fourth panel shows the current date and time in the system locale's short format, with a
    // trailing blank.
    statusPanels_[3]->setText(
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
        QLatin1Char(' '));
}

void TfrmMain::terminateNow() {
    // Ends the program without the close step, so the account file is not compacted.
    terminating_ = true;
    // Hides the tray icon, since exiting the event loop skips closeEvent, which would otherwise
    // hide it.
    if (tray_)
        tray_->hide();
    QCoreApplication::exit(0);
}

} // namespace holdfolio
