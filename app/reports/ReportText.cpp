// The plain-text writer: fixed-width columns, one line a band.
#include "app/reports/ReportWriters.h"

#include <QStringList>

namespace holdfolio::reports {
namespace {

// A column takes the larger of its set width and its title's length, so headings are never cut.
int widthOf(const ReportColumn& c) {
    return std::max<int>(c.width, int(c.title.size()));
}

// Numbers are right-aligned and never cut: a longer number overflows its column. Text is padded on
// the right or truncated to width.
QString fit(const QString& text, int width, bool right) {
    if (right)
        return text.size() >= width ? text : text.rightJustified(width);
    return text.size() > width ? text.left(width) : text.leftJustified(width);
}

QString line(const Report& report, const std::vector<QString>& cells) {
    QString out;
    for (size_t c = 0; c < cells.size(); ++c) {
        const ReportColumn& col = report.columns[c];
        if (c)
            out += u' ';
        const QString& text = cells[c];
        int width = widthOf(col);
        // A caption longer than its column runs on into the empty cells after it.
        while (col.kind != CellKind::Number && text.size() > width && c + 1 < cells.size() &&
               cells[c + 1].isEmpty())
            width += 1 + widthOf(report.columns[++c]);
        out += fit(text, width, col.kind == CellKind::Number);
    }
    // Strips the padding of empty trailing cells so lines carry no trailing blanks.
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

// The notice broken at blanks into lines of at most `width` characters.
QStringList wrap(const QString& text, int width) {
    QStringList lines;
    QString current;
    for (const QString& word : text.split(u' ')) {
        // A word longer than width is never split; it goes on a line of its own.
        if (!current.isEmpty() && current.size() + 1 + word.size() > width) {
            lines << current;
            current.clear();
        }
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

} // namespace

void writeText(const Report& report, QTextStream& out) {
    // total counts each column's width plus one separator, so total - 1 is the exact width of the
    // heading line and its rule. Four columns of width 10 give a 43-dash rule.
    int total = 0;
    std::vector<QString> headings;
    for (const ReportColumn& c : report.columns) {
        total += widthOf(c) + 1;
        headings.push_back(c.title);
    }
    if (!report.title.isEmpty())
        out << report.title << '\n';
    if (!report.range.isEmpty())
        out << report.range << '\n';
    // One blank line separates the title and range from the headings, but only when either of them
    // is shown.
    if (!report.title.isEmpty() || !report.range.isEmpty())
        out << '\n';
    out << line(report, headings) << '\n' << QString(std::max(total - 1, 0), u'-') << '\n';

    std::vector<QString> cells(report.columns.size());
    using K = ReportBand::Kind;
    for (const ReportBand& band : report.bands()) {
        switch (band.kind) {
        case K::GroupHeader:
            out << groupHeading(report, band.index) << '\n';
            break;
        case K::Detail:
            for (size_t c = 0; c < cells.size(); ++c)
                cells[c] = report.shown(band.index, c);
            out << line(report, cells) << '\n';
            break;
        case K::GroupFooter:
            out << line(report, totalsCells(report, report.groups[band.index].totals,
                                            QString::fromLatin1(kGroupTotalsCaption)))
                << "\n\n";
            break;
        case K::SummaryTotals:
            out << line(report, totalsCells(report, report.summaryTotals,
                                            QString::fromLatin1(kSummaryCaption)))
                << '\n';
            break;
        case K::SummaryFigure: {
            const ReportFigure& f = report.figures[band.index];
            out << f.label << ": " << Report::shownFigure(f) << '\n';
            break;
        }
        }
    }
    out << '\n' << report.accountLine() << "    " << report.printedLine() << '\n';
    if (report.notice)
        for (const QString& l : wrap(QString::fromLatin1(kReportNotice), std::max(total, 60)))
            out << l << '\n';
}

} // namespace holdfolio::reports
