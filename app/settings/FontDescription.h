// Font description text, as the settings keep a grid's font:
//     "Arial", 10, [Bold|Italic], [clBlack]
// name in double quotes, size in points, styles in brackets (Bold, Italic, Underline, Strikeout,
// in that order, joined by "|"), colour in brackets as a platform-style colour name or a
// hexadecimal value "$00BBGGRR" (blue, green, red, as the platform writes colours).
// QtCore only: turning a description into a QFont and QColor is the widgets' business.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace holdfolio {

struct FontDescription {
    QString family;
    int size = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    QString color = QStringLiteral("clBlack");

    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// Nothing when the text cannot be read (no quoted name, no integer size, missing brackets).
// Style words are found anywhere in the style part; unknown words are ignored.
std::optional<FontDescription> parseFontDescription(const QString& text);
QString formatFontDescription(const FontDescription& font);

// Descriptions are applied to a grid only when longer than these (shorter ones are leftovers
// of older releases): the Update grid and the Activity grid.
inline constexpr int kUpdateGridFontMinLength = 18;
inline constexpr int kActivityGridFontMinLength = 12;
// The description to apply, or nothing when it is too short or cannot be read.
std::optional<FontDescription> fontForGrid(const QString& text, int minLength);

// Colour text to 0xRRGGBB: the sixteen standard colour names and four extra ones (clBlack,
// clMaroon, ... clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray), "$BBGGRR" hexadecimal
// with an optional 00 high byte, or "#RRGGBB". System colours (clWindowText, ...) are not
// plain colours and read as nothing here.
std::optional<std::uint32_t> colorFromText(const QString& text);
// 0xRRGGBB to text: its name when it has one, else "$00BBGGRR".
QString colorToText(std::uint32_t rgb);

} // namespace holdfolio
