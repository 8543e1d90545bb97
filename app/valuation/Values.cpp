#include "app/valuation/Values.h"

#include <QDate>

namespace holdfolio::valuation {
namespace {

// Digits at [from, from + count) of s as a number; -1 when any is not a digit.
int digitsAt(const QString& s, int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

std::optional<double> dayNumber(const QString& stored) {
    const QString s = stored.trimmed();
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const QDate day(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
    if (!day.isValid())
        return std::nullopt;
    double seconds = 0;
    if (s.size() >= 19 && s[13] == u':' && s[16] == u':') {
        const int h = digitsAt(s, 11, 2), m = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
        if (h >= 0 && m >= 0 && sec >= 0)
            seconds = h * 3600.0 + m * 60.0 + sec;
    }
    return double(day.toJulianDay()) + seconds / 86400.0;
}

} // namespace holdfolio::valuation
