// The main window's menu bar: every menu and item made once, as typed members, with its caption,
// its name (objectName, as the old program named it) and its state at creation. The window
// connects the commands; items whose feature is not built yet are listed in comingLater.
#pragma once

#include <QList>

class QAction;
class QMenu;
class QMenuBar;

namespace holdfolio {

struct MainMenu {
    explicit MainMenu(QMenuBar& bar);

    // "&File"
    QMenu* fileMenu;
    QAction* accounts;
    QMenu* passwordsMenu;
    QAction* addPassword;
    QAction* changePassword;
    QAction* backupAccount;
    QAction* restoreAccount;
    QAction* importTransactions;
    QMenu* exportMenu;
    QAction* exportQuicken;
    QAction* exportInvestor;
    QAction* exportMoney99;
    QAction* exportExcel;
    QAction* exportAccess;
    QAction* exportStandard;
    QAction* exit;

    // "&Transaction"
    QMenu* transactionMenu;
    QAction* buy;
    QAction* sell;
    QAction* sellShort;
    QAction* cover;
    QMenu* dividendsMenu;
    QAction* reinvestedDividend;
    QAction* cashDividend;
    QAction* updatePrices;
    QAction* realtimeStreamer;
    QAction* split;
    QAction* cash;

    // "&Reports"
    QMenu* reportsMenu;
    QAction* chartPortfolio;
    QAction* quotePerformance;
    QAction* buyHistory;
    QAction* sellHistoryAverageCost;
    QAction* sellHistoryFifo;
    QAction* securityInformationReport;
    QAction* portfolioType;
    QAction* cashTransactions;
    QAction* transactionHistory;
    QAction* brokerageHistory;
    QAction* rateOfReturn;
    QAction* dataHistory;

    // "&Options"
    QMenu* optionsMenu;
    QAction* calculator;
    QAction* calendar;
    QAction* preferences;
    QAction* convertAccounts;
    QAction* securityCards;
    QAction* brokerageInformation;
    QAction* checkVersion;
    QAction* dataConnectionTest;

    // "&Help"
    QMenu* helpMenu;
    QAction* helpContents;
    QAction* topicSearch;
    QAction* howToUseHelp;
    QAction* basics;
    QAction* homePage;
    QAction* about;

    // Items whose feature is not built yet; choosing one says so.
    QList<QAction*> comingLater;
    // The five menu titles.
    QList<QAction*> titles;
};

} // namespace holdfolio
