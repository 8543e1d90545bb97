/*
 * Applies the password dialogs' rules and then leaves the file change to changeAccountPassword,
 * turning its errors into the warnings the dialogs show.
 */
#include "app/session/PasswordForms.h"

#include "app/store/AccountPassword.h"

namespace holdfolio {

QString addPasswordOk(const QString& accountPath, const QString& newText,
                      const QString& confirmText) {
    if (newText != confirmText)
        return QLatin1StringView(kMsgPasswordsDoNotMatch);
    // An empty old password is passed, because this dialog adds a password to an account that has
    // none.
    changeAccountPassword(accountPath, {}, newText);
    return {};
}

QString changePasswordOk(const QString& accountPath, const QString& oldText, const QString& newText,
                         bool reset) {
    try {
        // Reset passes an empty new password, which removes the password.
        changeAccountPassword(accountPath, oldText, reset ? QString() : newText);
    } catch (const StoreError& e) {
        // Only a NotADatabase error becomes the wrong-password warning; any other store error
        // propagates.
        if (e.kind() != StoreError::Kind::NotADatabase)
            throw;
        return QLatin1StringView(kMsgWrongPassword);
    }
    return {};
}

} // namespace holdfolio
