/*
 * Reads and writes a font as text of the form "family", size, [styles], [colour], and converts
 * colour texts to 0xRRGGBB numbers and back. parseFontDescription and formatFontDescription handle
 * the same four parts. fontForGrid adds a length check before parsing. colorFromText and
 * colorToText share the kColors table, and both swap red and blue for the "$" form.
 */
#include "app/settings/FontDescription.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace holdfolio {

namespace {

struct NamedColor {
    const char* name;
    std::uint32_t rgb;
};

// First name wins when writing; the aliases after the standard ones only read.
constexpr std::array<NamedColor, 22> kColors{{
    {"clBlack", 0x000000},  {"clMaroon", 0x800000},     {"clGreen", 0x008000},
    {"clOlive", 0x808000},  {"clNavy", 0x000080},       {"clPurple", 0x800080},
    {"clTeal", 0x008080},   {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},    {"clLime", 0x00FF00},       {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},   {"clFuchsia", 0xFF00FF},    {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},  {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0},
    {"clCream", 0xFFFBF0},  {"clMedGray", 0xA4A0A0},    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
}};

// Exchanges the low and high bytes and keeps green: 0x123456 becomes 0x563412 and 0x0000FF becomes
// 0xFF0000.
constexpr std::uint32_t swapRedBlue(std::uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

} // namespace

// Returns nothing when the text does not have the four-part shape, when the size does not fit an
// int, or when the family is empty. "\"Arial\", 10, [Bold|Italic], [clRed]" gives Arial, size 10,
// bold and italic, colour text "clRed".
std::optional<FontDescription> parseFontDescription(const QString& text) {
    // The name runs to the last `", ` before the size, so a name holding a comma still reads.
    static const QRegularExpression re(QString::fromLatin1(
        R"re(^\s*"(.*)"\s*,\s*(-?\d+)\s*,\s*\[([^\]]*)\]\s*,\s*\[([^\]]*)\]\s*$)re"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    FontDescription f;
    f.family = m.captured(1);
    bool ok = false;
    f.size = m.captured(2).toInt(&ok);
    if (!ok || f.family.isEmpty()) {
        return std::nullopt;
    }
    // The leading bar lets the first style match the same "|Name" pattern as the later ones.
    const QString styles = u'|' + m.captured(3);
    f.bold = styles.contains(QLatin1StringView("|Bold"));
    f.italic = styles.contains(QLatin1StringView("|Italic"));
    f.underline = styles.contains(QLatin1StringView("|Underline"));
    f.strikeout = styles.contains(QLatin1StringView("|Strikeout"));
    // The colour stays as text here; colorFromText turns it into a number.
    f.color = m.captured(4).trimmed();
    return f;
}

QString formatFontDescription(const FontDescription& font) {
    // Styles are always written in the order Bold, Italic, Underline, Strikeout, e.g.
    // "Bold|Underline", and the colour text is written back as stored.
    QStringList styles;
    if (font.bold) {
        styles << QStringLiteral("Bold");
    }
    if (font.italic) {
        styles << QStringLiteral("Italic");
    }
    if (font.underline) {
        styles << QStringLiteral("Underline");
    }
    if (font.strikeout) {
        styles << QStringLiteral("Strikeout");
    }
    return QStringLiteral("\"%1\", %2, [%3], [%4]")
        .arg(font.family)
        .arg(font.size)
        .arg(styles.join(u'|'), font.color);
}

std::optional<FontDescription> fontForGrid(const QString& text, int minLength) {
    // Text no longer than minLength is refused: with minLength 5, "abcde" gives nothing.
    if (text.size() <= minLength) {
        return std::nullopt;
    }
    return parseFontDescription(text);
}

std::optional<std::uint32_t> colorFromText(const QString& text) {
    const QString t = text.trimmed();
    for (const NamedColor& c : kColors) {
        // Names match case-insensitively, and a name listed twice returns its first entry's value.
        if (t.compare(QLatin1StringView(c.name), Qt::CaseInsensitive) == 0) {
            return c.rgb;
        }
    }
    // "#" needs exactly six digits and reads them as RRGGBB. "$" takes up to eight digits in
    // swapped order: "$000000FF" gives 0xFF0000, the same red as "#FF0000".
    if ((t.startsWith(u'$') || t.startsWith(u'#')) && t.size() > 1 && t.size() <= 9) {
        bool ok = false;
        const std::uint32_t v = t.mid(1).toUInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        if (t.startsWith(u'#')) {
            return t.size() == 7 ? std::optional<std::uint32_t>(v) : std::nullopt;
        }
        // A non-zero high byte marks a system or palette colour, not a plain one.
        if (v > 0xFFFFFF) {
            return std::nullopt;
        }
        return swapRedBlue(v);
    }
    return std::nullopt;
}

QString colorToText(std::uint32_t rgb) {
    // The high byte is dropped before the lookup. The first matching name wins, so 0xC0C0C0 writes
    // clSilver and not clLtGray.
    rgb &= 0xFFFFFF;
    for (const NamedColor& c : kColors) {
        if (c.rgb == rgb) {
            return QLatin1StringView(c.name);
        }
    }
    // An unnamed colour is written as eight swapped hex digits in upper case: 0x123456 gives
    // "$00563412", which colorFromText reads back as 0x123456.
    return QStringLiteral("$%1").arg(swapRedBlue(rgb), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace holdfolio
