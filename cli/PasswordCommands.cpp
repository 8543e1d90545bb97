// The commands on an account's password and copies: password, backup, restore and backups.
// Passwords come from the environment or the terminal, never from the command line, where
// every user of the machine could read them.
#include "app/store/AccountPassword.h"
#include "app/store/Accounts.h"
#include "app/store/Backup.h"
#include "cli/Cli.h"
#include "common/Paths.h"

namespace holdfolio::cli {
namespace {

// Resolves NAME under the accounts root without opening the database. A name that maps to no
// folder, or to one that is not an account folder, becomes a Missing StoreError.
QString folderOf(const Context& ctx, const QString& name) {
    const auto folder = accountFolder(accountsRoot(ctx.home), name);
    if (!folder || !isAccountFolder(*folder))
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("No account named %1").arg(name));
    return *folder;
}

// The password in `variable`, else one asked on the terminal as "Password for <label>: ".
QString secret(const char* variable, const QString& label) {
    // An empty variable counts as unset and falls through to the terminal prompt.
    QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty())
        return set;
    const std::optional<QString> typed = askPasswordOnTerminal(label);
    // With no terminal to ask and nothing in the variable, the command stops as a usage error that
    // names the variable.
    if (!typed)
        throw UsageError{QStringLiteral("no password: set $%1 or run on a terminal")
                             .arg(QLatin1StringView(variable))};
    return *typed;
}

// A refusal the user can mend (a wrong password, a file that is no account) exits with 1.
template <typename F> int refusedOnNotADatabase(const Context& ctx, F&& work) {
    try {
        work();
    } catch (const StoreError& e) {
        if (e.kind() != StoreError::Kind::NotADatabase)
            throw;
        ctx.err << e.text() << '\n';
        return kRefused;
    }
    return kDone;
}

} // namespace

// add asks only for the new password, remove only for the old, and change asks for the old one
// first, then the new. An unknown action is refused before any prompt, but after folderOf has
// checked that the account exists.
int runPassword(const Context& ctx, QStringList args) {
    expectPlain(args, 2);
    const QString folder = folderOf(ctx, args.at(0));
    const QString& action = args.at(1);
    QString oldPassword;
    QString newPassword;
    if (action == QStringLiteral("add")) {
        newPassword = secret("HOLDFOLIO_NEW_PASSWORD", args.at(0) + QStringLiteral(" (new)"));
    } else if (action == QStringLiteral("change")) {
        oldPassword = secret("HOLDFOLIO_PASSWORD", args.at(0));
        newPassword = secret("HOLDFOLIO_NEW_PASSWORD", args.at(0) + QStringLiteral(" (new)"));
    } else if (action == QStringLiteral("remove")) {
        oldPassword = secret("HOLDFOLIO_PASSWORD", args.at(0));
    } else {
        throw UsageError{QStringLiteral("add, change or remove, not ") + action};
    }
    // The check applies to what passwordAsTyped makes of the new password, so text that comes out
    // empty after that is refused too.
    if (action != QStringLiteral("remove") && passwordAsTyped(newPassword).isEmpty())
        throw UsageError{QStringLiteral("the new password is empty; use remove")};
    const int code = refusedOnNotADatabase(
        ctx, [&] { changeAccountPassword(folder, oldPassword, newPassword); });
    // Both strings are overwritten with NULs once the change has returned, whether it succeeded or
    // was refused.
    oldPassword.fill(u'\0');
    newPassword.fill(u'\0');
    return code;
}

// Read access, so opening for a backup converts nothing and takes no automatic backup.
int runBackup(const Context& ctx, QStringList args) {
    expectPlain(args, 2);
    auto db = openAccount(ctx, args.at(0), Access::Read);
    backupAccount(*db, args.at(1));
    return kDone;
}

// --yes is taken first so it may stand anywhere. The argument count is checked before the missing
// confirmation is reported.
int runRestore(const Context& ctx, QStringList args) {
    const bool yes = takeFlag(args, QStringLiteral("--yes"));
    expectPlain(args, 2);
    if (!yes)
        throw UsageError{QStringLiteral("restore replaces the account's file; confirm with --yes")};
    const QString folder = folderOf(ctx, args.at(0));
    // Used by restoreAccount for the password it needs. $HOLDFOLIO_PASSWORD comes first, then a
    // terminal prompt labelled with the file name that restoreAccount passes in.
    const PasswordSource password = [](const QString& fileName) -> std::optional<QString> {
        const QString set = qEnvironmentVariable("HOLDFOLIO_PASSWORD");
        if (!set.isEmpty())
            return set;
        return askPasswordOnTerminal(fileName);
    };
    return refusedOnNotADatabase(ctx, [&] { restoreAccount(folder, args.at(1), password); });
}

// Prints the files in the order automaticBackups returns them, one per line.
int runBackups(const Context& ctx, QStringList args) {
    expectPlain(args, 1);
    for (const QString& file : automaticBackups(folderOf(ctx, args.at(0))))
        ctx.out << file << '\n';
    return kDone;
}

} // namespace holdfolio::cli
