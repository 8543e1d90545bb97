// Amounts on the windows: red for a negative figure, green otherwise, as the session decides.
#pragma once

#include "app/session/Figures.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace holdfolio {

// Puts an amount on a label in its colour; an empty text clears the label.
inline void showAmount(QLabel* label, const ShownAmount& amount) {
    label->setText(amount.text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
               amount.text.isEmpty() ? label->parentWidget()->palette().color(QPalette::WindowText)
               : amount.red          ? QColor(Qt::red)
                                     : QColor(0, 128, 0));
    label->setPalette(p);
}

} // namespace holdfolio
