#include "app/ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace holdfolio {

void fitIntoScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is known once the window manager has framed the window; until then the
    // geometry alone is the best measure.
    const QRect frame = window.frameGeometry();
    const QSize margins = frame.size() - window.geometry().size();
    const QSize wanted =
        window.size().boundedTo(area.size() - margins).expandedTo(window.minimumSize());
    if (wanted != window.size())
        window.resize(wanted);
    QRect placed(window.frameGeometry().topLeft(), wanted + margins);
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    window.move(placed.topLeft());
}

} // namespace holdfolio
