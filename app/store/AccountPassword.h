// Setting, replacing and removing the password of an account's database file. With a password
// every page of the file is encrypted; without one it is a plain database file. The file is
// rewritten under a scratch name and renamed into place, so it is always whole with one
// password or the other.
#pragma once

#include "app/store/Database.h"

#include <QString>
#include <optional>

namespace holdfolio {

inline constexpr const char* kMsgWrongPassword = "Could not connect try a different password!";

// Copies the open database into target, a new file, with the engine's export: with key given,
// encrypted by it (empty: a plain file); without, under the connection's own key. target is
// synced to disk; on failure nothing is left of it and StoreError is thrown.
void exportDatabase(Database& db, const QString& target,
                    const std::optional<QString>& key = std::nullopt);

// Opens the account with oldPassword (empty: none) and rewrites it with newPassword (empty:
// removes the password); both are used trimmed. A wrong old password throws
// StoreError(kMsgWrongPassword) and leaves the file untouched. The account must not be open.
void changeAccountPassword(const QString& accountPath, const QString& oldPassword,
                           const QString& newPassword);

} // namespace holdfolio
