// The version window: what a version check found, the maker's status text as a tree, the
// show-at-start switch, and the update button that hands over to holdupdate.
//
// The window owns the background check (VersionCheck). The main window creates it once and:
//  - at start-up calls checkAtStart(), which returns at once; the window appears when the check
//    answers (always with the switch on, with it off only when a newer release exists);
//  - for "&Check for Latest Version" calls checkNow(), which shows the window modally;
//  - sets its update-available flag and tray animation from updateAvailableChanged, and shows
//    applicationStatusChanged in its application-status panel;
//  - on handOverRequested closes itself and starts holdupdate (handOverToUpdater);
//  - on closed opens the Accounts dialog unless the Update page is showing.
#pragma once

#include "app/settings/VersionCheck.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSettings;
class QStatusBar;
class QTimer;
class QTreeWidget;

namespace holdfolio {

class VersionDialog : public QDialog {
    Q_OBJECT
public:
    // store: the settings file that holds the switch and the site address; dataFolder: where
    // the local copies go; proxyFrom: the client whose proxy host and port each check takes.
    VersionDialog(QSettings& store, const QString& dataFolder, const HttpClient& proxyFrom,
                  QWidget* parent = nullptr);
    ~VersionDialog() override;

    // Writes an empty "STATUS.INI" and starts the check in the background.
    void checkAtStart();
    // Starts a check (or joins the one running) and shows the window modally until it closes.
    void checkNow();

    VersionCheck& versionCheck() { return *check_; }

    // Every way of closing: stops the blinking, and announces closed unless handing over.
    void done(int result) override;

signals:
    void updateAvailableChanged(bool available);
    void applicationStatusChanged(const QString& text);
    // The user chose to update and confirmed the notice; the window has closed.
    void handOverRequested();
    // The window closed, other than by the hand-over.
    void closed();

private:
    void beginCheck();
    void showResult(const VersionCheckResult& result);
    void setFirstNode(const QString& text);
    void setStatusLine(const QString& text, bool red);
    void blinkOn();
    void blinkOff();
    void stopBlinking();
    void handOver();
    // Shows the window without waiting for it, above the other windows and taking the input.
    void showNow();

    QSettings& store_;
    QString dataFolder_;
    const HttpClient& proxyFrom_;
    VersionCheck* check_;
    QLabel* txtStatus_;
    QTreeWidget* treeStatus_;
    QCheckBox* chkStartup_;
    QPushButton* butUpdate_;
    QPushButton* pnlUpdate_;
    QPushButton* butClose_;
    QStatusBar* statusBar_;
    QTimer* blinkOnTimer_;
    QTimer* blinkOffTimer_;
    bool showWhenDone_ = false;
    bool handingOver_ = false;
};

} // namespace holdfolio
