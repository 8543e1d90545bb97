// Shared pieces of holdfolio-cli's commands: options, output, opening an account, exit codes.
#pragma once

#include "app/store/Database.h"

#include <QStringList>
#include <QTextStream>
#include <memory>

namespace holdfolio::cli {

enum ExitCode { kDone = 0, kRefused = 1, kUsage = 2, kStorage = 3 };

struct Context {
    QString home; // the data folder
    QTextStream& out;
    QTextStream& err;
};

// Opens account `name` under the context's accounts root; the password, where one is set, comes
// from $HOLDFOLIO_PASSWORD or the terminal. Throws StoreError.
std::unique_ptr<Database> openAccount(const Context& ctx, const QString& name);

// Prints a table as CSV: header "ROWID" then the table's columns in schema order, one line a
// row, RFC 4180 quoting, numbers with at most 15 significant digits, NULL as an empty field.
void dumpTable(Database& db, const QString& table, QTextStream& out);

// `rebuild NAME holdings|fifo|ror`: runs that build, then prints the table as dump does.
int runRebuild(const Context& ctx, const QStringList& args);

} // namespace holdfolio::cli
