// The main window: the application shell from start to end of the program. It holds the account
// session, the one settings store of the run, the HTTP clients, the five pages, the main menu and
// its two account states, the status bar and clock, the tray icon, and opens the Accounts dialog,
// the options and login dialogs, the utility windows and the help pages.
#pragma once

#include "app/settings/Settings.h"
#include "app/valuation/Holdings.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolButton;

namespace holdfolio {

class AccountSession;
class HttpClient;
class TfrmAbout;
class TfrmAccount;
class TfrmOptions;
class TfrmServiceID;
struct OptionsValues;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    enum Page { PageOpenPortfolio, PageActivity, PageUpdate, PageGraphs, PageReports };

    // dataFolder holds the accounts root and the program's own files. settings is the store for
    // the whole run; the window writes "Directory" into it and applies a read before it returns.
    // The secret store behind it is not asked for the password until the password is needed
    // (servicePassword), so a slow or missing secret service cannot hold up the start.
    TfrmMain(const QString& dataFolder, std::unique_ptr<Settings> settings,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    AccountSession& session() { return *session_; }
    Settings& settings() { return *settings_; }
    TfrmOptions* optionsDialog() const { return frmOptions_; }
    TfrmServiceID* serviceLoginDialog() const { return frmServiceID_; }
    // The quote client (also the Update page's chart pictures) and the version-check client.
    HttpClient& quoteClient() { return *agHttp_; }
    HttpClient& versionClient() { return *versionHttp_; }
    // The line width the grids are drawn with, 0 to 5.
    int gridLineWidth() const { return gridLineWidth_; }
    // A menu item by its name (also the menus' own items: "File1", "StockActivity", …).
    QAction* menuItem(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QTabWidget* pageControl() const { return sPageControl1_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }
    QMenu* trayMenu() const { return popTrayMenu_; }
    // The Accounts dialog once created, else null.
    TfrmAccount* accountDialog() const { return frmAccount_; }
    QLabel* statusPanel(int index) const; // 1..4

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

    // Menu commands and tray commands, as the menus run them.
    void openCabinetClick();
    void exitClick();
    void modemUpdatePricesClick();
    void realtimeStreamer1Click();
    void spGraphClick();
    void caclulatorClick();
    void prefrencesClick();
    void calendarClick();
    void menuconveracctClick();
    void dataConnectionTest1Click();
    void contentsClick();
    void holdfolBasicsClick();
    void about1Click();
    void trayAboutClick();
    void restore1Click();
    void trayDoubleClick();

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
    void buildMenus();
    void buildPages();
    void buildStatusBar();
    void buildTray();
    void buildDialogs();
    SettingsSave collectFor(int activePage) const;
    void writeAndReadBack(int activePage);
    void optionsSaved(const OptionsValues& values);
    void serviceLoginSaved();
    QMenu* addMenu(QMenu* parent, const QString& name, const QString& caption);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, bool enabled,
                     void (TfrmMain::*command)() = nullptr);
    void notAvailable(const QString& caption);
    void setTabPictures(bool enabled);
    void updatePasswordItems();
    void accountOpened(bool showUpdate);
    void pageSwitched(int index);
    void sPageControl1Changing(int leaving);
    void sPageControl1Change();
    void pageShow(int index);
    void tbTransactionChange(int index);
    void placeDrawer();
    void showUtility(bool calculator);
    void showAboutForm();
    void checkVersionAtStart();
    void timerMainTick();
    void trayAnimationTick();
    void terminateNow();

    std::unique_ptr<AccountSession> session_;
    std::unique_ptr<Settings> settings_;
    // The Activity page's firm view and the cash balance it last showed.
    valuation::TotalsState totals_;
    QString dataFolder_;
    // The streamer client and the fourth client that takes only the proxy host join with the
    // features that use them; until then the proxy goes to these two.
    HttpClient* agHttp_ = nullptr;
    HttpClient* versionHttp_ = nullptr;
    TfrmOptions* frmOptions_ = nullptr;
    TfrmServiceID* frmServiceID_ = nullptr;
    // The Update page's bottom panel: "Show Hotwatch Panel", "Show Boarder", "Show MTime".
    QCheckBox* optHide_ = nullptr;
    QCheckBox* optPage_ = nullptr;
    QCheckBox* optMrkTime_ = nullptr;
    // The last read, for the values whose pages are not built yet (grid fonts, sort order,
    // refresh, update stamps, service, IndicesCountry, current watch list).
    SettingsRead held_;
    int gridLineWidth_ = 1;
    QTabWidget* sPageControl1_ = nullptr;
    QWidget* sPanelcab_ = nullptr;
    QTabBar* tbTransaction_ = nullptr;
    QToolButton* btnAccDrawer_ = nullptr;
    QToolButton* imgNoAccount_ = nullptr;
    QLabel* lblAccountShown_ = nullptr;
    QLabel* statusPanels_[4] = {};
    QTimer* timerMain_ = nullptr;
    QTimer* timer3_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* popTrayMenu_ = nullptr;
    QAction* animateIcon1_ = nullptr;
    TfrmAccount* frmAccount_ = nullptr;
    TfrmAbout* frmAbout_ = nullptr;

    int activationCount_ = 0;
    int previousPage_ = 0;
    int trayFrame_ = 0;
    bool changingFromCode_ = false;
    bool closing_ = false;
    bool terminating_ = false;
    bool updateAvailable_ = false;
    bool aboutMode_ = false;
};

} // namespace holdfolio
