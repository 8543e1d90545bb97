// Amounts on the windows are red when their text holds "(" (a negative figure) and green
// otherwise.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace holdfolio {

inline QColor amountColour(const QString& text) {
    return text.contains(u'(') ? QColor(Qt::red) : QColor(0, 128, 0);
}

// Puts an amount's text on a label in its colour; empty text clears the label.
inline void showAmount(QLabel* label, const QString& text) {
    label->setText(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
               text.isEmpty() ? label->parentWidget()->palette().color(QPalette::WindowText)
                              : amountColour(text));
    label->setPalette(p);
}

} // namespace holdfolio
