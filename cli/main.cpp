// holdfolio-cli: the account core for scripts. See the usage text below for the commands.
#include "app/store/Accounts.h"
#include "cli/Cli.h"
#include "common/FormatFloat.h"
#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

using namespace holdfolio;
using namespace holdfolio::cli;

namespace {

const char* kUsageText =
    "usage: holdfolio-cli [--home DIR] COMMAND ...\n"
    "  accounts                               account names, one a line\n"
    "  create NAME [--type T] [--method M] [--cash AMOUNT]\n"
    "  info NAME                              type, method, cash balance, value, version\n"
    "  delete NAME --yes\n"
    "  dump NAME TABLE                        a table as CSV\n"
    "  rebuild NAME holdings|fifo|ror         runs that build, then prints the table\n";

struct UsageError {
    QString text;
};

// Takes "--name VALUE" out of args; nothing when absent.
std::optional<QString> takeOption(QStringList& args, const QString& name) {
    const int i = args.indexOf(name);
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= args.size())
        throw UsageError{name + QStringLiteral(" needs a value")};
    QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
}

bool takeFlag(QStringList& args, const QString& name) {
    return args.removeAll(name) > 0;
}

void expectPlain(const QStringList& args, int count) {
    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("--")))
            throw UsageError{QStringLiteral("unknown option ") + a};
    if (args.size() != count)
        throw UsageError{QStringLiteral("wrong number of arguments")};
}

// The stored form of a choice typed loosely ("fifo", "IRA"): compared trimmed, ignoring case.
std::optional<QString> pickChoice(const QStringList& choices, const QString& typed) {
    for (const QString& c : choices)
        if (c.trimmed().compare(typed.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

int cmdAccounts(const Context& ctx, QStringList args) {
    expectPlain(args, 0);
    for (const QString& name : listAccounts(accountsRoot(ctx.home)))
        ctx.out << name << '\n';
    return kDone;
}

int cmdCreate(const Context& ctx, QStringList args) {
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
        auto amount = parseShownAmount(*c);
        if (!amount)
            throw UsageError{QStringLiteral("not an amount: ") + *c};
        acct.startingBalance = roundHalfAway(*amount, 2);
    }
    expectPlain(args, 1);
    acct.name = args.at(0);
    try {
        createAccount(accountsRoot(ctx.home), acct);
    } catch (const StoreError& e) {
        ctx.err << e.text() << '\n';
        return kRefused;
    }
    return kDone;
}

int cmdInfo(const Context& ctx, QStringList args) {
    expectPlain(args, 1);
    auto db = openAccount(ctx, args.at(0));
    const AccountFacts f = readAccountFacts(*db);
    ctx.out << "Type: " << f.type << '\n'
            << "Method: " << f.method << '\n'
            << "Cash Balance: " << formatFloat(u"0.00", f.cashBalance) << '\n'
            << "Current Value: " << formatFloat(u"0.00", f.currentValue) << '\n'
            << "Version: " << f.version << '\n';
    return kDone;
}

int cmdDelete(const Context& ctx, QStringList args) {
    const bool yes = takeFlag(args, QStringLiteral("--yes"));
    expectPlain(args, 1);
    if (!yes)
        throw UsageError{QStringLiteral("delete removes the account's files; confirm with --yes")};
    // Opening first proves no other program holds the account: its file is never pulled
    // from under a running window.
    auto db = openAccount(ctx, args.at(0));
    const QString folder = QFileInfo(db->path()).absolutePath();
    db.reset();
    deleteAccount(folder, ctx.home);
    return kDone;
}

int cmdDump(const Context& ctx, QStringList args) {
    expectPlain(args, 2);
    auto db = openAccount(ctx, args.at(0));
    dumpTable(*db, args.at(1), ctx.out);
    return kDone;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    int code = kDone;
    try {
        QString home = dataFolder();
        if (auto h = takeOption(args, QStringLiteral("--home")))
            home = QDir::cleanPath(QDir(*h).absolutePath());
        if (args.isEmpty())
            throw UsageError{};
        const QString command = args.takeFirst();
        Context ctx{home, out, err};
        if (command == u"accounts")
            code = cmdAccounts(ctx, args);
        else if (command == u"create")
            code = cmdCreate(ctx, args);
        else if (command == u"info")
            code = cmdInfo(ctx, args);
        else if (command == u"delete")
            code = cmdDelete(ctx, args);
        else if (command == u"dump")
            code = cmdDump(ctx, args);
        else if (command == u"rebuild")
            code = runRebuild(ctx, args);
        else
            throw UsageError{QStringLiteral("unknown command ") + command};
    } catch (const UsageError& e) {
        if (!e.text.isEmpty())
            err << "holdfolio-cli: " << e.text << '\n';
        err << kUsageText;
        code = kUsage;
    } catch (const StoreError& e) {
        err << e.text() << '\n';
        code = kStorage;
    }
    out.flush();
    err.flush();
    return code;
}
