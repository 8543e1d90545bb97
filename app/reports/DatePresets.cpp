/*
 * Turns each named preset into a start and stop date counted from a given today, with weeks
 * running Monday to Sunday.
 */
#include "app/reports/DatePresets.h"

namespace holdfolio::reports {
namespace {

// Days back to the Monday of the week: Monday 0 … Sunday 6.
int weekdayOffset(const QDate& day) {
    // Qt numbers Monday 1 through Sunday 7.
    return day.dayOfWeek() - 1;
}

} // namespace

const QStringList& datePresetNames() {
    static const QStringList names = {QStringLiteral("All"),        QStringLiteral("Today"),
                                      QStringLiteral("This Week"),  QStringLiteral("This Month"),
                                      QStringLiteral("This Year"),  QStringLiteral("Last Week"),
                                      QStringLiteral("Last Month"), QStringLiteral("Last Year")};
    return names;
}

DateRange presetRange(DatePreset preset, const QDate& today) {
    switch (preset) {
    case DatePreset::All:
        // "All" reaches back to 1900-01-01.
        return {QDate(1900, 1, 1), today};
    case DatePreset::Today:
        return {today, today};
    case DatePreset::ThisWeek:
        return {today.addDays(-weekdayOffset(today)), today};
    case DatePreset::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    case DatePreset::ThisYear:
        return {QDate(today.year(), 1, 1), today};
    case DatePreset::LastWeek: {
        // For a Wednesday, 2024-05-15, the week before holds 2024-05-08, so the range is Monday
        // 2024-05-06 to Sunday 2024-05-12.
        const QDate weekAgo = today.addDays(-7);
        const QDate monday = weekAgo.addDays(-weekdayOffset(weekAgo));
        return {monday, monday.addDays(6)};
    }
    case DatePreset::LastMonth: {
        // From the first of the month, so January wraps back: 2024-01-20 gives 2023-12-01 to
        // 2023-12-31.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, QDate(first.year(), first.month(), first.daysInMonth())};
    }
    case DatePreset::LastYear: {
        // The year of the day 365 days back: 2025-03-10 gives 2024-03-10, so 2024-01-01 to
        // 2024-12-31.
        const int year = today.addDays(-365).year();
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    }
    }
    // Reached only for a value outside the enum.
    return {today, today};
}

} // namespace holdfolio::reports
