/*
 * Turns a format name into a ReportFormat, builds the totals cells and group headings that the
 * writers share, and saves a report in one of the text formats. saveReport writes through
 * QSaveFile, which collects the output in a temporary file and puts it under `path` only when
 * commit succeeds, so any failure leaves an existing file untouched. PDF is refused here before
 * anything is written.
 */
#include "app/reports/ReportWriters.h"

#include "app/reports/OutputError.h"

#include <QSaveFile>

namespace holdfolio::reports {

std::optional<ReportFormat> reportFormat(QStringView name) {
    if (name.compare(u"txt", Qt::CaseInsensitive) == 0)
        return ReportFormat::Text;
    if (name.compare(u"html", Qt::CaseInsensitive) == 0)
        return ReportFormat::Html;
    if (name.compare(u"csv", Qt::CaseInsensitive) == 0)
        return ReportFormat::Csv;
    if (name.compare(u"pdf", Qt::CaseInsensitive) == 0)
        return ReportFormat::Pdf;
    return std::nullopt;
}

std::vector<QString> totalsCells(const Report& report, const std::vector<ReportTotal>& totals,
                                 const QString& caption) {
    // Example with four columns, a total under column 2 labelled "Sum" and an unlabelled total
    // under column 3: the first pass fills cells 2 and 3, the second puts "Sum" in cell 1 because
    // no total uses it, and cell 0 gets the caption.
    std::vector<QString> cells(report.columns.size());
    std::vector<bool> used(report.columns.size(), false);
    for (const ReportTotal& t : totals)
        if (t.column >= 0 && size_t(t.column) < cells.size()) {
            cells[size_t(t.column)] = Report::shownTotal(t);
            used[size_t(t.column)] = true;
        }
    // Labels go in only after every total is placed, so a label never overwrites a total in the
    // column to its left.
    for (const ReportTotal& t : totals)
        if (!t.label.isEmpty() && t.column > 0 && !used[size_t(t.column) - 1])
            cells[size_t(t.column) - 1] = t.label;
    if (!cells.empty() && !used[0] && cells[0].isEmpty())
        cells[0] = caption;
    return cells;
}

QString groupHeading(const Report& report, size_t group) {
    return report.groupTitle + QStringLiteral(": ") + report.groups[group].key;
}

void saveReport(const Report& report, ReportFormat format, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OutputError(path, file.errorString());
    {
        QTextStream out(&file);
        switch (format) {
        case ReportFormat::Text:
            writeText(report, out);
            break;
        case ReportFormat::Html:
            writeHtml(report, out);
            break;
        case ReportFormat::Csv:
            writeCsv(report, out);
            break;
        case ReportFormat::Pdf:
            // cancelWriting throws away the temporary file; the target is never touched.
            file.cancelWriting();
            throw OutputError(path, QStringLiteral("PDF is written by the print module"));
        }
        out.flush();
        // After cancelWriting, commit returns false, so a failed stream ends in the OutputError
        // thrown below.
        if (out.status() != QTextStream::Ok)
            file.cancelWriting();
    }
    if (!file.commit())
        throw OutputError(path, file.errorString());
}

} // namespace holdfolio::reports
