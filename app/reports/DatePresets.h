// The date presets of the report and export windows: named ranges worked out from a given
// "today", so that every rule can be checked against a fixed day.
#pragma once

#include <QDate>
#include <QStringList>

namespace holdfolio::reports {

enum class DatePreset { All, Today, ThisWeek, ThisMonth, ThisYear, LastWeek, LastMonth, LastYear };

// The preset box's items in order; index i is DatePreset(i).
const QStringList& datePresetNames();
// What the preset box shows before a choice is made.
inline constexpr const char* kPresetPrompt = "This  Year -TO- Date";

struct DateRange {
    QDate start;
    QDate stop;
};

// The range a preset stands for on the day `today`. Weeks start on Monday.
DateRange presetRange(DatePreset preset, const QDate& today);

} // namespace holdfolio::reports
