/*
 * Builds the main window's menu bar and stores each menu and action it creates in a member of
 * MainMenu. Two helpers create the menus and the actions and give each one an object name; a menu
 * gets the same name on its menuAction, so it can be found by either object. Entries that start
 * disabled pass false to addItem, and the later lambda also collects an action in comingLater.
 * titles ends with the five top-level menus' actions, in the order they stand on the bar.
 */
#include "app/ui/MainMenu.h"

#include <QMenu>
#include <QMenuBar>

namespace holdfolio {

namespace {

// A null parent puts the menu on the bar; otherwise it becomes a submenu of parent. Setting the
// name on the menu and on its menuAction lets a lookup by object name find either the menu or its
// entry in the parent.
QMenu* addMenu(QMenuBar* bar, QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
    m->setObjectName(QLatin1StringView(name));
    m->menuAction()->setObjectName(QLatin1StringView(name));
    return m;
}

// enabled defaults to true; entries that should start greyed out pass false.
QAction* addItem(QMenu* menu, const char* name, const QString& caption, bool enabled = true) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1StringView(name));
    a->setEnabled(enabled);
    return a;
}

} // namespace

MainMenu::MainMenu(QMenuBar& menuBar) {
    QMenuBar* bar = &menuBar;
    // Records the action in comingLater and hands it back, so it can wrap addItem where the action
    // is assigned; only the home page entry goes through it here.
    const auto later = [this](QAction* a) {
        comingLater << a;
        return a;
    };

    fileMenu = addMenu(bar, nullptr, "File1", QStringLiteral("&File"));
    accounts = addItem(fileMenu, "OpenCabinet", QStringLiteral("&Accounts..."));
    // The Passwords submenu is disabled through its menuAction, which greys the whole entry while
    // its two items keep their own enabled state.
    passwordsMenu = addMenu(bar, fileMenu, "Passwords", QStringLiteral("&Passwords..."));
    passwordsMenu->menuAction()->setEnabled(false);
    addPassword = addItem(passwordsMenu, "MAddPassword", QStringLiteral("&Add Password"));
    changePassword = addItem(passwordsMenu, "MChangePassword", QStringLiteral("&Change Password"));
    fileMenu->addSeparator();
    // Backup and Restore start disabled.
    backupAccount = addItem(fileMenu, "BackupCabinet", QStringLiteral("&Backup Account..."), false);
    restoreAccount =
        addItem(fileMenu, "RestoreCabinet", QStringLiteral("&Restore Account..."), false);
    fileMenu->addSeparator();
    // Import Transactions starts disabled.
    importTransactions =
        addItem(fileMenu, "ImportTransactions", QStringLiteral("&Import Transactions..."), false);
    exportMenu =
        addMenu(bar, fileMenu, "ExportAccountToQuicken1", QStringLiteral("Export Account To..."));
    // Disabled like Passwords: exportExcel and exportAccess are created enabled but cannot be
    // reached while this entry stays disabled.
    exportMenu->menuAction()->setEnabled(false);
    exportQuicken = addItem(exportMenu, "Quickentm1",
                            QStringLiteral("Intuit's Quicken 99\u00AE for Windows "), false);
    exportInvestor =
        addItem(exportMenu, "MicrosoftMoney1", QStringLiteral("Microsoft\u00AE Investor "), false);
    exportMoney99 =
        addItem(exportMenu, "MicrosoftMoney991", QStringLiteral("Microsoft Money 99 "), false);
    exportExcel = addItem(exportMenu, "MicrosoftExcel1", QStringLiteral("Microsoft\u00AE Excel"));
    exportAccess =
        addItem(exportMenu, "MicrosoftAccess1", QStringLiteral("Microsoft\u00AE Access"));
    exportStandard = addItem(exportMenu, "ExportOptions",
                             QStringLiteral("Standard Options [Txt,Html,Csv]"), false);
    fileMenu->addSeparator();
    exit = addItem(fileMenu, "Exit", QStringLiteral("E&xit"));

    // Object names do not always follow the captions ("StockActivity" for Transaction,
    // "OpenCabinet" for Accounts), so code that finds these entries by name has to use the names
    // exactly as written.
    transactionMenu = addMenu(bar, nullptr, "StockActivity", QStringLiteral("&Transaction"));
    buy = addItem(transactionMenu, "BuySecurity", QStringLiteral("&Buy "));
    sell = addItem(transactionMenu, "Sell", QStringLiteral("&Sell"));
    sellShort = addItem(transactionMenu, "Short", QStringLiteral("S&hort"));
    cover = addItem(transactionMenu, "Cover", QStringLiteral("&Cover"));
    dividendsMenu = addMenu(bar, transactionMenu, "Dividends", QStringLiteral("&Dividends"));
    reinvestedDividend = addItem(dividendsMenu, "Reinvested1", QStringLiteral("&Reinvested"));
    cashDividend = addItem(dividendsMenu, "Cash1", QStringLiteral("&Cash"));
    transactionMenu->addSeparator();
    // Every entry on the Transaction menu starts enabled.
    updatePrices =
        addItem(transactionMenu, "ModemUpdatePrices", QStringLiteral("&Update Stock Prices"));
    realtimeStreamer =
        addItem(transactionMenu, "RealtimeStreamer1", QStringLiteral("&Realtime Streamer"));
    transactionMenu->addSeparator();
    split = addItem(transactionMenu, "Split", QStringLiteral("Stock S&plit"));
    cash = addItem(transactionMenu, "Cash", QStringLiteral("C&ash"));

    // Every entry on the Reports menu starts enabled; separators split it into groups.
    reportsMenu = addMenu(bar, nullptr, "Reports1", QStringLiteral("&Reports"));
    chartPortfolio = addItem(reportsMenu, "spGraph", QStringLiteral("Chart Portfolio"));
    reportsMenu->addSeparator();
    quotePerformance = addItem(reportsMenu, "quotesPerf", QStringLiteral("&Quote Performance"));
    buyHistory = addItem(reportsMenu, "BuyHistory", QStringLiteral("&Buy History"));
    reportsMenu->addSeparator();
    sellHistoryAverageCost =
        addItem(reportsMenu, "SellHistory", QStringLiteral("&Sell History [Avg Cost]"));
    sellHistoryFifo =
        addItem(reportsMenu, "SellHistoryFifo1", QStringLiteral("Sell History [FIFO]"));
    reportsMenu->addSeparator();
    securityInformationReport =
        addItem(reportsMenu, "SecurityInformation", QStringLiteral("Security &Information"));
    portfolioType = addItem(reportsMenu, "PortfolioType", QStringLiteral("&Portfolio Type"));
    cashTransactions =
        addItem(reportsMenu, "CashTransactions", QStringLiteral("&Cash Transactions"));
    reportsMenu->addSeparator();
    transactionHistory =
        addItem(reportsMenu, "TransactionHistory1", QStringLiteral("Transaction History"));
    brokerageHistory =
        addItem(reportsMenu, "BrokrageHistory1", QStringLiteral("Brokerage History"));
    reportsMenu->addSeparator();
    // "R1" is the object name of the rate of return entry.
    rateOfReturn = addItem(reportsMenu, "R1", QStringLiteral("Rate Of Return (ROR)"));
    dataHistory =
        addItem(reportsMenu, "HistoryRawData1", QStringLiteral("Data History [Txt,Html,Csv]"));

    optionsMenu = addMenu(bar, nullptr, "Options1", QStringLiteral("&Options"));
    // Object names such as "Caclulator" and "Prefrences" are the names to look up, spelled as they
    // stand.
    calculator = addItem(optionsMenu, "Caclulator", QStringLiteral("&Calculator"));
    calendar = addItem(optionsMenu, "Calendar", QStringLiteral("Ca&lendar"));
    optionsMenu->addSeparator();
    preferences = addItem(optionsMenu, "Prefrences", QStringLiteral("&Preferences"));
    optionsMenu->addSeparator();
    // Convert Accounts is the only Options entry that starts disabled; the double space belongs to
    // its caption.
    convertAccounts =
        addItem(optionsMenu, "menuconveracct", QStringLiteral("Convert  &Accounts"), false);
    optionsMenu->addSeparator();
    securityCards = addItem(optionsMenu, "SecInfo", QStringLiteral("&Security Information"));
    optionsMenu->addSeparator();
    brokerageInformation =
        addItem(optionsMenu, "BrokerageInformation1", QStringLiteral("Brokerage Information"));
    optionsMenu->addSeparator();
    checkVersion =
        addItem(optionsMenu, "VersionChecker", QStringLiteral("&Check for Latest Version"));
    optionsMenu->addSeparator();
    dataConnectionTest =
        addItem(optionsMenu, "DataConnectionTest1", QStringLiteral("&Data Connection Test"));

    // Every Help entry starts enabled.
    helpMenu = addMenu(bar, nullptr, "Help1", QStringLiteral("&Help"));
    helpContents = addItem(helpMenu, "Contents", QStringLiteral("&Contents"));
    topicSearch = addItem(helpMenu, "TopicSearch", QStringLiteral("&Topic Search"));
    howToUseHelp = addItem(helpMenu, "Howto", QStringLiteral("&How to Use Help"));
    basics = addItem(helpMenu, "HoldfolBasics", QStringLiteral("&Holdfolio Basics"));
    helpMenu->addSeparator();
    // The home page entry is the one action collected in comingLater.
    homePage =
        later(addItem(helpMenu, "HoldfolioHomePage1", QStringLiteral("Holdfolio Home &Page")));
    helpMenu->addSeparator();
    about = addItem(helpMenu, "About1", QStringLiteral("&About..."));

    // The order matches the bar: File, Transaction, Reports, Options, Help.
    titles = {fileMenu->menuAction(), transactionMenu->menuAction(), reportsMenu->menuAction(),
              optionsMenu->menuAction(), helpMenu->menuAction()};
}

} // namespace holdfolio
