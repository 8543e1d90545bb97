// The rules of the password dialogs: the add dialog's length and confirm rule, the change
// dialog's Reset, and the warnings they show. The file work is the store's.
#pragma once

#include <QString>

namespace holdfolio {

inline constexpr const char* kMsgPasswordsDoNotMatch = "Passwords do not match!";
// The add dialog's fields take at most this many characters; the change dialog sets no limit.
inline constexpr int kAddPasswordMaxLength = 14;

// OK of "New Password" on a closed account: the warning to show, empty when the password was
// set. The texts are compared as typed, before blanks around them are dropped.
QString addPasswordOk(const QString& accountPath, const QString& newText,
                      const QString& confirmText);

// OK of "Change Password" on a closed account: the warning to show (the dialog stays open),
// empty when done. Reset, or an empty new password, removes the password.
QString changePasswordOk(const QString& accountPath, const QString& oldText, const QString& newText,
                         bool reset);

} // namespace holdfolio
