// The statement a report runs: its base statement under "All Dates:", or one composed from its
// table, date column and category list for the date groupings. Every date, security and
// category is a bound parameter, so no name can change the statement's meaning.
#pragma once

#include "app/reports/ReportCatalogue.h"
#include "app/store/Database.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace holdfolio::reports {

struct ReportRequest {
    QString key;
    Grouping grouping = Grouping::AllDates;
    QDate start, stop;
    QStringList securities; // the checked securities of grouping 2
};

struct ComposedStatement {
    QString sql;
    QVariantList parameters;
};

// A date range as bound values: rows whose stored date (date text, any time of day) falls on or
// after the start day and on or before the stop day, the whole stop day included.
struct DateBounds {
    QString from;   // bind as: column >= from
    QString before; // bind as: column < before
};
DateBounds dateBounds(const QDate& start, const QDate& stop);

// The grouping a request gets: reports that allow no grouping always run under "All Dates:".
Grouping effectiveGrouping(const ReportDefinition& report, Grouping asked);

ComposedStatement composeStatement(const ReportDefinition& report, const ReportRequest& request);

// Why a request cannot run, as the user reads it; nothing when it can.
inline constexpr const char* kMsgUnknownReport = "There is no report named %1.";
inline constexpr const char* kMsgStartAfterStop =
    "The start date is after the stop date. Choose a start date on or before the stop date.";
inline constexpr const char* kMsgNoSecurityChecked = "Check at least one security to report on.";
inline constexpr const char* kMsgNothingToReport = "There is nothing to report for this selection.";
std::optional<QString> requestProblem(const ReportRequest& request);

// The header's range text for a date grouping: start + "  To  " + stop.
QString rangeText(const QDate& start, const QDate& stop);

// The security pick list of grouping 2, in the order the database returns it.
QStringList pickListSecurities(Database& db);

} // namespace holdfolio::reports
