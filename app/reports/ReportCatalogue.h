// The eleven reports as data: what each selects (its statement, table, date column and category
// list), which calculation runs first, and how its rows are laid out (columns, masks, group,
// footer sums and summary figures). The Reports page lists them in this order.
#pragma once

#include "app/reports/ReportModel.h"

#include <QString>
#include <array>
#include <span>

namespace holdfolio::reports {

enum class ListOperator { In, NotIn };
enum class Calculation { None, Holdings, Fifo, RateOfReturn };

// The grouping radio group's three choices, by index.
enum class Grouping { AllDates = 0, DateRange = 1, SecuritiesInRange = 2 };

// What a cell or a sum reads from a result row: the signed sum of up to three columns (an
// empty column counts as 0, all of them empty leaves the value empty), optionally taken as a
// percentage of another column (empty when that column is empty or 0).
struct Term {
    int sign = 1;
    const char* column = nullptr;
};
struct ValueSource {
    std::array<Term, 3> terms{};
    const char* percentOf = nullptr;
};

struct ColumnSpec {
    const char* title;
    ValueSource source;
    CellKind kind;
    const char* mask; // nullptr: kDefaultAmountMask for numbers
    int width;
};

struct TotalSpec {
    int column; // the detail column it stands under
    ValueSource source;
    const char* mask;
    const char* label = nullptr;
};

// Figures of the summary that come from side statements or calculations rather than rows.
enum class Figure { TotalLong, TotalShort, CashBalance, PercentTotal, MoneyWeighted };

inline constexpr const char* kDefaultAmountMask = ",###,###.00";
inline constexpr const char* kMoneyMask = "$#,##0.00;(#,##0.00)";
inline constexpr const char* kDollarAmountMask = "$,###,###.00";

struct ReportDefinition {
    const char* key;
    const char* listItem;    // the report list's text
    const char* menuCaption; // the Reports menu entry that selects it
    const char* query;       // the statement's component name
    // The statement used under "All Dates:". "%1" stands for the category condition made from
    // the list below (every category a bound parameter).
    const char* baseStatement;
    const char* table;      // for the date groupings; nullptr when the report has none
    const char* dateColumn; // likewise
    std::span<const char* const> categories;
    ListOperator listOperator;
    bool groupingAllowed;
    Calculation calculation;

    const char* title; // nullptr: no title
    bool notice;
    std::span<const ColumnSpec> columns;
    const char* groupColumn; // result column the group band breaks on; nullptr: no groups
    const char* groupTitle;
    std::span<const TotalSpec> groupTotals;
    std::span<const TotalSpec> summaryTotals;
    std::span<const Figure> figures;
};

// The catalogue in list order (0 "Quote Performance" … 10 "Data History  (Txt,Html,Csv)").
std::span<const ReportDefinition> reportCatalogue();
// A report by key, ignoring case; nullptr when there is none.
const ReportDefinition* findReport(QStringView key);
// The list position of a key; -1 when unknown.
int reportIndex(QStringView key);

} // namespace holdfolio::reports
