// The HTML writer: one page with the report as a single table.
#include "app/reports/ReportWriters.h"

namespace holdfolio::reports {
namespace {

// Qt's toHtmlEscaped replaces <, >, & and " with entities, so cell text cannot open tags or break
// out of an attribute.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// Number columns get class "n", which the page's stylesheet right-aligns. The cls argument picks
// the row style: "detail", "total" or "summary". Cells are matched to report.columns by position.
void row(QTextStream& out, const Report& report, const std::vector<QString>& cells,
         const char* cls) {
    out << "<tr class=\"" << cls << "\">";
    for (size_t c = 0; c < cells.size(); ++c)
        out << (report.columns[c].kind == CellKind::Number ? "<td class=\"n\">" : "<td>")
            << esc(cells[c]) << "</td>";
    out << "</tr>\n";
}

} // namespace

void writeHtml(const Report& report, QTextStream& out) {
    // The page title falls back to the report key when the report has no title. The visible h1 is
    // written only for a real title.
    const QString title = report.title.isEmpty() ? report.key : report.title;
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << esc(title)
        << "</title>\n<style>body{font-family:sans-serif;font-size:10pt}"
           "table{border-collapse:collapse}th,td{padding:1px 6px;white-space:nowrap}"
           "th{border-bottom:1px solid #000;text-align:left}td.n{text-align:right}"
           "tr.group td{font-weight:bold;padding-top:8px}tr.total td{border-top:1px solid #888;"
           "font-weight:bold}tr.summary td{border-top:2px solid #000;font-weight:bold}"
           ".footer{margin-top:16px;font-size:8pt}</style></head><body>\n";
    if (!report.title.isEmpty())
        out << "<h1>" << esc(report.title) << "</h1>\n";
    if (!report.range.isEmpty())
        out << "<p>" << esc(report.range) << "</p>\n";
    out << "<table>\n<thead><tr>";
    for (const ReportColumn& c : report.columns)
        out << "<th>" << esc(c.title) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    // Sized once to the column count and overwritten for each detail row.
    std::vector<QString> cells(report.columns.size());
    using K = ReportBand::Kind;
    for (const ReportBand& band : report.bands()) {
        switch (band.kind) {
        case K::GroupHeader:
            // A group header is one cell spanning every column, holding the groupHeading text.
            out << "<tr class=\"group\"><td colspan=\"" << report.columns.size() << "\">"
                << esc(groupHeading(report, band.index)) << "</td></tr>\n";
            break;
        case K::Detail:
            for (size_t c = 0; c < cells.size(); ++c)
                cells[c] = report.shown(band.index, c);
            row(out, report, cells, "detail");
            break;
        case K::GroupFooter:
            row(out, report,
                totalsCells(report, report.groups[band.index].totals,
                            QString::fromLatin1(kGroupTotalsCaption)),
                "total");
            break;
        case K::SummaryTotals:
            row(out, report,
                totalsCells(report, report.summaryTotals, QString::fromLatin1(kSummaryCaption)),
                "summary");
            break;
        case K::SummaryFigure: {
            const ReportFigure& f = report.figures[band.index];
            // The label spans every column but the last, and the value takes the last. The max
            // with 2 keeps the colspan at least 1: with 5 columns the label spans 4; with 0 or 1
            // column it spans 1.
            out << "<tr class=\"figure\"><td colspan=\""
                << std::max<size_t>(report.columns.size(), 2) - 1 << "\">" << esc(f.label)
                << "</td><td class=\"n\">" << esc(Report::shownFigure(f)) << "</td></tr>\n";
            break;
        }
        }
    }
    // The footer follows the table: the account line and the printed time, separated by a
    // non-breaking space. The advice notice follows only when report.notice is set.
    out << "</tbody></table>\n<div class=\"footer\"><p>" << esc(report.accountLine()) << " &nbsp; "
        << esc(report.printedLine()) << "</p>\n";
    if (report.notice)
        out << "<p>" << esc(QString::fromLatin1(kReportNotice)) << "</p>\n";
    out << "</div></body></html>\n";
}

} // namespace holdfolio::reports
