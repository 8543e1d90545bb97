/*
 * Builds the three account password windows on one pattern: masked fields, then an OK and Cancel
 * row from okCancel. The login prompt only returns the typed text. The set and change dialogs hand
 * their texts and the account path to the session's password rules and show any warning those
 * rules return. Each dialog clears its password fields before it closes with accept.
 */
#include "app/ui/PasswordDialogs.h"

#include "app/session/PasswordForms.h"
#include "app/ui/MessageBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace holdfolio {
namespace {

// Every password field is made here, so each one masks its text and carries the object name it is
// looked up by.
QLineEdit* passwordField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1StringView(name));
    field->setEchoMode(QLineEdit::Password);
    return field;
}

// "OK" (default) and "Cancel" under the fields.
QHBoxLayout* okCancel(QDialog* dialog, const QString& okText, const std::function<void()>& ok) {
    auto* butOk = new QPushButton(okText, dialog);
    auto* butCancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
    butOk->setObjectName(QStringLiteral("butOk"));
    butCancel->setObjectName(QStringLiteral("butCancel"));
    // As the default button, OK is pressed by Enter from any field.
    butOk->setDefault(true);
    // The OK handler is connected with the dialog as context, so the connection ends when the
    // dialog is destroyed.
    QObject::connect(butOk, &QPushButton::clicked, dialog, ok);
    QObject::connect(butCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(butOk);
    row->addWidget(butCancel);
    return row;
}

} // namespace

LoginDialog::LoginDialog(QWidget* parent)
    : QDialog(parent), txtPassword_(passwordField(this, "txtPassword")) {
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("Holdfolio Password"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Password for account"), this));
    layout->addWidget(txtPassword_);
    layout->addLayout(okCancel(this, QStringLiteral("&OK"), [this] { accept(); }));
    setMinimumWidth(280);
}

// The dialog lives only for this call; exec blocks until OK or Cancel closes it.
std::optional<QString> LoginDialog::ask(QWidget* parent) {
    LoginDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is copied out first, then the field is cleared, so the typed password stays only in
    // the returned value.
    QString typed = dialog.txtPassword_->text();
    dialog.txtPassword_->clear();
    return typed;
}

SetPasswordDialog::SetPasswordDialog(const QString& accountPath, QWidget* parent)
    : QDialog(parent), accountPath_(accountPath),
      txtNewPassword_(passwordField(this, "txtNewPassword")),
      txtConfirmPassword_(passwordField(this, "txtConfirmPassword")) {
    setObjectName(QStringLiteral("TfrmSetPassword"));
    setWindowTitle(QStringLiteral("New Password"));
    // Both fields share one length limit, so the confirmation can never hold more characters than
    // the new password.
    txtNewPassword_->setMaxLength(kAddPasswordMaxLength);
    txtConfirmPassword_->setMaxLength(kAddPasswordMaxLength);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Add Password"), txtNewPassword_);
    form->addRow(QStringLiteral("Confirm Password"), txtConfirmPassword_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancel(this, QStringLiteral("&Ok"), [this] { ok(); }));
    setMinimumWidth(300);
}

// A warning from addPasswordOk is only shown. The fields are cleared and the dialog is accepted
// whether or not a warning appeared, and also after a failure that runGuarded caught.
void SetPasswordDialog::ok() {
    runGuarded(this, [this] {
        const QString warning =
            addPasswordOk(accountPath_, txtNewPassword_->text(), txtConfirmPassword_->text());
        if (!warning.isEmpty())
            showMessage(this, warning, MessageKind::Warning);
    });
    txtNewPassword_->clear();
    txtConfirmPassword_->clear();
    accept();
}

ChangePasswordDialog::ChangePasswordDialog(const QString& accountPath, QWidget* parent)
    : QDialog(parent), accountPath_(accountPath),
      txtOldPassword_(passwordField(this, "txtOldPassword")),
      txtNewPassword_(passwordField(this, "txtNewPassword")),
      chkReset_(new QCheckBox(QStringLiteral("Reset"), this)) {
    setObjectName(QStringLiteral("TfrmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
    chkReset_->setObjectName(QStringLiteral("chkReset"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Old Password"), txtOldPassword_);
    form->addRow(QStringLiteral("New Password"), txtNewPassword_);
    auto* note = new QLabel(QStringLiteral("Enter your password in the Old text to reset"), this);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkReset_);
    layout->addWidget(note);
    layout->addLayout(okCancel(this, QStringLiteral("&OK"), [this] { ok(); }));
    setMinimumWidth(300);
}

// Unlike the add dialog, this one stays open with its texts in place when changePasswordOk returns
// a warning or the guarded work fails. Only a run with no warning sets done.
void ChangePasswordDialog::ok() {
    // The lambda runs inside runGuarded, so this flag is the only way it can tell the code after
    // it that the change went through.
    bool done = false;
    runGuarded(this, [this, &done] {
        const QString warning = changePasswordOk(accountPath_, txtOldPassword_->text(),
                                                 txtNewPassword_->text(), chkReset_->isChecked());
        if (!warning.isEmpty()) {
            showMessage(this, warning, MessageKind::Warning);
            return;
        }
        done = true;
    });
    if (!done)
        return;
    // The fields are cleared only on success, so nothing typed outlives an accepted dialog.
    txtOldPassword_->clear();
    txtNewPassword_->clear();
    accept();
}

} // namespace holdfolio
