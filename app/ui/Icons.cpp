/*
 * Draws every picture with QPainter onto transparent pixmaps, so no image files are needed. The
 * application and tray icons share one badge: a rounded square with four white bars, and frame 1
 * of the tray adds a dot in the corner. Page tabs draw one of five simple shapes in a colour per
 * page, or in grey when disabled. The drawer is drawn in three looks.
 */
#include "app/ui/Icons.h"

#include <QPainter>
#include <QPainterPath>

namespace holdfolio::icons {

namespace {

// Side length in pixels of each page-tab picture.
constexpr int kTab = 32;

// Filled with transparency so that whatever is not painted shows the background.
QPixmap canvas(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// The geometry scales with the width of r; for the 32-pixel icon r is 30 wide, so bars are about
// 4.3 wide and 5.6 apart, start 5 from the left, and rise from 5 above the bottom to heights 7.5,
// 13.5, 10.5 and 18.
void drawBadge(QPainter& p, const QRectF& r, const QColor& fill, bool spark) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.width() / 6, r.height() / 6);
    const qreal w = r.width();
    const qreal bar = w / 7;
    const qreal base = r.bottom() - w / 6;
    p.setBrush(Qt::white);
    const qreal heights[] = {0.25, 0.45, 0.35, 0.6};
    for (int i = 0; i < 4; ++i) {
        const qreal x = r.left() + w / 6 + i * bar * 1.3;
        p.drawRect(QRectF(x, base - heights[i] * w, bar, heights[i] * w));
    }
    // The spark is a circle a third of the width across, set in the top-right corner.
    if (spark) {
        p.setBrush(QColor(255, 200, 0));
        p.drawEllipse(QRectF(r.right() - w / 3, r.top(), w / 3, w / 3));
    }
}

QPixmap appPixmap(int size, bool spark) {
    QPixmap pm = canvas(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel of margin on each side keeps antialiased edges inside the pixmap.
    drawBadge(p, QRectF(1, 1, size - 2, size - 2), QColor(0, 0, 128), spark);
    return pm;
}

} // namespace

QIcon application() {
    QIcon icon;
    // Several sizes in one QIcon let Qt pick the closest size wherever the icon is drawn.
    for (int size : {16, 32, 64})
        icon.addPixmap(appPixmap(size, false));
    return icon;
}

QIcon trayFrame(int frame) {
    QIcon icon;
    // Only frame 1 gets the spark; every other frame number gives the plain badge.
    for (int size : {16, 32})
        icon.addPixmap(appPixmap(size, frame == 1));
    return icon;
}

QIcon pageTab(int page, bool enabled) {
    static const QColor colours[] = {QColor(160, 110, 40), QColor(0, 110, 200), QColor(0, 140, 60),
                                     QColor(200, 60, 40), QColor(110, 70, 160)};
    // Pages 0 to 4 each get their own colour; page 5 wraps to the first colour and, like any page
    // past 3, draws the report page.
    const QColor ink = enabled ? colours[page % 5] : QColor(150, 150, 150);
    QPixmap pm = canvas(kTab, kTab);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    switch (page) {
    case 0: // a folder
        p.setBrush(ink.lighter(150));
        p.drawRect(QRectF(4, 10, 24, 17));
        p.drawRect(QRectF(4, 6, 10, 4));
        break;
    case 1: // a list of transactions
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(6, 8 + i * 6), QPointF(26, 8 + i * 6));
        break;
    case 2: { // a price going up
        QPainterPath path;
        path.moveTo(4, 26);
        path.lineTo(12, 18);
        path.lineTo(18, 22);
        path.lineTo(27, 8);
        p.drawPath(path);
        p.drawLine(QPointF(27, 8), QPointF(21, 9));
        p.drawLine(QPointF(27, 8), QPointF(27, 14));
        break;
    }
    case 3: // a pie
        p.setBrush(ink.lighter(150));
        p.drawEllipse(QRectF(5, 5, 22, 22));
        p.setBrush(ink);
        // Qt measures these angles in sixteenths of a degree, so this fills the quarter from three
        // o'clock anticlockwise to twelve.
        p.drawPie(QRectF(5, 5, 22, 22), 0, 90 * 16);
        break;
    default: // a page of a report
        p.drawRect(QRectF(8, 4, 16, 24));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(11, 11 + i * 5), QPointF(21, 11 + i * 5));
        break;
    }
    return QIcon(pm);
}

QPixmap drawer(DrawerLook look) {
    constexpr int w = 120, h = 96;
    QPixmap pm = canvas(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover only lightens the wood; Pressed keeps the normal wood but slides the front and shows
    // two sheets.
    const QColor wood = look == DrawerLook::Hover ? QColor(196, 150, 90) : QColor(170, 125, 70);
    p.setPen(QPen(wood.darker(160), 2));
    p.setBrush(wood);
    p.drawRoundedRect(QRectF(8, 4, w - 16, h - 8), 6, 6);
    // The drawer front slides out when pressed.
    const qreal out = look == DrawerLook::Pressed ? 6 : 0;
    p.setBrush(wood.lighter(125));
    // With Pressed, out is 6: the front moves from 16,20 at 88 by 56 to 10,26 at 100 by 56.
    const QRectF front(16 - out, 20 + out, w - 32 + 2 * out, h - 40);
    p.drawRoundedRect(front, 4, 4);
    p.setBrush(QColor(90, 90, 90));
    // The handle is 32 by 8, centred across the pixmap and on the front's vertical centre.
    p.drawRoundedRect(QRectF(w / 2.0 - 16, front.center().y() - 4, 32, 8), 3, 3);
    if (look == DrawerLook::Pressed) {
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(120, 120, 120), 1));
        // The two sheets appear only in the Pressed look.
        p.drawRect(QRectF(30, 14, 26, 12));
        p.drawRect(QRectF(62, 12, 26, 14));
    }
    return pm;
}

} // namespace holdfolio::icons
