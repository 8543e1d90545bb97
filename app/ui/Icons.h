// The program's pictures, drawn in code: the application and tray icons, the page tabs' two
// sets (coloured while an account is open, grey while none is) and the account drawer.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace holdfolio::icons {

QIcon application();
// Pictures 0 and 1 of the tray animation.
QIcon trayFrame(int frame);
// The tab picture of page 0..4; enabled false gives the grey set.
QIcon pageTab(int page, bool enabled);

enum class DrawerLook { Normal, Hover, Pressed };
QPixmap drawer(DrawerLook look);

} // namespace holdfolio::icons
