// Picture-format numbers: the one place where amounts become text and shown text becomes amounts,
// and the one rounding of amounts to a number of decimals.
//
// Patterns follow the classic picture syntax: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point, "," digit grouping, ";" separating the sections for
// positive;negative;zero values, text in quotes copied as is. Output always uses "." and ","
// whatever the user's locale.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace holdfolio {

// A pattern parsed once, to format many values.
class Picture {
public:
    explicit Picture(QStringView pattern);

    // Formats value by the pattern. Rounds half away from zero on the value's
    // 15-significant-digit decimal form, so 1.005 shows as "1.01" with two decimals. A value that
    // rounds to zero is shown with the zero section (or the positive one), never as a negative
    // zero.
    QString format(double value) const;
    const QString& pattern() const { return pattern_; }

    // One section of the pattern, parsed.
    struct Section {
        QString prefix;
        QString suffix;
        int minInt = 0;  // '0' placeholders before the decimal point
        int minFrac = 0; // '0' placeholders after it
        int maxFrac = 0; // all placeholders after it
        bool grouping = false;
        bool hasDigits = false;
        bool empty = true; // no text at all between its semicolons
    };

private:
    QString pattern_;
    QList<Section> sections_;
};

// The pictures the windows show figures in.
namespace pictures {
// Money: negative amounts in parentheses without the currency sign (and red where shown).
extern const Picture kMoney; // "$#,##0.00;(#,##0.00)"
// Money with cents only where there are any; negative amounts with a minus.
extern const Picture kMoneyTrimmed; // "$#,##0.##"
// Money with a minus for losses and always two decimals: a gain or loss.
extern const Picture kSignedMoney; // "$#,##0.#0"
// An amount without currency sign, as edit boxes hold it.
extern const Picture kPlainAmount; // "#,##0.00"
extern const Picture kShares;      // "#,##0.#####"
// A price per share, with up to four decimals.
extern const Picture kUnitPrice; // "###0.####"
// A percentage, already multiplied by 100; the short-position form drops the zeros before
// the point and after the last significant decimal.
extern const Picture kPercent;      // "#0.00%"
extern const Picture kShortPercent; // "##.##%"
} // namespace pictures

// Formats value by a pattern given as text, parsing it on every call; the named pictures above
// are parsed once.
QString formatFloat(QStringView pattern, double value);
inline QString formatFloat(const Picture& picture, double value) {
    return picture.format(value);
}

// value rounded half away from zero to `places` decimals, decided on its 15-significant-digit
// decimal form (so 1.005 gives 1.01, as formatFloat shows it). A value that already has no more
// decimals in that form is returned as it is, bit for bit. Infinity and NaN pass unchanged.
double roundHalfAway(double value, int places);

// Reads back an amount as it was shown: currency sign, grouping commas and blanks are ignored,
// parentheses or a leading minus make it negative. Returns nothing for text that holds no number.
std::optional<double> parseShownAmount(QStringView text);

} // namespace holdfolio
