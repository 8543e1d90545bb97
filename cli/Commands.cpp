// The table of commands: dispatch, the usage text and "help" are all made from it.
#include "cli/Cli.h"
#include "cli/RecordCommands.h"
#include "cli/ReportCommands.h"
#include "cli/VersionCommand.h"

namespace holdfolio::cli {
namespace {

// Dispatch, the usage text and "help" all read this one array, so its order is the listing order.
// Entries given no fifth field keep the nullptr default for details, and "help NAME" then prints
// no extra text for them.
const Command kCommands[] = {
    {"accounts", "", "account names, one a line", runAccounts},
    {"create", "NAME [--type T] [--method M] [--cash AMOUNT]", "creates an account", runCreate,
     createDetails},
    {"info", "NAME", "Type, Method, Cash Balance, Current Value, Version", runInfo},
    {"delete", "NAME --yes", "removes the account's files and folder", runDelete},
    {"dump", "NAME TABLE", "a table as CSV: ROWID, then its columns", runDump},
    {"rebuild", "NAME holdings|fifo|ror", "runs that build, then prints the table as dump does",
     runRebuild},
    {"record",
     "NAME KIND [--security S] [--date YYYY-MM-DD] [--shares T] [--price T] [--commission T] "
     "[--other T] [--discount T] [--amount T] [--ratio A/B] [--side L|S] [--firm F] [--memo M] "
     "[--tax T] [--symbol SYM] [--type XTYPE] [--firm-only]",
     "records a transaction as the entry form would; prints the stored row", runRecord,
     recordDetails},
    {"edit", "NAME ROWID [the record options]",
     "a correction, with the average-cost restatement after it", runEdit, recordDetails},
    {"remove", "NAME ROWID --yes", "deletes a transaction and restates later sales", runRemove},
    {"import", "NAME FILE.csv", "every row recorded as an entry would be; all or nothing",
     runImport, importDetails},
    {"card",
     "NAME list | add SECURITY [--symbol S] [--type T] [--industry I] [--exchange E] "
     "[--phone P] | edit SECURITY [--name NEW] [the add options] | delete SECURITY --yes",
     "security cards: list as CSV, add, edit (a new name renames the security), delete", runCard},
    {"firm",
     "NAME list | rename OLD NEW | edit FIRM [--account A] [--phone P] [--contact C] "
     "[--notes N]",
     "brokerage firms: list as CSV, rename (onto an existing firm: merges), edit", runFirm},
    {"check", "NAME", "full integrity check of the account file", runCheck},
    {"report", "NAME KEY [--from D] [--to D] [--security S]... --format txt|html|csv|pdf [-o FILE]",
     "a report of the catalogue, to standard output or a file", runReportCommand},
    {"export", "NAME (--xlsx FILE | --database FILE) [--from D] [--to D]",
     "transactions to a spreadsheet or a new database file", runExportCommand},
    {"password", "NAME add|change|remove",
     "sets, changes or removes the password ($HOLDFOLIO_PASSWORD, $HOLDFOLIO_NEW_PASSWORD)",
     runPassword},
    {"backup", "NAME FILE", "a copy of the account's file", runBackup},
    {"restore", "NAME FILE --yes",
     "puts an account file in place; the current one kept as holdfolio.mdb.before-restore",
     runRestore},
    {"backups", "NAME", "the automatic backups, newest first", runBackups},
    {"quotes", "NAME [--hot] [--source classic|stooq|alphavantage]",
     "refreshes the prices of a watch list from a quote source and prints the list", runQuotes,
     quotesDetails},
    {"chart", "NAME KIND -o FILE.png", "an allocation chart drawn to a picture", runChartCommand,
     chartDetails},
    {"version", "[--check]", "the program's version and, with --check, the newest release",
     runVersionCommand},
    {"help", "[COMMAND]", "this text, or one command's", runHelp},
};

// The column where every summary starts in the usage text. An invocation is padded to it when it
// leaves at least two spaces before it. Otherwise the summary moves to the next line, indented by
// this many spaces.
constexpr qsizetype kSummaryColumn = 42;

// The name alone when the synopsis is empty, so "accounts" gets no trailing space; otherwise the
// name, one space, then the synopsis.
QString invocation(const Command& c) {
    QString text = QLatin1StringView(c.name);
    if (*c.synopsis)
        text += u' ' + QLatin1StringView(c.synopsis);
    return text;
}

} // namespace

// A view over the static array, valid for the whole run.
std::span<const Command> commands() {
    return kCommands;
}

// A linear search with an exact, case-sensitive match on the name. It returns null for an unknown
// name and leaves the message to the caller, as runHelp does.
const Command* findCommand(QStringView name) {
    for (const Command& c : kCommands)
        if (name == QLatin1StringView(c.name))
            return &c;
    return nullptr;
}

// The fixed header, then one line per command from the table, then the note on DIR, passwords and
// exit codes.
QString usageText() {
    QString text = QStringLiteral("usage: holdfolio-cli [--home DIR] COMMAND ...\n"
                                  "       holdfolio-cli --help | --version\n\n");
    for (const Command& c : kCommands) {
        QString line = QStringLiteral("  ") + invocation(c);
        // Worked case: "  info NAME" is 11 characters and is padded to 42. A 41-character line
        // would leave only one space, so 41 + 2 > 42 sends its summary to a new line of 42 spaces.
        if (line.size() + 2 > kSummaryColumn)
            line += u'\n' + QString(kSummaryColumn, u' ');
        else
            line = line.leftJustified(kSummaryColumn);
        text += line + QLatin1StringView(c.summary) + u'\n';
    }
    text += QStringLiteral(
        "\nDIR is the data folder; it overrides $HOLDFOLIO_HOME. A password comes from\n"
        "$HOLDFOLIO_PASSWORD or the terminal. Exit codes: 0 done, 1 refused, 2 usage,\n"
        "3 storage error.\n");
    return text;
}

// Without details this is the single usage line. With details it adds the indented summary and,
// when the command has one, the text from its details function.
QString commandUsage(const Command& command, bool withDetails) {
    QString text =
        QStringLiteral("usage: holdfolio-cli [--home DIR] ") + invocation(command) + u'\n';
    if (withDetails) {
        text += QStringLiteral("  ") + QLatin1StringView(command.summary) + u'\n';
        if (command.details)
            text += command.details();
    }
    return text;
}

// With no argument it prints the whole usage text; with one, that command's usage and details.
// expectPlain is left to refuse any other count.
int runHelp(const Context& ctx, QStringList args) {
    if (args.isEmpty()) {
        ctx.out << usageText();
        return kDone;
    }
    expectPlain(args, 1);
    const Command* command = findCommand(args.at(0));
    // Unknown command names go back as a usage error that quotes the name as typed.
    if (!command)
        throw UsageError{QStringLiteral("unknown command ") + args.at(0)};
    ctx.out << commandUsage(*command, true);
    return kDone;
}

} // namespace holdfolio::cli
