// The commands on account folders: accounts, create, info, delete, dump and check.
#include "app/store/Accounts.h"
#include "app/store/Integrity.h"
#include "cli/Cli.h"
#include "common/FormatFloat.h"
#include "common/Paths.h"

#include <QDir>

namespace holdfolio::cli {
namespace {

// The stored form of a choice typed loosely ("fifo", "IRA"): compared trimmed, ignoring case.
std::optional<QString> pickChoice(const QStringList& choices, const QString& typed) {
    // The first match in list order wins, and the stored string comes back untrimmed. If the list
    // holds "FIFO ", typing " fifo" returns "FIFO ", trailing blank and all.
    for (const QString& c : choices)
        if (c.trimmed().compare(typed.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

// Each choice is trimmed for the help text and joined in list order, so stored trailing blanks
// never show.
QString choiceList(const QStringList& choices) {
    QStringList shown;
    for (const QString& c : choices)
        shown << c.trimmed();
    return shown.join(QStringLiteral(", "));
}

// Every cash amount these commands print goes through this one "0.00" pattern.
QString money(double value) {
    return formatFloat(u"0.00", value);
}

} // namespace

// The defaults shown come from a default-built NewAccount, so the help text follows whatever that
// struct starts with.
QString createDetails() {
    const NewAccount defaults;
    return QStringLiteral("  --type    %1 (default %2)\n"
                          "  --method  %3 (default %4)\n"
                          "  --cash    the starting cash balance, such as 1000 or 1,000.50\n")
        .arg(choiceList(accountTypes()), defaults.type.trimmed(), choiceList(accountMethods()),
             defaults.method.trimmed());
}

// No arguments are accepted; names print one per line in the order listAccounts returns them.
int runAccounts(const Context& ctx, QStringList args) {
    expectPlain(args, 0);
    for (const QString& name : listAccounts(accountsRoot(ctx.home)))
        ctx.out << name << '\n';
    return kDone;
}

// Options are taken out of args before the count is checked, so they may appear anywhere after the
// command. A bad --type, --method or --cash throws UsageError before any folder is made, and any
// leftover "--" word makes expectPlain throw.
int runCreate(const Context& ctx, QStringList args) {
    NewAccount acct;
    if (auto t = takeOption(args, QStringLiteral("--type"))) {
        auto picked = pickChoice(accountTypes(), *t);
        if (!picked)
            throw UsageError{QStringLiteral("unknown account type ") + *t};
        acct.type = *picked;
    }
    if (auto m = takeOption(args, QStringLiteral("--method"))) {
        auto picked = pickChoice(accountMethods(), *m);
        if (!picked)
            throw UsageError{QStringLiteral("unknown accounting method ") + *m};
        acct.method = *picked;
    }
    if (auto c = takeOption(args, QStringLiteral("--cash"))) {
        QString reason;
        // On failure parseStartingBalance fills reason, and that text becomes the usage message.
        const std::optional<double> amount = parseStartingBalance(*c, &reason);
        if (!amount)
            throw UsageError{reason};
        acct.startingBalance = *amount;
    }
    // Once the options are removed, exactly one plain argument must remain: the new account's
    // name.
    expectPlain(args, 1);
    acct.name = args.at(0);
    QString folder;
    // A StoreError from creation is written to the error stream and becomes kRefused instead of
    // propagating out of the command.
    try {
        folder = createAccount(accountsRoot(ctx.home), acct);
    } catch (const StoreError& e) {
        ctx.err << e.text() << '\n';
        return kRefused;
    }
    // Type and method print trimmed, though acct keeps the stored form picked above.
    ctx.out << "Created account " << acct.name << " (" << acct.type.trimmed() << ", "
            << acct.method.trimmed() << ", cash balance " << money(acct.startingBalance) << ") in "
            << QDir::toNativeSeparators(folder) << '\n';
    return kDone;
}

int runInfo(const Context& ctx, QStringList args) {
    expectPlain(args, 1);
    auto db = openAccount(ctx, args.at(0), Access::Read);
    const AccountFacts f = readAccountFacts(*db);
    // Stored choices may end in a blank ("IRA ", "FIFO "); a printed line never does.
    ctx.out << "Type: " << f.type.trimmed() << '\n'
            << "Method: " << f.method.trimmed() << '\n'
            << "Cash Balance: " << money(f.cashBalance) << '\n'
            << "Current Value: " << money(f.currentValue) << '\n'
            << "Version: " << f.version.trimmed() << '\n';
    return kDone;
}

// The flag is removed before the count, so --yes may come before or after the name. Without it,
// nothing is looked up or opened.
int runDelete(const Context& ctx, QStringList args) {
    const bool yes = takeFlag(args, QStringLiteral("--yes"));
    expectPlain(args, 1);
    if (!yes)
        throw UsageError{QStringLiteral("delete removes the account's files; confirm with --yes")};
    const auto folder = accountFolder(accountsRoot(ctx.home), args.at(0));
    // A missing folder and a folder that is not an account both give the same Missing error.
    if (!folder || !isAccountFolder(*folder))
        throw StoreError(StoreError::Kind::Missing,
                         QStringLiteral("No account named %1").arg(args.at(0)));
    // Refused while another program has the account open; its file is never pulled from
    // under a running window.
    deleteAccount(*folder, ctx.home);
    return kDone;
}

// Two plain arguments are required: the account name, then the table name handed to dumpTable.
int runDump(const Context& ctx, QStringList args) {
    expectPlain(args, 2);
    auto db = openAccount(ctx, args.at(0), Access::Read);
    dumpTable(*db, args.at(1), ctx.out);
    return kDone;
}

// Inspect access, per openAccount, opens read-only, skips the file check and skips conversion, so
// a damaged file can still be examined.
int runCheck(const Context& ctx, QStringList args) {
    expectPlain(args, 1);
    auto db = openAccount(ctx, args.at(0), Access::Inspect);
    QStringList problems;
    // A StoreError raised while checking becomes one problem line, so it is printed and still ends
    // in kStorage.
    try {
        problems = integrityProblems(*db);
    } catch (const StoreError& e) {
        problems << e.text();
    }
    if (problems.isEmpty()) {
        ctx.out << "ok\n";
        return kDone;
    }
    for (const QString& p : problems)
        ctx.out << p << '\n';
    // Every problem goes to standard output above; the damaged-file message names only the first.
    ctx.err << damagedFileMessage(QDir::toNativeSeparators(db->path()), problems.first()) << '\n';
    return kStorage;
}

} // namespace holdfolio::cli
