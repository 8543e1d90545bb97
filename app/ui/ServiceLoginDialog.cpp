/*
 * Builds the login dialog and routes its buttons through the ServiceLogin member. showEvent hands
 * the current fields to login_.open. Ok passes them to login_.ok and acts on the warning and save
 * flag it returns, and Cancel puts back the fields that login_.cancel returns. The line edits hold
 * what the user sees; login_ holds the credentials the quote request uses, which applyRead and ok
 * update.
 */
#include "app/ui/ServiceLoginDialog.h"

#include "app/settings/Settings.h"
#include "app/ui/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace holdfolio {

ServiceLoginDialog::ServiceLoginDialog(QWidget* parent)
    : QDialog(parent), txtUser_(new QLineEdit(this)), txtPassword_(new QLineEdit(this)),
      lblNotice_(new QLabel(this)), butOk_(new QPushButton(QStringLiteral("Ok"), this)),
      butCancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Service Login"));
    setObjectName(QStringLiteral("TfrmServiceID"));
    txtUser_->setObjectName(QStringLiteral("txtUserID"));
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    lblNotice_->setObjectName(QStringLiteral("lblNotice"));
    butOk_->setObjectName(QStringLiteral("butOk"));
    butCancel_->setObjectName(QStringLiteral("butCancel"));

    // Both boxes are capped at the length ServiceLogin defines, so text from typing or setFields
    // is cut to that many characters.
    txtUser_->setMaxLength(ServiceLogin::kMaxLength);
    txtPassword_->setMaxLength(ServiceLogin::kMaxLength);
    txtPassword_->setEchoMode(QLineEdit::Password);
    lblNotice_->setWordWrap(true);
    // The notice starts hidden; setPasswordNotice shows it only while its text is not empty.
    lblNotice_->setVisible(false);
    QPalette notice = lblNotice_->palette();
    notice.setColor(QPalette::WindowText, Qt::darkRed);
    lblNotice_->setPalette(notice);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User Name:"), txtUser_);
    form->addRow(QStringLiteral("Password:"), txtPassword_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(butOk_);
    buttons->addWidget(butCancel_);
    // As the default button, Ok is pressed by Enter in either box.
    butOk_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblNotice_);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(butOk_, &QPushButton::clicked, this, &ServiceLoginDialog::ok);
    connect(butCancel_, &QPushButton::clicked, this, &ServiceLoginDialog::reject);
}

ServiceCredentials ServiceLoginDialog::fields() const {
    return {txtUser_->text(), txtPassword_->text()};
}

void ServiceLoginDialog::setFields(const ServiceCredentials& fields) {
    txtUser_->setText(fields.user);
    txtPassword_->setText(fields.password);
}

void ServiceLoginDialog::applyRead(const SettingsRead& read) {
    setFields({read.userId, read.password});
    // Reads fields() back after setFields so the request credentials match exactly what the boxes
    // hold, including any text cut by setMaxLength.
    login_.setRequestCredentials(fields());
    setPasswordNotice(read.passwordNotice);
}

void ServiceLoginDialog::setPasswordNotice(const QString& notice) {
    lblNotice_->setText(notice);
    lblNotice_->setVisible(!notice.isEmpty());
}

void ServiceLoginDialog::showEvent(QShowEvent* event) {
    // login_.open receives the fields as they stand when the dialog appears, before the base class
    // shows it.
    login_.open(fields());
    QDialog::showEvent(event);
}

void ServiceLoginDialog::ok() {
    // The warning box is modal, so saveRequested is emitted only after the user dismisses it;
    // accept runs in every case, so Ok always closes the dialog.
    const ServiceLogin::OkOutcome outcome = login_.ok(fields());
    if (!outcome.warning.isEmpty()) {
        showMessage(this, outcome.warning, MessageKind::Warning);
    }
    if (outcome.save) {
        emit saveRequested();
    }
    accept();
}

void ServiceLoginDialog::reject() {
    // The fields are restored before the base reject, so the boxes hold the values from
    // login_.cancel; because this override is reject, Esc takes the same path as Cancel.
    setFields(login_.cancel());
    QDialog::reject();
}

} // namespace holdfolio
