// The Service Login dialog: user name and password for the quote service.
//
// It remembers the fields when it opens. "Ok" with both fields filled emits saveRequested (the
// main window runs Settings::writeRegistrySet, which takes fields() as the login, and passes
// Settings::passwordNotice() back through setPasswordNotice); with a field empty it warns
// "Incomplete Information!" and saves nothing. Either way the fields become the request's
// credentials and the dialog closes. "Cancel" (and Esc) puts the remembered values back.
#pragma once

#include "app/settings/ServiceLogin.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace holdfolio {

struct SettingsRead;

class ServiceLoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServiceLoginDialog(QWidget* parent = nullptr);

    ServiceCredentials fields() const;
    void setFields(const ServiceCredentials& fields);
    // A settings read fills the fields (and the copies the quote request uses, as at start-up)
    // and says whether the password is remembered.
    void applyRead(const SettingsRead& read);
    // Shown under the fields while not empty: the password will not be remembered.
    void setPasswordNotice(const QString& notice);
    // The user name and password the quote request sends.
    const ServiceCredentials& requestCredentials() const { return login_.requestCredentials(); }

    void reject() override;

signals:
    void saveRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ok();

    ServiceLogin login_;
    QLineEdit* txtUser_;
    QLineEdit* txtPassword_;
    QLabel* lblNotice_;
    QPushButton* butOk_;
    QPushButton* butCancel_;
};

} // namespace holdfolio
