// Shared pieces of holdfolio-cli: the table of commands (which also makes the usage text),
// options, opening an account, CSV output and exit codes.
#pragma once

#include "app/store/Database.h"

#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>
#include <span>

namespace holdfolio::cli {

enum ExitCode { kDone = 0, kRefused = 1, kUsage = 2, kStorage = 3 };

struct Context {
    QString home; // the data folder
    QTextStream& out;
    QTextStream& err;
};

// A command line that does not fit its command; text says why.
struct UsageError {
    QString text;
};

struct Command {
    const char* name;
    const char* synopsis; // the arguments after the name
    const char* summary;  // one line for the usage text
    int (*run)(const Context& ctx, QStringList args);
    QString (*details)() = nullptr; // more for "help COMMAND": option values and the like
};

// Every command, in the order the usage text lists them.
std::span<const Command> commands();
const Command* findCommand(QStringView name);
// The usage of every command, or of one with its details.
QString usageText();
QString commandUsage(const Command& command, bool withDetails);

// Takes "--name VALUE" out of args; nothing when absent.
std::optional<QString> takeOption(QStringList& args, const QString& name);
bool takeFlag(QStringList& args, const QString& name);
// args must now be `count` plain arguments.
void expectPlain(const QStringList& args, int count);

enum class Access {
    Write,   // read-write; a file of the earlier layout is converted
    Read,    // reads only: read-only when the file or folder cannot be written
    Inspect, // as Read, but neither checked at open nor converted: the file as it is
};

// Opens account `name` under the context's accounts root; the password, where one is set, comes
// from $HOLDFOLIO_PASSWORD or the terminal. With Write access the account's automatic backup is
// taken as the window takes it at an opening. Throws StoreError.
std::unique_ptr<Database> openAccount(const Context& ctx, const QString& name,
                                      Access access = Access::Write);

// Prints a table as CSV: header "ROWID" then the table's columns in schema order, one line a
// row, RFC 4180 quoting, numbers with at most 15 significant digits, NULL as an empty field.
// Stops early once the output fails. With a ROWID, that row alone.
void dumpTable(Database& db, const QString& table, QTextStream& out,
               std::optional<qint64> rowid = std::nullopt);

// Asks for an account's password on the terminal without echo; nothing when standard input is
// no terminal or nothing could be read. The terminal is restored on every way out, Ctrl-C and
// kill included.
std::optional<QString> askPasswordOnTerminal(const QString& accountName);

// The commands.
int runAccounts(const Context& ctx, QStringList args);
int runCreate(const Context& ctx, QStringList args);
int runInfo(const Context& ctx, QStringList args);
int runDelete(const Context& ctx, QStringList args);
int runDump(const Context& ctx, QStringList args);
int runRebuild(const Context& ctx, QStringList args);
int runCheck(const Context& ctx, QStringList args);
int runCard(const Context& ctx, QStringList args);
int runFirm(const Context& ctx, QStringList args);
int runHelp(const Context& ctx, QStringList args);
int runPassword(const Context& ctx, QStringList args);
int runBackup(const Context& ctx, QStringList args);
int runRestore(const Context& ctx, QStringList args);
int runBackups(const Context& ctx, QStringList args);
int runQuotes(const Context& ctx, QStringList args);
QString quotesDetails();
QString createDetails();

} // namespace holdfolio::cli
