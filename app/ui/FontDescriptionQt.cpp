/*
 * Converts between the settings' font descriptions and Qt fonts and colours. toQtFont first reads
 * the colour text as an RGB value through colorFromText, and only then as one of the system colour
 * names, which it looks up in a palette. fromQtFont goes the other way and writes the colour back
 * as text without alpha. applyFontDescription builds on toQtFont and changes a widget only when
 * the colour resolved.
 */
#include "app/ui/FontDescriptionQt.h"

#include <QWidget>
#include <array>
#include <cmath>

namespace holdfolio {

namespace {

// One system colour name with the palette group and role that supply its colour.
struct SystemColor {
    const char* name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Matched without regard to case; clDefault and clNone both fall back to the active Text colour,
// and clGrayText takes the Text colour of the Disabled group.
constexpr std::array<SystemColor, 12> kSystemColors{{
    {"clWindowText", QPalette::Active, QPalette::WindowText},
    {"clWindow", QPalette::Active, QPalette::Base},
    {"clBtnFace", QPalette::Active, QPalette::Button},
    {"clBtnText", QPalette::Active, QPalette::ButtonText},
    {"clHighlight", QPalette::Active, QPalette::Highlight},
    {"clHighlightText", QPalette::Active, QPalette::HighlightedText},
    {"clGrayText", QPalette::Disabled, QPalette::Text},
    {"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
    {"clInfoText", QPalette::Active, QPalette::ToolTipText},
    {"clBtnShadow", QPalette::Active, QPalette::Dark},
    {"clDefault", QPalette::Active, QPalette::Text},
    {"clNone", QPalette::Active, QPalette::Text},
}};

} // namespace

std::optional<QtFontDescription> toQtFont(const FontDescription& d, const QPalette& palette) {
    QColor color;
    // A text that parses as a colour wins, so the name table is searched only when colorFromText
    // gives nothing.
    if (const auto rgb = colorFromText(d.color)) {
        color = QColor::fromRgb(*rgb);
    } else {
        for (const SystemColor& s : kSystemColors) {
            if (d.color.compare(QLatin1StringView(s.name), Qt::CaseInsensitive) == 0) {
                color = palette.color(s.group, s.role);
                break;
            }
        }
    }
    // A default-constructed QColor is invalid, so a text that neither parses nor matches a table
    // name ends here with nothing.
    if (!color.isValid()) {
        return std::nullopt;
    }
    QFont font(d.family);
    // Older descriptions may carry a negative size (a pixel height); the size is what counts.
    font.setPointSize(std::max(1, std::abs(d.size)));
    font.setBold(d.bold);
    font.setItalic(d.italic);
    font.setUnderline(d.underline);
    font.setStrikeOut(d.strikeout);
    return QtFontDescription{font, color};
}

FontDescription fromQtFont(const QFont& font, const QColor& color) {
    FontDescription d;
    d.family = font.family();
    // A pointSize of zero or less falls back to pointSizeF rounded to the nearest whole number.
    d.size =
        font.pointSize() > 0 ? font.pointSize() : static_cast<int>(std::lround(font.pointSizeF()));
    d.bold = font.bold();
    d.italic = font.italic();
    d.underline = font.underline();
    d.strikeout = font.strikeOut();
    // The 0xFFFFFF mask drops the alpha byte of the QRgb, so only red, green and blue go into the
    // text.
    d.color = colorToText(color.rgb() & 0xFFFFFF);
    return d;
}

bool applyFontDescription(const FontDescription& description, QWidget& widget) {
    // System colour names resolve against the widget's own current palette.
    const auto qt = toQtFont(description, widget.palette());
    if (!qt) {
        return false;
    }
    widget.setFont(qt->font);
    // The font is set only after toQtFont succeeded; the colour goes to both Text and WindowText,
    // so it is used by widgets that draw with either role.
    QPalette p = widget.palette();
    p.setColor(QPalette::Text, qt->color);
    p.setColor(QPalette::WindowText, qt->color);
    widget.setPalette(p);
    return true;
}

} // namespace holdfolio
