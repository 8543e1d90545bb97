// The Accounts dialog ("Holdfolio Portfolio Manager"): the folder tree of the accounts root, the
// selected account's facts, and the buttons to create, open and delete accounts. It collects the
// user's choices and hands them to the AccountSession, showing what that returns. The
// new-account panel takes the place of the facts while it is open, so the dialog keeps its size
// and stays within the screen.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace holdfolio {

class AccountSession;

class AccountsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountsDialog(AccountSession& session, QWidget* parent = nullptr);

    // The tree item of a folder, or null; the root item for the accounts root.
    QTreeWidgetItem* itemOf(const QString& folder) const;
    // Selects a folder as a click in the tree would.
    void selectFolder(const QString& folder);
    // Re-reads the folders under the accounts root; nothing is selected afterwards.
    void refreshTree();

signals:
    // The dialog has started: the main window takes its caption and menu state from the session.
    void started();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void newClicked();
    void openClicked();
    void deleteClicked();
    void createClicked();
    void cancelNewAccountClicked();
    void treeSelectionChanged();
    void showSessionState();
    void showSessionSelection();
    void setNewPanelShown(bool shown);
    void addFolders(QTreeWidgetItem* parent, const QString& folder, int depth);

    AccountSession& session_;
    QTreeWidget* sysTree_;
    QPushButton* butNew_;
    QPushButton* butSelect_;
    QPushButton* butDelete_;
    QPushButton* butCancel_;
    QRadioButton* optTrans_;
    QRadioButton* optUpdate_;
    QStackedWidget* details_;
    QGroupBox* grpStatus_;
    QLabel* lblFiledate_;
    QLabel* lblTypeAccD_;
    QLabel* lblMethodD_;
    QLabel* lblCashAmtD_;
    QLabel* lblCurrentD_;
    QGroupBox* grpNewAccountBox_;
    QLineEdit* txtNewAcct_;
    QComboBox* cboType_;
    QComboBox* cboMethod_;
    QLineEdit* meStartBal_;
    QPushButton* butCreate_;
    QPushButton* butCancelNewAccount_;
};

} // namespace holdfolio
