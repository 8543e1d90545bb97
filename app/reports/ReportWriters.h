// The report as plain text, HTML and comma-separated values, and saving it to a file. Each
// writer walks the model's bands in order; none pages (the page layout does that for print).
#pragma once

#include "app/reports/ReportModel.h"

#include <QTextStream>
#include <functional>
#include <optional>

namespace holdfolio::reports {

enum class ReportFormat { Text, Html, Csv, Pdf };

// "txt", "html", "csv" or "pdf", ignoring case.
std::optional<ReportFormat> reportFormat(QStringView name);

// Fixed-width columns, numbers to the right; texts longer than their column are cut.
void writeText(const Report& report, QTextStream& out);
// A whole page: title, range, one table with the group and summary rows, and the footer.
void writeHtml(const Report& report, QTextStream& out);
// RFC 4180 with "," between fields: the title and range lines when the report has them, the
// headings, then every band as a line (group header as one field, sums under their columns).
void writeCsv(const Report& report, QTextStream& out);

// Saves as text, HTML or CSV (UTF-8). The file appears under `path` only once it is complete;
// an existing file is replaced then. Throws OutputError.
void saveReport(const Report& report, ReportFormat format, const QString& path);

// The cells of a totals line, one per column: each total under its column, its label (if any)
// in the column to its left, and `caption` in the first column when that is free.
std::vector<QString> totalsCells(const Report& report, const std::vector<ReportTotal>& totals,
                                 const QString& caption);
// A group header's text: the group title and the group's value.
QString groupHeading(const Report& report, size_t group);

} // namespace holdfolio::reports
