/*
 * Implements the display and layout helpers of Report. Cells are kept row-major in one flat vector
 * and turned into text through their column's kind and mask. Totals and figures become text
 * through their own masks, and bands() lists the body in the order every writer walks it. columns
 * must be set before rows are appended, since appendRow, rowCount and cell all work in multiples
 * of columns.size(). shownDate supplies every date shown, including the date part of the printed
 * line.
 */
#include "app/reports/ReportModel.h"

#include "common/FormatFloat.h"

namespace holdfolio::reports {

QString shownDate(const QDate& date) {
    // An invalid date shows as empty text; valid ones come out as month/day/year without zero
    // padding.
    if (!date.isValid())
        return {};
    // Built by hand: a large report shows a hundred thousand dates and the general
    // formatter parses its pattern every time.
    return QString::number(date.month()) + u'/' + QString::number(date.day()) + u'/' +
           QString::number(date.year());
}

void Report::appendRow(std::vector<QVariant>& cells) {
    // Pads a short row with invalid (empty) cells or drops extra ones. Every row then fills
    // exactly columns.size() slots, which keeps cell()'s row * columns.size() + column indexing
    // aligned.
    cells.resize(columns.size());
    for (QVariant& c : cells)
        cells_.push_back(std::move(c));
    cells.clear();
}

QString Report::shown(size_t row, size_t column) const {
    const QVariant& v = cell(row, column);
    if (!v.isValid())
        return {};
    switch (columns[column].kind) {
    case CellKind::Number:
        // The mask applies only to a stored double; any other type in a number column falls
        // through to toString. Without a mask, 'g' with 15 significant digits shows 1234.5 as
        // "1234.5".
        if (v.typeId() == QMetaType::Double) {
            const QString& mask = columns[column].mask;
            return mask.isEmpty() ? QString::number(v.toDouble(), 'g', 15)
                                  : formatFloat(mask, v.toDouble());
        }
        break;
    case CellKind::Date:
        if (v.typeId() == QMetaType::QDate)
            return shownDate(v.toDate());
        break;
    case CellKind::Text:
        break;
    }
    return v.toString();
}

QString Report::shownTotal(const ReportTotal& total) {
    // A missing total shows empty, while a missing figure shows its text instead.
    if (!total.value)
        return {};
    return total.mask.isEmpty() ? QString::number(*total.value, 'g', 15)
                                : formatFloat(total.mask, *total.value);
}

QString Report::shownFigure(const ReportFigure& figure) {
    if (!figure.value)
        return figure.text;
    return figure.mask.isEmpty() ? QString::number(*figure.value, 'g', 15)
                                 : formatFloat(figure.mask, *figure.value);
}

std::vector<ReportBand> Report::bands() const {
    using K = ReportBand::Kind;
    std::vector<ReportBand> out;
    // Room for each detail row, a header and footer per group, each figure and the single summary
    // totals band.
    out.reserve(rowCount() + groups.size() * 2 + figures.size() + 1);
    if (groups.empty()) {
        for (size_t r = 0; r < rowCount(); ++r)
            out.push_back({K::Detail, r});
    } else {
        // Grouped reports list only the rows inside each group's firstRow..firstRow+rowCount span.
        // A group over rows 3 and 4 gives Header 0, Detail 3, Detail 4, Footer 0.
        for (size_t g = 0; g < groups.size(); ++g) {
            out.push_back({K::GroupHeader, g});
            for (size_t r = 0; r < groups[g].rowCount; ++r)
                out.push_back({K::Detail, groups[g].firstRow + r});
            out.push_back({K::GroupFooter, g});
        }
    }
    if (!summaryTotals.empty())
        out.push_back({K::SummaryTotals, 0});
    for (size_t f = 0; f < figures.size(); ++f)
        out.push_back({K::SummaryFigure, f});
    return out;
}

QString Report::accountLine() const {
    return QStringLiteral("Account: ") + account;
}

QString Report::printedLine() const {
    // The time is in 12-hour form with AM or PM.
    return shownDate(printed.date()) + u' ' + printed.time().toString(QStringLiteral("h:mm:ss AP"));
}

QString Report::pageLine(int page, int pageCount) {
    return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
}

} // namespace holdfolio::reports
