// The account password windows: the prompt asked when an account needs its password, and the
// dialogs that add and change (or remove) it. They collect the texts; the rules and the file
// work are the session's and the store's.
#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace holdfolio {

// "Holdfolio Password": the password of the account being opened.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);
    // Shows the prompt; the text typed, or nothing when cancelled.
    static std::optional<QString> ask(QWidget* parent);

private:
    QLineEdit* txtPassword_;
};

// "New Password": sets a password on the closed account at accountPath.
class SetPasswordDialog : public QDialog {
    Q_OBJECT
public:
    SetPasswordDialog(const QString& accountPath, QWidget* parent = nullptr);

private:
    void ok();

    QString accountPath_;
    QLineEdit* txtNewPassword_;
    QLineEdit* txtConfirmPassword_;
};

// "Change Password": replaces or, with Reset, removes the password of the closed account.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    ChangePasswordDialog(const QString& accountPath, QWidget* parent = nullptr);

private:
    void ok();

    QString accountPath_;
    QLineEdit* txtOldPassword_;
    QLineEdit* txtNewPassword_;
    QCheckBox* chkReset_;
};

} // namespace holdfolio
