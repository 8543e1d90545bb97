// Account passwords in this process: where they come from, the one rule for text typed as a
// password, and keeping them out of core dumps.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace holdfolio {

// Asked for the password of an account whose file does not open without one: returns the text
// given, or nothing when there is none (the user gave up, no terminal, nothing set).
using PasswordSource = std::function<std::optional<QString>(const QString& accountName)>;

// A password as it is used: blanks around it are never part of it.
inline QString passwordAsTyped(const QString& text) {
    return text.trimmed();
}

// Marks the process as not dumpable, so that no core file (nor a debugger of another user)
// can read a password held in memory. Both programs call it first thing in main().
void keepSecretsOutOfCoreDumps();

} // namespace holdfolio
