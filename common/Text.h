// Small text helpers shared by both programs.
#pragma once

#include <QString>

namespace holdfolio {

// Text as a column of `width` characters stores it: cut, never padded.
inline QString cutToWidth(const QString& text, int width) {
    return text.size() > width ? text.left(width) : text;
}

} // namespace holdfolio
