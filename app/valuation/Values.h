// Small helpers the valuation builds share: empty-aware numbers and day counts of stored dates.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace holdfolio::valuation {

using OptNumber = std::optional<double>;

inline QVariant toVariant(const OptNumber& v) {
    return v ? QVariant(*v) : QVariant();
}

// Empty reads as 0 wherever a figure is shown or used as a plain number.
inline double orZero(const OptNumber& v) {
    return v.value_or(0.0);
}

// a + b, empty when either is empty (the database's rule for arithmetic on empty values).
inline OptNumber plus(const OptNumber& a, const OptNumber& b) {
    if (!a || !b)
        return std::nullopt;
    return *a + *b;
}

// A stored date ("YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD") as a count of days with the time of day
// as a fraction, on a calendar without time zones, so differences are whole days between
// midnights whatever daylight saving did in between. Empty or unreadable text gives nothing.
std::optional<double> dayNumber(const QString& stored);

} // namespace holdfolio::valuation
