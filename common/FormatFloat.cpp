/*
 * Turns doubles into text by picture patterns, rounds amounts, and reads shown amounts back. A
 * Picture splits its pattern at semicolons outside quotes and parses each part into a Section
 * once; format then chooses the zero, negative or positive section by the rounded value.
 * roundDecimal writes the absolute value as 15 significant digits and rounds that text half away
 * from zero, and render pads, trims and groups those digits between the section's prefix and
 * suffix. roundHalfAway reuses the same rounding and parses the digits back into a double, while
 * parseShownAmount drops display characters before reading.
 */
#include "common/FormatFloat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace holdfolio {
namespace {

using Section = Picture::Section;

// Quotes protect semicolons, so "a;b";0 gives two sections, and the quote characters stay in each
// piece for parseSection. An empty pattern still gives one empty section, and a trailing ';' gives
// an empty last one.
QList<QString> splitSections(QStringView pattern) {
    QList<QString> out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.append(cur);
    return out;
}

// Text before the first placeholder or point becomes the prefix; each placeholder clears the
// suffix, so only text after the last one is kept. "$#,##0.00" gives prefix "$", minInt 1,
// grouping, minFrac 2 and maxFrac 2. A '0' sets minFrac to every place so far, so "0.#0" has
// minFrac 2, which is why kSignedMoney always shows two decimals.
Section parseSection(const QString& text) {
    Section s;
    s.empty = text.isEmpty();
    bool afterPoint = false;
    bool seenDigit = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? s.suffix : s.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            seenDigit = true;
            s.suffix.clear(); // text between placeholders is not kept
            if (afterPoint) {
                ++s.maxFrac;
                if (c == u'0')
                    s.minFrac = s.maxFrac;
            } else if (c == u'0') {
                ++s.minInt;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            seenDigit = true;
        } else if (c == u',' && !afterPoint) {
            s.grouping = true;
        } else {
            (seenDigit ? s.suffix : s.prefix) += c;
        }
    }
    s.hasDigits = seenDigit;
    return s;
}

// |value| rounded half away from zero to `decimals` places, working on the 15-significant-digit
// decimal form so that binary noise does not decide the rounding.
struct Rounded {
    std::string intPart;  // without leading zeros; empty for 0
    std::string fracPart; // exactly `decimals` digits
    bool exact = false;   // the form had no nonzero digit beyond the places kept
};

// For 1.005 the text is "1.00500000000000e+00": mant "100500000000000", exp 0, pointPos 1. With 2
// decimals keep is 3, mant[3] is '5', so "100" rounds up to "101", giving intPart "1" and fracPart
// "01".
Rounded roundDecimal(double value, int decimals) {
    char buf[64];
    // d.dddddddddddddde[+-]xx, whatever the C locale says about decimal points.
    const auto end =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14)
            .ptr;
    const std::string text(buf, end);
    std::string mant;
    mant += text[0];
    // Index 1 holds the decimal point, so the 14 digits after it are appended.
    mant.append(text, 2, 14);
    int exp = 0;
    const size_t e = text.find('e');
    const char* expBegin = text.data() + e + 1;
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, text.data() + text.size(), exp);
    // The number is 0.mant * 10^(exp+1).
    int pointPos = exp + 1;         // digits of mant before the decimal point
    int keep = pointPos + decimals; // digits of mant to keep
    Rounded r;
    std::string digits;
    // keep below zero means the value is under a tenth of the last place kept, so it can never
    // round up and the result is zero.
    if (keep < 0) {
        digits = "0";
        pointPos = 1;
        r.exact = value == 0;
    } else {
        const int size = static_cast<int>(mant.size());
        r.exact = keep >= size || mant.find_first_not_of('0', size_t(keep)) == std::string::npos;
        const bool roundUp = keep < size && mant[keep] >= '5';
        if (keep <= size)
            digits = mant.substr(0, keep);
        else
            digits = mant + std::string(keep - size, '0');
        if (roundUp) {
            int i = static_cast<int>(digits.size()) - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[i];
            } else {
                // The carry ran past the first digit: 9.996 with 2 decimals turns "999" into
                // "000", then "1000" with pointPos 2 gives 10.00.
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // Pad so there is at least one place for every integer digit.
    if (pointPos <= 0) {
        digits.insert(0, std::string(1 - pointPos, '0'));
        pointPos = 1;
    }
    while (static_cast<int>(digits.size()) < pointPos + decimals)
        digits += '0';
    r.intPart = digits.substr(0, pointPos);
    r.fracPart = digits.substr(pointPos, decimals);
    const size_t nz = r.intPart.find_first_not_of('0');
    r.intPart = nz == std::string::npos ? std::string() : r.intPart.substr(nz);
    return r;
}

bool allZero(const std::string& s) {
    return s.find_first_not_of('0') == std::string::npos;
}

// The integer part is padded to minInt zeros, and fraction zeros are dropped back to minFrac, so
// only '#' places vanish. kMoneyTrimmed turns 12.50 into fracDigits "5" and shows "$12.5".
// Grouping puts a comma wherever a multiple of three digits remains to its right.
QString render(const Section& s, const std::string& intDigits, std::string fracDigits) {
    std::string intPart = intDigits;
    if (static_cast<int>(intPart.size()) < s.minInt)
        intPart.insert(0, std::string(s.minInt - intPart.size(), '0'));
    while (static_cast<int>(fracDigits.size()) > s.minFrac && !fracDigits.empty() &&
           fracDigits.back() == '0')
        fracDigits.pop_back();
    std::string grouped;
    if (s.grouping) {
        const int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            grouped += intPart[i];
            const int left = n - i - 1;
            if (left > 0 && left % 3 == 0)
                grouped += ',';
        }
    } else {
        grouped = intPart;
    }
    QString out = s.prefix + QString::fromLatin1(grouped);
    if (!fracDigits.empty())
        out += u'.' + QString::fromLatin1(fracDigits);
    return out + s.suffix;
}

} // namespace

Picture::Picture(QStringView pattern) : pattern_(pattern.toString()) {
    for (const QString& t : splitSections(pattern))
        sections_.append(parseSection(t));
}

QString Picture::format(double value) const {
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    if (sections_.isEmpty() || !sections_[0].hasDigits) {
        // A pattern without placeholders behaves like a general format.
        return QString::number(value, 'g', 15);
    }
    const Section& pos = sections_[0];
    const Rounded r = roundDecimal(value, pos.maxFrac);
    // The zero test runs on the rounded digits, so -0.001 with two decimals shows the zero
    // section, or "0.00" without a minus, never "-0.00".
    if (allZero(r.intPart) && allZero(r.fracPart)) {
        if (sections_.size() >= 3 && !sections_[2].empty)
            return sections_[2].hasDigits
                       ? render(sections_[2], {}, std::string(sections_[2].maxFrac, '0'))
                       : sections_[2].prefix;
        return render(pos, r.intPart, r.fracPart);
    }
    if (value < 0) {
        // A negative section has its own decimals and supplies its own sign form, so no minus is
        // added: kMoney shows -1234.5 as "(1,234.50)".
        if (sections_.size() >= 2 && !sections_[1].empty) {
            const Section& neg = sections_[1];
            const Rounded n = roundDecimal(value, neg.maxFrac);
            return render(neg, n.intPart, n.fracPart);
        }
        return u'-' + render(pos, r.intPart, r.fracPart);
    }
    return render(pos, r.intPart, r.fracPart);
}

namespace pictures {
const Picture kMoney(u"$#,##0.00;(#,##0.00)");
const Picture kMoneyTrimmed(u"$#,##0.##");
const Picture kSignedMoney(u"$#,##0.#0");
const Picture kPlainAmount(u"#,##0.00");
const Picture kShares(u"#,##0.#####");
const Picture kUnitPrice(u"###0.####");
const Picture kPercent(u"#0.00%");
const Picture kShortPercent(u"##.##%");
} // namespace pictures

QString formatFloat(QStringView pattern, double value) {
    return Picture(pattern).format(value);
}

// 2.675 to 2 places becomes "2.68" and parses to 2.68; a value that is exact in its 15-digit form
// returns its own bits without going through text.
double roundHalfAway(double value, int places) {
    if (!std::isfinite(value))
        return value;
    const Rounded r = roundDecimal(value, places);
    if (r.exact)
        return value;
    std::string text = value < 0 ? "-" : "";
    text += r.intPart.empty() ? "0" : r.intPart;
    if (!r.fracPart.empty())
        text += '.' + r.fracPart;
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    // -0.004 to 2 places parses as -0.0, which compares equal to zero and is returned as +0.0.
    return out == 0 ? 0.0 : out; // no negative zero
}

std::optional<double> parseShownAmount(QStringView text) {
    QString digits;
    bool negative = false;
    bool any = false;
    for (QChar c : text) {
        if (c.isDigit()) {
            digits += c;
            any = true;
        } else if (c == u'.') {
            digits += c;
        } else if (c == u'(' || c == u'-') {
            negative = true;
        } else if (c == u',' || c == u'$' || c == u')' || c == u'%' || c == u'+' || c.isSpace()) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    bool ok = false;
    double v = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace holdfolio
