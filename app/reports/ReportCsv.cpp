// The comma-separated writer: one line a band, RFC 4180 quoting.
#include "app/reports/ReportWriters.h"

namespace holdfolio::reports {
namespace {

// Quotes a field only when it holds a comma, a double quote, CR or LF, and doubles every inner
// quote, so `say "hi", now` goes out as `"say ""hi"", now"`; other fields are written bare.
void field(QTextStream& out, const QString& text) {
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r')) {
        QString quoted = text;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out << '"' << quoted << '"';
    } else {
        out << text;
    }
}

void line(QTextStream& out, const std::vector<QString>& cells) {
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c)
            out << ',';
        field(out, cells[c]);
    }
    // Every record ends in CR LF whatever the platform, including the heading line when there are
    // no columns.
    out << "\r\n";
}

} // namespace

void writeCsv(const Report& report, QTextStream& out) {
    if (!report.title.isEmpty())
        line(out, {report.title});
    if (!report.range.isEmpty())
        line(out, {report.range});
    std::vector<QString> cells;
    for (const ReportColumn& c : report.columns)
        cells.push_back(c.title);
    // The column titles line is always written, even when the title and range lines are left out.
    line(out, cells);
    using K = ReportBand::Kind;
    for (const ReportBand& band : report.bands()) {
        switch (band.kind) {
        case K::GroupHeader:
            line(out, {groupHeading(report, band.index)});
            break;
        case K::Detail:
            // The cells vector already holds one slot per column from the heading line, so each
            // detail row overwrites it in place.
            for (size_t c = 0; c < cells.size(); ++c)
                cells[c] = report.shown(band.index, c);
            line(out, cells);
            break;
        case K::GroupFooter:
            line(out, totalsCells(report, report.groups[band.index].totals,
                                  QString::fromLatin1(kGroupTotalsCaption)));
            break;
        case K::SummaryTotals:
            line(out,
                 totalsCells(report, report.summaryTotals, QString::fromLatin1(kSummaryCaption)));
            break;
        case K::SummaryFigure: {
            const ReportFigure& f = report.figures[band.index];
            // A figure is a two-field record: its label, then its masked value or, when the value
            // is missing, its text.
            line(out, {f.label, Report::shownFigure(f)});
            break;
        }
        }
    }
}

} // namespace holdfolio::reports
