#include "common/FormatFloat.h"

#include <QList>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace holdfolio {
namespace {

struct Section {
    QString prefix;
    QString suffix;
    int minInt = 0;  // '0' placeholders before the decimal point
    int minFrac = 0; // '0' placeholders after it
    int maxFrac = 0; // all placeholders after it
    bool grouping = false;
    bool hasDigits = false;
};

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

Section parseSection(const QString& text) {
    Section s;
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

// Digits of |value| rounded half away from zero to `decimals` places, working on the
// 15-significant-digit decimal form so that binary noise does not decide the rounding.
// Returns the integer part and the fraction part as digit strings.
void roundDecimal(double value, int decimals, std::string& intPart, std::string& fracPart) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    std::string mant;
    mant += buf[0];
    mant.append(buf + 2, 14);
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // The number is 0.mant * 10^(exp+1).
    int pointPos = exp + 1;         // digits of mant before the decimal point
    int keep = pointPos + decimals; // digits of mant to keep
    std::string digits;
    if (keep < 0) {
        digits = "0";
        pointPos = 1;
    } else {
        bool roundUp = keep < static_cast<int>(mant.size()) && mant[keep] >= '5';
        if (keep <= static_cast<int>(mant.size()))
            digits = mant.substr(0, keep);
        else
            digits = mant + std::string(keep - mant.size(), '0');
        if (roundUp) {
            int i = static_cast<int>(digits.size()) - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[i];
            } else {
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
    intPart = digits.substr(0, pointPos);
    fracPart = digits.substr(pointPos, decimals);
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

bool allZero(const std::string& s) {
    return s.find_first_not_of('0') == std::string::npos;
}

QString render(const Section& s, const std::string& intDigits, std::string fracDigits) {
    std::string intPart = intDigits;
    if (static_cast<int>(intPart.size()) < s.minInt)
        intPart.insert(0, std::string(s.minInt - intPart.size(), '0'));
    while (static_cast<int>(fracDigits.size()) > s.minFrac && !fracDigits.empty() &&
           fracDigits.back() == '0')
        fracDigits.pop_back();
    std::string grouped;
    if (s.grouping) {
        int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            grouped += intPart[i];
            int left = n - i - 1;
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

QString formatFloat(QStringView pattern, double value) {
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    const QList<QString> texts = splitSections(pattern);
    QList<Section> sections;
    for (const QString& t : texts)
        sections.append(parseSection(t));
    if (sections.isEmpty() || !sections[0].hasDigits) {
        // A pattern without placeholders behaves like a general format.
        return QString::number(value, 'g', 15);
    }
    const Section& pos = sections[0];
    std::string intDigits, fracDigits;
    roundDecimal(value, pos.maxFrac, intDigits, fracDigits);
    const bool zero = allZero(intDigits) && allZero(fracDigits);
    if (zero) {
        if (sections.size() >= 3 && !texts[2].isEmpty())
            return sections[2].hasDigits
                       ? render(sections[2], {}, std::string(sections[2].maxFrac, '0'))
                       : sections[2].prefix;
        return render(pos, intDigits, fracDigits);
    }
    if (value < 0) {
        if (sections.size() >= 2 && !texts[1].isEmpty()) {
            const Section& neg = sections[1];
            roundDecimal(value, neg.maxFrac, intDigits, fracDigits);
            return render(neg, intDigits, fracDigits);
        }
        return u'-' + render(pos, intDigits, fracDigits);
    }
    return render(pos, intDigits, fracDigits);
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

double roundAsShown(QStringView pattern, double value) {
    return parseShownAmount(formatFloat(pattern, value)).value_or(0.0);
}

} // namespace holdfolio
