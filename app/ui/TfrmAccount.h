// The Accounts dialog ("Holdfolio Portfolio Manager"): the folder tree of the accounts root, the
// selected account's facts, and the buttons to create, open and delete accounts. It collects the
// user's choices and hands them to the AccountSession, showing what that returns.
#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace holdfolio {

class AccountSession;

class TfrmAccount : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccount(AccountSession& session, QWidget* parent = nullptr);

    // The tree item of a folder, or null; the root item for the accounts root.
    QTreeWidgetItem* itemOf(const QString& folder) const;
    // Selects a folder as a click in the tree would.
    void selectFolder(const QString& folder);
    // Re-reads the folders under the accounts root.
    void refreshTree();

signals:
    // The dialog has started: the main window takes its caption and menu state from the session.
    void started();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void butNewClick();
    void butSelectClick();
    void butDeleteClick();
    void butCreateClick();
    void butCancelNewAccountClick();
    void sysTreeChange(QTreeWidgetItem* current);
    void showSessionState();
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
