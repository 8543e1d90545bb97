// The main window: the application shell from start to end of the program. It holds the account
// session, the five pages, the main menu and its two account states, the status bar and clock,
// the tray icon, and opens the Accounts dialog, the utility windows and the help pages.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolButton;

namespace holdfolio {

class AccountSession;
class TfrmAbout;
class TfrmAccount;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    enum Page { PageOpenPortfolio, PageActivity, PageUpdate, PageGraphs, PageReports };

    // dataFolder holds the accounts root and the program's own files.
    explicit TfrmMain(const QString& dataFolder, QWidget* parent = nullptr);
    ~TfrmMain() override;

    AccountSession& session() { return *session_; }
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

    // The page-change save: every setting written and read back.
    void saveSettingsOnPageChange();

    // Menu commands and tray commands, as the menus run them.
    void openCabinetClick();
    void exitClick();
    void modemUpdatePricesClick();
    void realtimeStreamer1Click();
    void spGraphClick();
    void caclulatorClick();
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
