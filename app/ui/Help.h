// The shipped HTML help pages: where they are, and the window that shows them.
#pragma once

#include <QString>
#include <QUrl>

namespace holdfolio {

// The folder that holds the help pages: "help" beside the executable, or
// "../share/holdfolio/help" from it in an installed tree.
QString helpFolder();
// The address of one page ("index.html", "accounts.html", "mainwindow.html").
QUrl helpPage(const QString& page);

} // namespace holdfolio
