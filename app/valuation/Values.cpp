/*
 * Implements the shared helpers: optional numbers to QVariant, stored date text to fractional
 * Julian day numbers, UTF-8 texts compared in QString order, ASCII case folding, and a bump
 * allocator for texts. Both dayNumber overloads parse the same layout, and the byte version hands
 * any non-ASCII text to the QString one. TextPool gives out views into blocks it keeps until the
 * pool is destroyed, so earlier views stay valid as new blocks are added.
 */
#include "app/valuation/Values.h"

#include <QDate>
#include <algorithm>
#include <cstring>

namespace holdfolio::valuation {
namespace {

// Digits at [from, from + count) of s as a number; -1 when any is not a digit.
int digitsAt(const QString& s, int from, int count) {
    // Worked example: "0942" from 1 with count 2 gives 94. Any non-digit returns -1 at once.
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

QVariant toVariant(const OptNumber& v) {
    return v ? QVariant(*v) : QVariant();
}

std::optional<double> dayNumber(const QString& stored) {
    const QString s = stored.trimmed();
    // The length check comes first, so the indexes up to 9 stay in range.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    // A -1 month or day, or out-of-range values such as month 13, fail isValid below.
    const QDate day(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
    if (!day.isValid())
        return std::nullopt;
    double seconds = 0;
    // The time part is optional. A malformed time leaves 0 seconds instead of rejecting the date,
    // and "12:00:00" adds 0.5.
    if (s.size() >= 19 && s[13] == u':' && s[16] == u':') {
        const int h = digitsAt(s, 11, 2), m = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
        if (h >= 0 && m >= 0 && sec >= 0)
            seconds = h * 3600.0 + m * 60.0 + sec;
    }
    return double(day.toJulianDay()) + seconds / 86400.0;
}

std::optional<double> dayNumber(QByteArrayView stored) {
    // Only ASCII digits and separators make a date; anything else goes the QString way, which
    // also trims the whitespace QString knows.
    for (const char c : stored)
        if (uchar(c) >= 0x80)
            return dayNumber(QString::fromUtf8(stored));
    const QByteArrayView s = stored.trimmed();
    const auto digits = [&s](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char c = s[i];
            if (c < '0' || c > '9')
                return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    const QDate day(digits(0, 4), digits(5, 2), digits(8, 2));
    if (!day.isValid())
        return std::nullopt;
    double seconds = 0;
    if (s.size() >= 19 && s[13] == ':' && s[16] == ':') {
        const int h = digits(11, 2), m = digits(14, 2), sec = digits(17, 2);
        if (h >= 0 && m >= 0 && sec >= 0)
            seconds = h * 3600.0 + m * 60.0 + sec;
    }
    return double(day.toJulianDay()) + seconds / 86400.0;
}

// Worked example: "ab" against "abc" ends a first, so the result is -1.
int compareText(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n && a.size() == b.size())
        return 0;
    const bool aEnds = i == a.size(), bEnds = i == b.size();
    // Below 0x80 a byte is its own UTF-16 unit, so the byte order of the first difference is the
    // answer. Only a difference involving a non-ASCII byte pays for the conversion.
    if ((aEnds || uchar(a[i]) < 0x80) && (bEnds || uchar(b[i]) < 0x80))
        return aEnds ? -1 : bEnds ? 1 : (uchar(a[i]) < uchar(b[i]) ? -1 : 1);
    return QString::fromUtf8(a).compare(QString::fromUtf8(b));
}

QByteArrayView TextPool::add(QByteArrayView text) {
    // Empty texts are not copied, but a null view stays null and an empty one stays non-null.
    if (text.isEmpty())
        return text.isNull() ? QByteArrayView() : QByteArrayView("", 0);
    const size_t n = size_t(text.size());
    // A text that does not fit starts a new block of 64 KiB, or of its own size if larger. The
    // rest of the old block is left unused, and old blocks are kept alive so views into them stay
    // valid.
    if (used_ + n > capacity_) {
        capacity_ = std::max<size_t>(n, size_t(64) * 1024);
        blocks_.push_back(std::make_unique<char[]>(capacity_));
        used_ = 0;
    }
    char* p = blocks_.back().get() + used_;
    std::memcpy(p, text.data(), n);
    used_ += n;
    return QByteArrayView(p, qsizetype(n));
}

bool equalNoCase(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Adding 32 maps ASCII 'A' to 'Z' onto 'a' to 'z'; all other bytes must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace holdfolio::valuation
