// The shipped HTML help pages, opened in the desktop's browser.
#pragma once

#include <QString>
#include <QUrl>

namespace holdfolio {

// The folder that holds the help pages: "help" beside the executable, or
// "../share/holdfolio/help" from it in an installed tree.
QString helpFolder();
// The address of one page ("index.html", "accounts.html", "mainwindow.html").
QUrl helpPage(const QString& page);
// Hands the page to the desktop; a missing page is reported by the desktop, not by us.
void openHelpPage(const QString& page);

} // namespace holdfolio
