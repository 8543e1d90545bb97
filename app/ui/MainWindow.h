// The main window: the application shell from start to end of the program. It holds the account
// session, the one settings store of the run, the HTTP clients, the five pages, the main menu and
// its two account states, the status bar and clock, the tray icon, and opens the Accounts dialog,
// the start-up form, the options and login dialogs, the utility windows and the help window.
//
// Keys: Escape asks "Exit Holdfolio" and F1 shows the help, while the keyboard is on the shell
// itself (the window, its menu bar, the page tabs or the "Open Portfolio" page); a control of a
// page keeps them. Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab, Ctrl+PgUp back) switch pages as a tab
// click does, while an account is open.
#pragma once

#include "app/session/EntryStart.h"
#include "app/settings/Settings.h"
#include "app/ui/BackupDialog.h"
#include "app/ui/MainMenu.h"
#include "app/valuation/Holdings.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QLabel;
class QTabWidget;
class QTimer;

namespace holdfolio {

class AboutDialog;
class AccountSession;
class AccountsDialog;
class AccountsPage;
class ActivityPage;
class ChartWindow;
class HelpWindow;
class HttpClient;
class ReportsPage;
class VersionDialog;
class OptionsDialog;
class Page;
class SecurityCardListWindow;
class ServiceLoginDialog;
class TrayIcon;
class UpdatePage;
struct OptionsValues;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum PageIndex { PageOpenPortfolio, PageActivity, PageUpdate, PageGraphs, PageReports };

    // dataFolder holds the accounts root and the program's own files. settings is the store for
    // the whole run; the window writes "Directory" into it and applies a read before it returns.
    // The secret store behind it is not asked for the password until the password is needed
    // (servicePassword), so a slow or missing secret service cannot hold up the start.
    MainWindow(const QString& dataFolder, std::unique_ptr<Settings> settings,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    AccountSession& session() { return *session_; }
    Settings& settings() { return *settings_; }
    const MainMenu& mainMenu() const { return *menu_; }
    OptionsDialog* optionsDialog() const { return optionsDialog_; }
    ServiceLoginDialog* serviceLoginDialog() const { return serviceLoginDialog_; }
    // The quote client (also the Update page's chart pictures) and the version-check client.
    HttpClient& quoteClient() { return *quoteHttp_; }
    HttpClient& versionClient() { return *versionHttp_; }
    // The line width the grids are drawn with, 0 to 5.
    int gridLineWidth() const { return gridLineWidth_; }
    QTabWidget* pageControl() const { return pages_; }
    TrayIcon* trayIcon() const { return tray_; }
    // The Accounts dialog once created, else null.
    AccountsDialog* accountsDialog() const { return accountsDialog_; }
    // The help window once opened, else null.
    HelpWindow* helpWindow() const { return helpWindow_; }
    // The security chart window while it is open, else null.
    ChartWindow* chartWindow() const;
    // The security card list while it is open, else null.
    SecurityCardListWindow* securityCardList() const;
    QLabel* statusPanel(int index) const; // 1..4

    // The start-up form, modally, unless the user chose not to see it at start-up.
    void showStartupForm();
    // The Accounts dialog, modally, with the account commands off while it shows.
    void showAccounts();
    void enableAccountCommands();
    void disableAccountCommands();
    // All five menu titles at once, while a download runs.
    void disableMainMenus();
    void enableMainMenus();

    // Selects a page from code: its show step and the page-entered step run, the leaving
    // step does not.
    void selectPageFromCode(int index);
    // Each activation; only the first after showing starts the version check and the Accounts
    // dialog.
    void formActivate();

    bool aboutMode() const { return aboutMode_; }
    bool isClosing() const { return closing_; }
    // Set by the version check when a newer release exists: a tray double click then starts
    // the updater instead of restoring the window.
    void setUpdateAvailable(bool available) { updateAvailable_ = available; }
    // The tray icon's animation; the version check starts it.
    void setTrayAnimation(bool on);

    // The page-change save: every setting written and read back. A failed save is shown by the
    // general error display.
    void saveSettingsOnPageChange();
    // The save of the check boxes and dialogs: every setting written, nothing read back.
    void saveSettings();
    // "Directory" written and every setting read and applied: at start-up and whenever the
    // start-up form is shown again.
    void loadSettings();
    // What the windows show, as a save takes it.
    SettingsSave collect() const;
    // Puts a read onto the windows and the HTTP clients.
    void applyRead(const SettingsRead& read);
    // The quote-service password into the login dialog, asked of the secret store on first use.
    // The quote request calls this before it sends a login.
    void loadServicePassword();
    // The Service Login dialog, modally, with the password loaded.
    void showServiceLogin();
    // A help page ("index.html", …) in the help window.
    void showHelp(const QString& page);

    // Starts a new entry of this kind on the entry form, set up from the Activity list's
    // current row as the account holds it now. The menu shows the Activity page first.
    void startEntry(StartKind kind, StartOrigin origin = StartOrigin::Menu);
    // Opens the Activity list's current row (editRow: the row with this ROWID) for correction.
    // A trade command of the Update page's watch grid, for the row handed over.
    void startWatchEntry(StartKind kind, const WatchHandOver& watch);
    void editSelectedRow();
    void editRow(qint64 rowid);

signals:
    // The page-change save ran (tests and the settings store listen).
    void settingsSaved();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectMenu();
    void buildPages();
    void buildPageKeys();
    void buildStatusBar();
    void buildTray();
    Page* page(int index) const;
    SettingsSave collectFor(int activePage) const;
    void writeAndReadBack(int activePage);
    void optionsSaved(const OptionsValues& values);
    void serviceLoginSaved();
    void notAvailable(const QString& caption);
    void changePassword(bool add);
    void showBackup(BackupDialog::Mode mode);
    // "&Import Transactions...": a CSV file chosen, then previewed and imported.
    void importTransactions();
    void setTabPictures(bool enabled);
    void updatePasswordItems();
    void accountOpened(bool showUpdate);
    void pageSwitched(int index);
    void leavePage(int leaving);
    void enterPage();
    void keepKeyboardFocus();
    bool keyboardOnShell() const;
    void showAboutForm();
    void checkVersionAtStart();
    void buildVersionCheck();
    void showClock();

    // Menu and tray commands.
    void showUpdatePage();
    void showStreamer();
    void showGraphsPage();
    // A Reports menu entry: the Reports page with the report at index chosen.
    void showReport(int index);
    void exportTransactions(bool spreadsheet);
    void showCalculator();
    void showCalendar();
    void showOptions();
    void convertAccounts();
    void testDataConnection();
    void showAbout();
    void showSecurityCards();
    // OpenChart: the security chart window for the Update grid's row, unless one is open.
    void openChart(const QString& gridSymbol);
    void closeChart();
    // The menus are off while a price refresh or a chart request runs.
    void followDownloads();
    // The entry form for a set-up, modally; a stored entry is announced by the account.
    void runEntry(const EntryStart& start);
    // The ROWID of the Activity list's current row, -1 when none.
    qint64 currentActivityRow() const;
    void showBrokerageInformation();
    void aboutFromTray();
    void restoreFromTray();
    void trayDoubleClicked();
    void shutDownNow();

    std::unique_ptr<AccountSession> session_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<MainMenu> menu_;
    // The Activity page's firm view and the cash balance it last showed.
    valuation::TotalsState totals_;
    QString dataFolder_;
    // The streamer client and the fourth client that takes only the proxy host join with the
    // features that use them; until then the proxy goes to these two.
    HttpClient* quoteHttp_;
    HttpClient* versionHttp_;
    OptionsDialog* optionsDialog_ = nullptr;
    ServiceLoginDialog* serviceLoginDialog_ = nullptr;
    // The last read, for the values whose pages are not built yet (grid fonts, sort order,
    // refresh, update stamps, service, IndicesCountry, current watch list).
    SettingsRead held_;
    int gridLineWidth_ = 1;
    QTabWidget* pages_ = nullptr;
    AccountsPage* accountsPage_ = nullptr;
    ActivityPage* activityPage_ = nullptr;
    UpdatePage* updatePage_ = nullptr;
    ReportsPage* reportsPage_ = nullptr;
    VersionDialog* versionDialog_ = nullptr;
    QAction* nextPage_ = nullptr;
    QAction* previousPage_ = nullptr;
    QLabel* statusPanels_[4] = {};
    QTimer* clock_ = nullptr;
    TrayIcon* tray_ = nullptr;
    AccountsDialog* accountsDialog_ = nullptr;
    AboutDialog* aboutDialog_ = nullptr;
    HelpWindow* helpWindow_ = nullptr;
    QPointer<SecurityCardListWindow> cardList_;
    QPointer<ChartWindow> chart_;

    int activationCount_ = 0;
    int shownPage_ = 0;
    bool changingFromCode_ = false;
    bool closing_ = false;
    bool terminating_ = false;
    bool updateAvailable_ = false;
    bool aboutMode_ = false;
};

} // namespace holdfolio
