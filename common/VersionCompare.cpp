/*
 * Parses dot-separated release texts into lists of whole numbers and compares two such lists part
 * by part. compareVersions parses both texts with parseVersion and returns Unknown as soon as
 * either fails, so no order is ever derived from unreadable input.
 */
#include "common/VersionCompare.h"

#include <QStringList>

namespace holdfolio {

namespace {

// More digits than this could overflow a part; no release numbers that high.
constexpr qsizetype kMaxPartDigits = 18;

} // namespace

std::optional<QList<quint64>> parseVersion(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QList<quint64> parts;
    for (const QString& part : trimmed.split(u'.')) {
        // Each part must hold between 1 and 18 characters: "1..2" and "1.2." have an empty part
        // and are refused, and 18 digits stay below the quint64 limit.
        if (part.isEmpty() || part.size() > kMaxPartDigits) {
            return std::nullopt;
        }
        // Only ASCII digits pass, so toULongLong never sees a sign, blank or letter.
        for (const QChar c : part) {
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
        }
        parts.append(part.toULongLong());
    }
    return parts;
}

VersionOrder compareVersions(const QString& own, const QString& other) {
    const auto a = parseVersion(own);
    const auto b = parseVersion(other);
    if (!a || !b) {
        return VersionOrder::Unknown;
    }
    const qsizetype n = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint64 x = i < a->size() ? a->at(i) : 0;
        const quint64 y = i < b->size() ? b->at(i) : 0;
        if (x != y) {
            return y > x ? VersionOrder::Newer : VersionOrder::Older;
        }
    }
    return VersionOrder::Same;
}

} // namespace holdfolio
