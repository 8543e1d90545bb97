// Release version texts ("1.0.0.10") compared as numbers, part by part.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace holdfolio {

// The parts of a version text: dot-separated whole numbers, surrounding blanks and line breaks
// ignored. Nothing when the text is anything else (empty, letters, "1..2", a part too large).
std::optional<QList<quint64>> parseVersion(const QString& text);

enum class VersionOrder { Older, Same, Newer, Unknown };

// How `other` stands to `own`. Missing parts count as 0, so 1.0 and 1.0.0.0 are the same.
// Unknown when either text does not parse: an unreadable version is never taken as newer.
VersionOrder compareVersions(const QString& own, const QString& other);

} // namespace holdfolio
