// A prepared report as a banded model: page furniture, detail columns with their display masks,
// the detail rows, groups with their footer sums, and the closing summary. It knows nothing of
// painting; the text, HTML and CSV writers and the page layout all read it the same way.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace holdfolio::reports {

enum class CellKind { Text, Number, Date };

struct ReportColumn {
    QString title;
    CellKind kind = CellKind::Text;
    QString mask;   // picture pattern for numbers; empty shows the number in general form
    int width = 10; // in characters: the text layout's width and the page layout's share
};

// A sum shown in a footer or the summary, under a detail column. The label, when there is one,
// is shown in the cell to its left.
struct ReportTotal {
    int column = 0;
    QString mask;
    std::optional<double> value; // empty when no row had a value
    QString label;
};

// A labelled figure of the summary ("Cash Balance"); text is shown instead of a value when the
// value is missing ("N/A").
struct ReportFigure {
    QString label;
    QString mask;
    std::optional<double> value;
    QString text;
};

struct ReportGroup {
    QString key; // the group column's value, shown in the group header
    size_t firstRow = 0;
    size_t rowCount = 0;
    std::vector<ReportTotal> totals;
};

// One band of the body in reading order: the renderers walk these and the page layout breaks
// pages between them.
struct ReportBand {
    enum class Kind { GroupHeader, Detail, GroupFooter, SummaryTotals, SummaryFigure };
    Kind kind;
    size_t index; // group, row or figure number
};

inline constexpr const char* kReportNotice =
    "The information in holdfolio is for general information only and is not intended to provide "
    "specific advice  for any individual. We suggest that you consult your attorney, accountant, "
    "financial or tax advisor with regard to your individual situation.";
inline constexpr const char* kNoRange = "--";
// How dates show in reports: month/day/year as the date boxes read them.
inline constexpr const char* kReportDateFormat = "M/d/yyyy";
inline constexpr const char* kGroupTotalsCaption = "Totals";
inline constexpr const char* kSummaryCaption = "Report Totals";

class Report {
public:
    QString key;
    QString title;            // empty for a report without a title
    QString range = kNoRange; // start + "  To  " + stop, or "--"
    QString account;          // the account's folder name
    QDateTime printed;
    bool notice = true; // the advice notice in the page footer
    std::vector<ReportColumn> columns;
    QString groupTitle;              // the group column's title; empty when not grouped
    std::vector<ReportGroup> groups; // empty when not grouped
    std::vector<ReportTotal> summaryTotals;
    std::vector<ReportFigure> figures;

    size_t rowCount() const { return columns.empty() ? 0 : cells_.size() / columns.size(); }
    // Appends a row of columns.size() cells: double for numbers, QDate for dates, QString for
    // text, an invalid QVariant for an empty cell. The cells are moved out; `cells` is left
    // empty for the next row.
    void appendRow(std::vector<QVariant>& cells);
    void reserveRows(size_t rows) { cells_.reserve(rows * columns.size()); }
    const QVariant& cell(size_t row, size_t column) const {
        return cells_[row * columns.size() + column];
    }

    // The cell as the report shows it: the column's mask applied to numbers, dates as
    // kReportDateFormat, empty cells as empty text.
    QString shown(size_t row, size_t column) const;
    static QString shownTotal(const ReportTotal& total);
    static QString shownFigure(const ReportFigure& figure);

    bool hasSummary() const { return !summaryTotals.empty() || !figures.empty(); }
    // The body's bands in reading order.
    std::vector<ReportBand> bands() const;
    // Texts of the page footer.
    QString accountLine() const;
    QString printedLine() const;
    static QString pageLine(int page, int pageCount);

private:
    std::vector<QVariant> cells_;
};

// A date as reports show it.
QString shownDate(const QDate& date);

} // namespace holdfolio::reports
