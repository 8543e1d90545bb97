// The commands that write transactions: record, edit, remove and import.
#pragma once

#include "cli/Cli.h"

namespace holdfolio::cli {

int runRecord(const Context& ctx, QStringList args);
int runEdit(const Context& ctx, QStringList args);
int runRemove(const Context& ctx, QStringList args);
int runImport(const Context& ctx, QStringList args);
QString recordDetails();
QString importDetails();

} // namespace holdfolio::cli
