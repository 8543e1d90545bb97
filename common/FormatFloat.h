// Picture-format numbers: the one place where amounts become text and shown text becomes amounts.
//
// Patterns follow the classic picture syntax: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point, "," digit grouping, ";" separating the sections for
// positive;negative;zero values, text in quotes copied as is. Output always uses "." and ","
// whatever the user's locale.
#pragma once

#include <QString>
#include <optional>

namespace holdfolio {

// Money as the windows show it: negative amounts in parentheses (and red where shown).
inline constexpr char16_t kMoneyPattern[] = u"$#,##0.00;(#,##0.00)";

// Formats value by pattern. Rounds half away from zero on the value's 15-significant-digit
// decimal form, so 1.005 shows as "1.01" with two decimals. A value that rounds to zero is shown
// with the zero section (or the positive one), never as a negative zero.
QString formatFloat(QStringView pattern, double value);

// Reads back an amount as it was shown: currency sign, grouping commas and blanks are ignored,
// parentheses or a leading minus make it negative. Returns nothing for text that holds no number.
std::optional<double> parseShownAmount(QStringView text);

// formatFloat then parseShownAmount: the stored value of an amount the user saw.
double roundAsShown(QStringView pattern, double value);

} // namespace holdfolio
