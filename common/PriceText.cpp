#include "common/PriceText.h"

#include <charconv>
#include <cmath>

namespace holdfolio {
namespace {

constexpr int kMaxDigits = 15;

// A text of ASCII digits with at most one point, as the callers have checked, read as the nearest
// double. Entries are read by the hundred thousand on an import, and QString::toDouble's
// locale-aware path was a seventh of the whole import's time.
std::optional<double> readAsciiDecimal(QStringView text) {
    char buffer[64];
    if (text.size() >= qsizetype(sizeof buffer))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i)
        buffer[i] = char(text.at(i).unicode());
    double v = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + text.size(), v);
    if (error != std::errc() || end != buffer + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// An unsigned decimal: digits with at most one point, at least one digit, at most 15 digits.
std::optional<double> readUnsigned(QStringView text) {
    int digits = 0;
    bool point = false;
    for (const QChar c : text) {
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || digits > kMaxDigits)
        return std::nullopt;
    return readAsciiDecimal(text);
}

} // namespace

QString plainNumberText(double value) {
    QString text = QString::number(value, 'g', kMaxDigits);
    if (!text.contains(u'e'))
        return text;
    // Small or huge values: the same digits without an exponent.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::max(0, kMaxDigits - 1 - exponent);
    text = QString::number(value, 'f', std::min(decimals, 30));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

std::optional<double> parsePrice(QStringView text) {
    QStringView whole = u"0";
    QStringView numerator = u"0";
    QStringView denominator = u"1";
    QStringView rest = text;
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0) {
        whole = text.left(blank);
        rest = text.mid(blank + 1);
    }
    qsizetype separator = rest.indexOf(u'\\');
    if (separator < 0)
        separator = rest.indexOf(u'/');
    if (separator >= 0) {
        numerator = rest.left(separator);
        denominator = rest.mid(separator + 1);
    } else if (blank < 0) {
        whole = text;
    }
    const auto w = readUnsigned(whole);
    const auto n = readUnsigned(numerator);
    const auto d = readUnsigned(denominator);
    if (!w || !n || !d || *d == 0)
        return std::nullopt;
    QString shown = plainNumberText(*w + *n / *d);
    const qsizetype point = shown.indexOf(u'.');
    if (point >= 0 && shown.size() - point - 1 > 5)
        shown.truncate(point + 6);
    if (const auto v = readAsciiDecimal(shown))
        return v;
    return shown.toDouble();
}

bool hasTooManyDecimals(QStringView text) {
    const qsizetype point = text.indexOf(u'.');
    return point >= 0 && text.size() - point - 1 > 5;
}

BoxNumber readBoxNumber(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return {};
    const bool minus = t.startsWith(u'-');
    const auto v = readUnsigned(minus ? t.mid(1) : t);
    if (!v)
        return {BoxNumber::State::Invalid, 0};
    return {BoxNumber::State::Number, minus ? -*v : *v};
}

} // namespace holdfolio
