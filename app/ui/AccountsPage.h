// Page 0, "Open Portfolio": the account drawer (a click opens the Accounts dialog), the "Click
// here" picture shown while no account is open, the name of the open account, and the account
// tab strip, whose tabs act as buttons and spring back to "Portfolio Center".
#pragma once

#include "app/ui/Page.h"

class QLabel;
class QTabBar;
class QToolButton;

namespace holdfolio {

class AccountsPage : public Page {
    Q_OBJECT
public:
    explicit AccountsPage(QWidget* parent = nullptr);

    // What the page shows of the current account: nothing open, or the open account.
    void showNoAccount();
    void showOpenAccount(const QString& name, const QString& path);
    // The drawer looks pressed while the Accounts dialog is shown.
    void setDrawerPressed(bool pressed);
    bool drawerPressed() const;

    QWidget* firstFocus() const override;

signals:
    void accountsRequested();
    void backupRequested();
    void restoreRequested();
    void importExportRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accountTabChosen(int index);
    void placeDrawer();

    QWidget* sPanelcab_;
    QTabBar* tbTransaction_;
    QToolButton* btnNoAccount_;
    QLabel* lblAccountShown_;
    QToolButton* btnAccDrawer_;
};

} // namespace holdfolio
