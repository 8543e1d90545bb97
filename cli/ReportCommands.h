// holdfolio-cli's report, export and chart commands.
#pragma once

#include "cli/Cli.h"

namespace holdfolio::cli {

// `report NAME KEY [--from D] [--to D] [--security S]... --format txt|html|csv|pdf [-o FILE]`.
// KEY is a report key of the catalogue (any case; "ror" for the rate-of-return report). Dates
// give the date grouping, securities the grouping by security (dates then default to 1900-01-01
// and today). Without -o the report goes to standard output (not PDF). PDF needs a
// QGuiApplication to paint with.
int runReportCommand(const Context& ctx, QStringList args);

// True for a command line (after the program name and --home) that paints a report, `report …
// --format pdf`: main() then starts a QGuiApplication (the "offscreen" platform serves where
// there is no display) instead of a QCoreApplication.
bool reportNeedsGui(const QStringList& args);

// `export NAME (--xlsx FILE | --database FILE) [--from D] [--to D]`: the transactions of the
// range (by default every one) as a spreadsheet or a new database file; prints the count.
int runExportCommand(const Context& ctx, QStringList args);

// `chart NAME KIND -o FILE.png` (or --output): the allocation chart KIND (0 to 8, or its name)
// of the account, with its holdings rebuilt, drawn to a PNG picture. Needs a QApplication.
int runChartCommand(const Context& ctx, QStringList args);
QString chartDetails();
// True for a `chart` command line: main() then starts a QApplication, as charts are widgets.
bool chartNeedsWidgets(const QStringList& args);

} // namespace holdfolio::cli
