// Font descriptions (app/settings/FontDescription.h) to and from Qt fonts and colours.
#pragma once

#include "app/settings/FontDescription.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <optional>

class QWidget;

namespace holdfolio {

struct QtFontDescription {
    QFont font;
    QColor color;
};

// Nothing when the colour text names no colour; system colour names (clWindowText, clWindow,
// clBtnFace, ...) take their colour from palette.
std::optional<QtFontDescription> toQtFont(const FontDescription& description,
                                          const QPalette& palette = QPalette());
// The description of a font the user picked (for example in QFontDialog).
FontDescription fromQtFont(const QFont& font, const QColor& color);

// Sets a widget's font and text colour (a grid's, from SettingsRead::updateFont or
// activityFont); returns false and leaves the widget as it was when the colour is unknown.
bool applyFontDescription(const FontDescription& description, QWidget& widget);

} // namespace holdfolio
